// Reading the first worksheet of a legacy workbook (.xls, BIFF8, Microsoft's
// [MS-XLS]): the Workbook stream comes out of the compound file through
// libgsf (xls_compound_file.hpp); its records are read here.
//
// The stream is a sequence of records (type, length, body). The globals
// substream at its start gives the offset of each sheet (BOUNDSHEET) and the
// shared-string table (SST, continued in CONTINUE records); the first
// sheet's substream, from its BOF to its EOF, gives the cells: NUMBER, RK
// and MULRK numbers, LABELSST, LABEL and RSTRING texts, BOOLERR booleans and
// error values, and FORMULA cells with the result the spreadsheet program
// stored with them (a text result in the STRING record that follows).
// Numbers are numbers whatever their display format: a date reads as its
// serial number, as in an .xlsx workbook.
//
// Every length, offset and count taken from the stream is checked against
// the record or the stream that holds it, every cell against the sheet's
// DIMENSIONS, and every loop ends with the stream: a damaged stream ends the
// reading in proportion to its size.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/workbook.hpp"
#include "datafiles/workbook_cells.hpp"
#include "datafiles/xls_compound_file.hpp"

namespace prisk {
namespace {

enum Record : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kMulBlank = 0x00BE,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kRString = 0x00D6,
  kDimensions = 0x0200,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kBof = 0x0809,
};

constexpr std::size_t kMaxRecordLength = 8224;  // BIFF8's limit for a record body

std::uint16_t U16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}
std::uint32_t U32(std::string_view s, std::size_t at) {
  return U16(s, at) | (std::uint32_t{U16(s, at + 2)} << 16);
}
double F64(std::string_view s, std::size_t at) {
  const std::uint64_t bits = U32(s, at) | (std::uint64_t{U32(s, at + 4)} << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// An RK number: 30 bits of an integer or of a double's high word, the
// lowest bit asking for a division by 100.
double RkValue(std::uint32_t rk) {
  double v;
  if (rk & 0x02) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCu} << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 0x01) ? v / 100 : v;
}

const char* ErrorText(unsigned code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
  }
}

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf8(const std::u16string& units, std::string& out) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
}

// The bytes of a record and of the CONTINUE records after it, read as one
// sequence: characters of a string that runs over into a CONTINUE start
// there with a new flags byte (one or two bytes a character); anything else
// simply goes on.
class ContinuedRecord {
 public:
  explicit ContinuedRecord(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}

  bool Byte(unsigned& v) {
    if (!Next()) return false;
    v = static_cast<unsigned char>(parts_[p_][o_++]);
    return true;
  }
  // A value of n bytes (2 or 4), which must not be split between records.
  bool Value(std::size_t n, std::uint32_t& v) {
    if (!Next() || o_ + n > parts_[p_].size()) return false;
    v = n == 2 ? U16(parts_[p_], o_) : U32(parts_[p_], o_);
    o_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    while (n > 0) {
      if (!Next()) return false;
      const std::size_t k = std::min(n, parts_[p_].size() - o_);
      o_ += k;
      n -= k;
    }
    return true;
  }
  // `count` characters, the first ones `wide` or not as the string's flags
  // say.
  bool Chars(std::size_t count, bool wide, std::u16string& units) {
    while (count > 0) {
      if (o_ == parts_[p_].size()) {
        if (p_ + 1 >= parts_.size() || parts_[p_ + 1].empty()) return false;
        ++p_;
        wide = parts_[p_][0] & 0x01;
        o_ = 1;
      }
      const std::size_t unit = wide ? 2 : 1;
      const std::size_t n = std::min(count, (parts_[p_].size() - o_) / unit);
      if (n == 0) return false;
      for (std::size_t i = 0; i < n; ++i, o_ += unit) {
        units += wide ? static_cast<char16_t>(U16(parts_[p_], o_))
                      : static_cast<char16_t>(static_cast<unsigned char>(parts_[p_][o_]));
      }
      count -= n;
    }
    return true;
  }
  // Bytes left in all the parts.
  std::size_t Left() const {
    std::size_t n = parts_[p_].size() - o_;
    for (std::size_t q = p_ + 1; q < parts_.size(); ++q) n += parts_[q].size();
    return n;
  }

 private:
  bool Next() {
    while (o_ == parts_[p_].size()) {
      if (p_ + 1 >= parts_.size()) return false;
      ++p_;
      o_ = 0;
    }
    return true;
  }
  std::vector<std::string_view> parts_;
  std::size_t p_ = 0, o_ = 0;
};

class XlsReader : public WorkbookReader {
 public:
  CellStore cells;

  std::string CellText(int column, int row) const override {
    return CellValueText(cells.Find(column, row));
  }
  bool CellNumber(int column, int row, char decimalSeparator, double& value) const override {
    return CellValueNumber(cells.Find(column, row), decimalSeparator, value);
  }
};

enum class Outcome { Ok, Damaged, NoSheet };

class BiffReader {
 public:
  BiffReader(std::string_view stream, CellStore& cells) : s_(stream), cells_(cells) {}

  Outcome Read() {
    std::size_t sheet = 0;
    bool found = false;
    if (!ReadGlobals(sheet, found)) return Outcome::Damaged;
    if (!found) return Outcome::NoSheet;
    if (!ReadSheet(sheet)) return Outcome::Damaged;
    cells_.Finish();
    return Outcome::Ok;
  }

 private:
  // The record at `at`: false when it does not lie whole inside the stream.
  bool At(std::size_t at, std::uint16_t& type, std::string_view& body) const {
    if (at > s_.size() || s_.size() - at < 4) return false;
    type = U16(s_, at);
    const std::size_t length = U16(s_, at + 2);
    if (length > kMaxRecordLength || s_.size() - at - 4 < length) return false;
    body = s_.substr(at + 4, length);
    return true;
  }

  // The record at `at` and the CONTINUE records after it; `next` is the
  // offset of the record after them.
  bool Continued(std::size_t at, std::vector<std::string_view>& parts, std::size_t& next) const {
    std::uint16_t type;
    std::string_view body;
    if (!At(at, type, body)) return false;
    parts.assign(1, body);
    at += 4 + body.size();
    while (at + 4 <= s_.size() && U16(s_, at) == kContinue) {
      if (!At(at, type, body)) return false;
      parts.push_back(body);
      at += 4 + body.size();
    }
    next = at;
    return true;
  }

  bool ReadGlobals(std::size_t& sheet, bool& found) {
    std::uint16_t type;
    std::string_view body;
    if (!At(0, type, body) || type != kBof) return false;
    for (std::size_t at = 4 + body.size();; at += 4 + body.size()) {
      if (!At(at, type, body)) return false;
      switch (type) {
        case kEof:
          return true;
        case kFilePass:
          return false;  // encrypted: the records cannot be read
        case kBoundSheet:
          if (body.size() < 8) return false;
          if (!found) sheet = U32(body, 0);
          found = true;
          break;
        case kSst:
          if (!ReadSst(at)) return false;
          break;
        default:
          break;
      }
    }
  }

  // The shared strings: their count, then each one (length, flags,
  // optional counts of formatting runs and of the phonetic extension, the
  // characters, the runs, the extension), possibly running over into
  // CONTINUE records. A table that announces more strings than it holds, or
  // a string longer than what is left, is damaged.
  bool ReadSst(std::size_t at) {
    std::vector<std::string_view> parts;
    std::size_t next;
    if (!Continued(at, parts, next) || parts[0].size() < 8) return false;
    const std::uint32_t count = U32(parts[0], 4);
    ContinuedRecord r(std::move(parts));
    if (!r.Skip(8)) return false;
    strings_.clear();
    strings_.reserve(std::min<std::size_t>(count, r.Left() / 3));
    std::u16string units;
    std::string utf8;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t chars, runs = 0, extension = 0;
      unsigned flags;
      if (!r.Value(2, chars) || !r.Byte(flags)) return false;
      if ((flags & 0x08) && !r.Value(2, runs)) return false;
      if ((flags & 0x04) && !r.Value(4, extension)) return false;
      units.clear();
      if (!r.Chars(chars, flags & 0x01, units) || !r.Skip(std::size_t{runs} * 4) || !r.Skip(extension)) {
        return false;
      }
      utf8.clear();
      AppendUtf8(units, utf8);
      CellStore::Span span;
      if (!cells_.AddText(utf8, span)) return false;
      strings_.push_back(span);
    }
    return true;
  }

  // A text of a cell record: character count, flags, characters.
  bool CellString(std::string_view body, std::size_t at, CellStore::Span& span) {
    if (body.size() < at + 3) return false;
    const std::size_t chars = U16(body, at);
    const bool wide = body[at + 2] & 0x01;
    at += 3;
    if ((body.size() - at) / (wide ? 2 : 1) < chars) return false;
    std::u16string units;
    for (std::size_t i = 0; i < chars; ++i) {
      units += wide ? static_cast<char16_t>(U16(body, at + 2 * i))
                    : static_cast<char16_t>(static_cast<unsigned char>(body[at + i]));
    }
    std::string utf8;
    AppendUtf8(units, utf8);
    return cells_.AddText(utf8, span);
  }

  // A cell record lies inside the sheet's DIMENSIONS, which come before it.
  bool Inside(std::uint32_t row, std::uint32_t column) const {
    return dimensions_ && row < rows_ && column < columns_;
  }

  bool ReadSheet(std::size_t at) {
    std::uint16_t type;
    std::string_view body;
    if (!At(at, type, body) || type != kBof) return false;
    int depth = 1;  // substreams inside the sheet (an embedded chart) have their own BOF and EOF
    bool pendingText = false;
    std::uint32_t textRow = 0, textColumn = 0;
    for (at += 4 + body.size();; at += 4 + body.size()) {
      if (!At(at, type, body)) return false;
      if (type == kBof) {
        ++depth;
        continue;
      }
      if (type == kEof) {
        if (--depth == 0) return true;
        continue;
      }
      if (depth > 1) continue;
      if (type == kString) {
        if (!pendingText) continue;
        pendingText = false;
        std::vector<std::string_view> parts;
        std::size_t next;
        if (!Continued(at, parts, next)) return false;
        ContinuedRecord r(std::move(parts));
        std::uint32_t chars;
        unsigned flags;
        std::u16string units;
        if (!r.Value(2, chars) || !r.Byte(flags) || !r.Chars(chars, flags & 0x01, units)) return false;
        std::string utf8;
        AppendUtf8(units, utf8);
        CellStore::Span span;
        if (!cells_.AddText(utf8, span)) return false;
        cells_.Add(textRow + 1, textColumn + 1, CellValue::Kind::Text, span);
        body = s_.substr(at + 4, next - at - 4);  // on after the CONTINUE records
        continue;
      }
      if (!ReadCell(type, body, pendingText, textRow, textColumn)) return false;
    }
  }

  bool ReadCell(std::uint16_t type, std::string_view body, bool& pendingText, std::uint32_t& textRow,
                std::uint32_t& textColumn) {
    std::size_t minimum = 0;
    switch (type) {
      case kDimensions:
        if (body.size() < 14) return false;
        rows_ = U32(body, 4);
        columns_ = U16(body, 10);
        dimensions_ = true;
        return true;
      case kNumber: minimum = 14; break;
      case kRk: minimum = 10; break;
      case kLabelSst: minimum = 10; break;
      case kBoolErr: minimum = 8; break;
      case kFormula: minimum = 20; break;
      case kBlank: minimum = 6; break;
      case kLabel:
      case kRString: minimum = 9; break;
      case kMulRk:
      case kMulBlank: minimum = 6; break;
      default: return true;
    }
    // A STRING record belongs to the FORMULA before it, with nothing but
    // records of the formula itself (shared formula, array) between them.
    pendingText = false;
    if (body.size() < minimum) return false;
    const std::uint32_t row = U16(body, 0), column = U16(body, 2);
    if (!Inside(row, column)) return false;
    CellStore::Span span;
    switch (type) {
      case kNumber:
        cells_.Add(row + 1, column + 1, CellValue::Kind::Number, F64(body, 6));
        break;
      case kRk:
        cells_.Add(row + 1, column + 1, CellValue::Kind::Number, RkValue(U32(body, 6)));
        break;
      case kMulRk:
      case kMulBlank: {
        // First column, one entry per cell (format and RK, or format), last column.
        const std::size_t unit = type == kMulRk ? 6 : 2;
        const std::uint32_t last = U16(body, body.size() - 2);
        if (last < column || !Inside(row, last) || body.size() != 6 + (last - column + 1) * unit) return false;
        if (type == kMulRk) {
          for (std::uint32_t c = column; c <= last; ++c) {
            cells_.Add(row + 1, c + 1, CellValue::Kind::Number, RkValue(U32(body, 4 + 6 * (c - column) + 2)));
          }
        }
        break;
      }
      case kLabelSst: {
        const std::uint32_t index = U32(body, 6);
        if (index >= strings_.size()) return false;
        cells_.Add(row + 1, column + 1, CellValue::Kind::Text, strings_[index]);
        break;
      }
      case kLabel:
      case kRString:
        if (!CellString(body, 6, span)) return false;
        cells_.Add(row + 1, column + 1, CellValue::Kind::Text, span);
        break;
      case kBoolErr:
        if (body[7] == 0) {
          cells_.Add(row + 1, column + 1, CellValue::Kind::Boolean, body[6] ? 1 : 0);
        } else {
          if (!cells_.AddText(ErrorText(static_cast<unsigned char>(body[6])), span)) return false;
          cells_.Add(row + 1, column + 1, CellValue::Kind::Error, span);
        }
        break;
      case kFormula:
        if (!ReadFormula(body, row, column)) return false;
        if (U16(body, 12) == 0xFFFF && body[6] == 0) {  // the text follows in a STRING record
          pendingText = true;
          textRow = row;
          textColumn = column;
        }
        break;
      default:  // BLANK
        break;
    }
    return true;
  }

  // The result stored with a formula: a number, or (with 0xFFFF in its last
  // two bytes) a text, a boolean, an error value or an empty text.
  bool ReadFormula(std::string_view body, std::uint32_t row, std::uint32_t column) {
    CellStore::Span span;
    if (U16(body, 12) != 0xFFFF) {
      cells_.Add(row + 1, column + 1, CellValue::Kind::Number, F64(body, 6));
      return true;
    }
    switch (static_cast<unsigned char>(body[6])) {
      case 0:  // a text, given by the STRING record that follows: empty until then
        if (!cells_.AddText("", span)) return false;
        cells_.Add(row + 1, column + 1, CellValue::Kind::Text, span);
        break;
      case 1:
        cells_.Add(row + 1, column + 1, CellValue::Kind::Boolean, body[8] ? 1 : 0);
        break;
      case 2:
        if (!cells_.AddText(ErrorText(static_cast<unsigned char>(body[8])), span)) return false;
        cells_.Add(row + 1, column + 1, CellValue::Kind::Error, span);
        break;
      default:  // an empty text: the cell reads as empty
        cells_.Add(row + 1, column + 1, CellValue::Kind::Empty, 0.0);
        break;
    }
    return true;
  }

  std::string_view s_;
  CellStore& cells_;
  std::vector<CellStore::Span> strings_;
  bool dimensions_ = false;
  std::uint32_t rows_ = 0, columns_ = 0;
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsWorkbook(const std::string& path, std::string& error) {
  std::string stream;
  int errnum = 0;
  switch (ReadXlsWorkbookStream(path, stream, errnum)) {
    case XlsStreamStatus::Ok:
      break;
    case XlsStreamStatus::CannotOpen:
      error = WorkbookFailure("IMPOSSIBILE APRIRE LA CARTELLA DI LAVORO", path);
      if (errnum) error += "\n" + SystemReason(errnum);
      return nullptr;
    case XlsStreamStatus::TooLarge:
      error = WorkbookFailure(kTooLarge, path);
      return nullptr;
    case XlsStreamStatus::Damaged:
      error = WorkbookFailure(kDamagedWorkbook, path);
      return nullptr;
  }
  auto reader = std::make_unique<XlsReader>();
  switch (BiffReader(stream, reader->cells).Read()) {
    case Outcome::Ok:
      return reader;
    case Outcome::NoSheet:
      error = WorkbookFailure(kNoFirstSheet, path);
      return nullptr;
    case Outcome::Damaged:
      break;
  }
  error = WorkbookFailure(kDamagedWorkbook, path);
  return nullptr;
}

}  // namespace prisk
