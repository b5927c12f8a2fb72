// Writing a legacy Excel 97-2003 workbook (.xls): a BIFF8 "Workbook" stream
// inside a compound file (OLE2 structured storage), as laid down in
// Microsoft's [MS-XLS] and [MS-CFB] documents.
//
// The Workbook stream holds the globals substream (BOF, code page, window,
// fonts, cell formats, the Normal style, the sheet's BOUNDSHEET, the shared
// string table SST with its EXTSST index, EOF) and one worksheet substream
// (BOF, DIMENSIONS, WINDOW2, one NUMBER or LABELSST record per cell, EOF).
// Cells are gathered in memory row by row (a row is sorted by column when the
// next one begins), the strings in the table; Save lays out the stream and
// the container and writes them to a temporary file beside the chosen one,
// renamed onto it only once every byte has reached the disk.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/workbook_cells.hpp"

namespace prisk {
namespace {

constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr std::size_t kMaxTextChars = 32767;
constexpr std::uint16_t kCellXf = 15;  // the first cell format, after the 15 style formats

// Little-endian bytes of a growing buffer.
class Bytes {
 public:
  std::string data;
  void U8(unsigned v) { data += static_cast<char>(v & 0xFF); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Raw(std::string_view s) { data.append(s); }
  std::size_t size() const { return data.size(); }
  void Put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
};

// A BIFF record: type, length, body.
void Record(Bytes& out, std::uint16_t type, const Bytes& body) {
  out.U16(type);
  out.U16(static_cast<unsigned>(body.size()));
  out.Raw(body.data);
}

// A text as BIFF8 stores it: UTF-16 code units, "compressed" to one byte each
// when every unit is below 256.
struct BiffText {
  std::vector<std::uint16_t> units;
  bool wide = false;
};

BiffText ToBiffText(std::string_view utf8) {
  BiffText t;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp;
    const unsigned char c = p[i];
    if (c < 0x80) {
      cp = c, i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu), i += 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu), i += 3;
    } else {
      cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
           (p[i + 3] & 0x3Fu);
      i += 4;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      t.units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      t.units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      t.units.push_back(static_cast<std::uint16_t>(cp));
    }
  }
  t.wide = std::any_of(t.units.begin(), t.units.end(), [](std::uint16_t u) { return u > 0xFF; });
  return t;
}

// A short string with an 8-bit length (font and sheet names).
void ShortString(Bytes& out, std::string_view ascii) {
  out.U8(static_cast<unsigned>(ascii.size()));
  out.U8(0);  // compressed
  out.Raw(ascii);
}

struct Cell {
  std::uint16_t column;
  bool text;
  double number;
  std::uint32_t string;  // index in the shared string table
};

// ---------------------------------------------------------------- stream

class SstBuilder {
 public:
  // Lays out SST and CONTINUE records (at most 8224 body bytes each) into
  // `out`, which ends at stream offset `base`, and the EXTSST index after it.
  static void Write(Bytes& out, const std::vector<BiffText>& strings, std::uint32_t total) {
    constexpr std::size_t kMaxBody = 8224;
    constexpr std::size_t kPerBucket = 8;
    struct Mark {
      std::uint32_t streamPos;
      std::uint16_t recordOffset;
    };
    std::vector<Mark> marks;

    std::size_t recordStart = out.size();  // where the current record's header is
    out.U16(0x00FC);
    out.U16(0);
    out.U32(total);
    out.U32(static_cast<std::uint32_t>(strings.size()));
    auto bodySize = [&] { return out.size() - recordStart - 4; };
    auto closeRecord = [&] {
      const std::size_t len = bodySize();
      out.data[recordStart + 2] = static_cast<char>(len & 0xFF);
      out.data[recordStart + 3] = static_cast<char>(len >> 8);
    };
    auto newContinue = [&] {
      closeRecord();
      recordStart = out.size();
      out.U16(0x003C);
      out.U16(0);
    };

    for (std::size_t s = 0; s < strings.size(); ++s) {
      const BiffText& t = strings[s];
      const std::size_t unit = t.wide ? 2 : 1;
      // The header (length and flags) and the first character stay together.
      if (bodySize() + 3 + unit > kMaxBody) newContinue();
      if (s % kPerBucket == 0) {
        marks.push_back({static_cast<std::uint32_t>(out.size()),
                         static_cast<std::uint16_t>(out.size() - recordStart)});
      }
      out.U16(static_cast<unsigned>(t.units.size()));
      out.U8(t.wide ? 1 : 0);
      for (std::size_t i = 0; i < t.units.size(); ++i) {
        if (bodySize() + unit > kMaxBody) {
          // The characters go on in a CONTINUE record that starts with the
          // flags byte again.
          newContinue();
          out.U8(t.wide ? 1 : 0);
        }
        if (t.wide) out.U16(t.units[i]);
        else out.U8(t.units[i]);
      }
    }
    closeRecord();

    Bytes ext;
    ext.U16(kPerBucket);
    for (const auto& m : marks) {
      ext.U32(m.streamPos);
      ext.U16(m.recordOffset);
      ext.U16(0);
    }
    // One EXTSST record can hold 1023 buckets; past that the index is only
    // partial, which readers accept (it speeds look-ups, nothing more).
    if (ext.size() > kMaxBody) ext.data.resize(2 + 1023 * 8);
    Record(out, 0x00FF, ext);
  }
};

std::string BuildWorkbookStream(const std::vector<Cell>& cells, const std::vector<std::uint32_t>& rowOf,
                                const std::vector<BiffText>& strings, std::uint32_t textCells) {
  Bytes out;
  auto bof = [&](unsigned kind) {
    Bytes b;
    b.U16(0x0600);  // BIFF8
    b.U16(kind);    // 0x0005 globals, 0x0010 worksheet
    b.U16(0x0DBB);  // build
    b.U16(0x07CC);  // year
    b.U32(0x00000041);
    b.U32(0x00000006);
    Record(out, 0x0809, b);
  };

  // Globals substream.
  bof(0x0005);
  {
    Bytes b;
    b.U16(1200);  // CODEPAGE: UTF-16
    Record(out, 0x0042, b);
  }
  {
    Bytes b;  // WINDOW1
    b.U16(0x0000);
    b.U16(0x0000);
    b.U16(0x4000);
    b.U16(0x2000);
    b.U16(0x0038);
    b.U16(0);  // active sheet
    b.U16(0);  // first visible tab
    b.U16(1);  // selected tabs
    b.U16(0x0258);
    Record(out, 0x003D, b);
  }
  for (int i = 0; i < 5; ++i) {  // FONT: index 4 is never used, so five are written
    Bytes b;
    b.U16(200);  // 10 points, in twentieths
    b.U16(0);
    b.U16(0x7FFF);  // automatic colour
    b.U16(400);     // normal weight
    b.U16(0);
    b.U8(0);
    b.U8(0);
    b.U8(0);
    b.U8(0);
    ShortString(b, "Arial");
    Record(out, 0x0031, b);
  }
  for (int i = 0; i < 16; ++i) {  // XF: 15 style formats, then the cell format
    const bool style = i < 15;
    Bytes b;
    b.U16(0);                           // font 0
    b.U16(0);                           // number format "General"
    b.U16(style ? 0xFFF5 : 0x0001);     // style XF (parent 0xFFF) / cell XF, locked
    b.U16(0x0020);                      // alignment: bottom
    b.U16(0);
    b.U32(0);                           // borders
    b.U32(0);
    b.U16(0x20C0);                      // pattern colours
    Record(out, 0x00E0, b);
  }
  {
    Bytes b;  // STYLE: the built-in Normal style on XF 0
    b.U16(0x8000);
    b.U8(0);
    b.U8(0xFF);
    Record(out, 0x0293, b);
  }
  std::size_t sheetOffsetAt;
  {
    Bytes b;  // BOUNDSHEET; its stream offset is filled in below
    b.U32(0);
    b.U8(0);  // visible
    b.U8(0);  // worksheet
    ShortString(b, "Foglio1");
    sheetOffsetAt = out.size() + 4;
    Record(out, 0x0085, b);
  }
  SstBuilder::Write(out, strings, textCells);
  Record(out, 0x000A, Bytes());

  // Worksheet substream.
  out.Put32(sheetOffsetAt, static_cast<std::uint32_t>(out.size()));
  bof(0x0010);
  {
    std::uint32_t firstRow = 0, lastRow = 0;
    std::uint16_t firstCol = 0, lastCol = 0;
    if (!cells.empty()) {
      firstRow = rowOf.front();
      lastRow = rowOf.back() + 1;
      firstCol = 0xFFFF;
      for (const auto& c : cells) {
        firstCol = std::min(firstCol, c.column);
        lastCol = std::max<std::uint16_t>(lastCol, c.column + 1);
      }
    }
    Bytes b;  // DIMENSIONS
    b.U32(firstRow);
    b.U32(lastRow);
    b.U16(firstCol);
    b.U16(lastCol);
    b.U16(0);
    Record(out, 0x0200, b);
  }
  {
    Bytes b;  // WINDOW2: grid lines, headings, zeros, automatic colour, selected
    b.U16(0x06B6);
    b.U16(0);
    b.U16(0);
    b.U32(64);
    b.U16(0);
    b.U16(0);
    b.U32(0);
    Record(out, 0x023E, b);
  }
  out.data.reserve(out.size() + cells.size() * 18 + 64);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const std::uint32_t row = rowOf[i];
    out.U16(c.text ? 0x00FD : 0x0203);  // LABELSST or NUMBER
    out.U16(c.text ? 10 : 14);
    out.U16(row);
    out.U16(c.column);
    out.U16(kCellXf);
    if (c.text) out.U32(c.string);
    else out.F64(c.number);
  }
  Record(out, 0x000A, Bytes());
  return std::move(out.data);
}

// ---------------------------------------------------------------- container

constexpr std::uint32_t kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD,
                        kDifatSector = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;

void DirectoryEntry(Bytes& out, std::u16string_view name, unsigned type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size) {
  const std::size_t begin = out.size();
  for (char16_t ch : name) out.U16(ch);
  while (out.size() < begin + 64) out.U8(0);
  out.U16(name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
  out.U8(type);
  out.U8(1);  // black
  out.U32(kNoStream);  // left sibling
  out.U32(kNoStream);  // right sibling
  out.U32(child);
  for (int i = 0; i < 16 + 4 + 8 + 8; ++i) out.U8(0);  // class id, state, times
  out.U32(start);
  out.U32(size);
  out.U32(0);
}

// The compound file holding `stream` as "Workbook": stream sectors first,
// then one directory sector, the FAT sectors and, past 109 FAT sectors, the
// DIFAT sectors that list the rest.
std::string BuildCompoundFile(std::string stream) {
  // A stream under 4096 bytes would belong to the mini stream: a padded
  // Workbook stream keeps the layout to ordinary sectors (readers ignore
  // what follows the last EOF record).
  if (stream.size() < 4096) stream.resize(4096, '\0');
  const std::uint32_t streamSectors = static_cast<std::uint32_t>((stream.size() + kSector - 1) / kSector);
  std::uint32_t fatSectors = 0, difatSectors = 0;
  while (true) {
    const std::uint32_t total = streamSectors + 1 + fatSectors + difatSectors;
    const std::uint32_t needFat = (total + 127) / 128;
    const std::uint32_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat;
    difatSectors = needDifat;
  }
  const std::uint32_t dirSector = streamSectors;
  const std::uint32_t firstFat = dirSector + 1;
  const std::uint32_t firstDifat = firstFat + fatSectors;

  Bytes header;
  header.Raw(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  for (int i = 0; i < 16; ++i) header.U8(0);
  header.U16(0x003E);
  header.U16(0x0003);
  header.U16(0xFFFE);
  header.U16(9);  // 512-byte sectors
  header.U16(6);  // 64-byte mini sectors
  for (int i = 0; i < 6; ++i) header.U8(0);
  header.U32(0);  // directory sectors (version 3: 0)
  header.U32(fatSectors);
  header.U32(dirSector);
  header.U32(0);
  header.U32(4096);
  header.U32(kEndOfChain);  // no mini FAT
  header.U32(0);
  header.U32(difatSectors ? firstDifat : kEndOfChain);
  header.U32(difatSectors);
  for (std::uint32_t i = 0; i < 109; ++i) header.U32(i < fatSectors ? firstFat + i : kFree);

  std::string file = std::move(header.data);
  file.reserve(kSector * (1 + streamSectors + 1 + fatSectors + difatSectors));
  const std::uint32_t streamSize = static_cast<std::uint32_t>(stream.size());
  stream.resize(static_cast<std::size_t>(streamSectors) * kSector, '\0');
  file += stream;

  Bytes dir;
  DirectoryEntry(dir, u"Root Entry", 5, 1, kEndOfChain, 0);
  DirectoryEntry(dir, u"Workbook", 2, kNoStream, 0, streamSize);
  DirectoryEntry(dir, u"", 0, kNoStream, 0, 0);
  DirectoryEntry(dir, u"", 0, kNoStream, 0, 0);
  file += dir.data;

  Bytes fat;
  for (std::uint32_t s = 0; s < streamSectors; ++s) fat.U32(s + 1 < streamSectors ? s + 1 : kEndOfChain);
  fat.U32(kEndOfChain);  // directory
  for (std::uint32_t s = 0; s < fatSectors; ++s) fat.U32(kFatSector);
  for (std::uint32_t s = 0; s < difatSectors; ++s) fat.U32(kDifatSector);
  while (fat.size() < static_cast<std::size_t>(fatSectors) * kSector) fat.U32(kFree);
  file += fat.data;

  Bytes difat;
  for (std::uint32_t d = 0; d < difatSectors; ++d) {
    for (std::uint32_t k = 0; k < 127; ++k) {
      const std::uint32_t index = 109 + d * 127 + k;
      difat.U32(index < fatSectors ? firstFat + index : kFree);
    }
    difat.U32(d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
  }
  file += difat.data;
  return file;
}

// ---------------------------------------------------------------- writer

class XlsWriter : public WorkbookWriter {
 public:
  explicit XlsWriter(std::string path) : path_(std::move(path)) {}

  void WriteText(int row, int column, std::string_view utf8) override {
    if (!Place(row, column)) return;
    if (utf8.empty()) return;  // an empty text leaves the cell empty
    BiffText t = ToBiffText(ValidUtf8(utf8));
    if (t.units.size() > kMaxTextChars) {
      Fail("LA CELLA " + CellAddress(column, row) + " CONTIENE UN TESTO TROPPO LUNGO");
      return;
    }
    const std::string key(utf8);
    auto [it, added] = index_.try_emplace(key, static_cast<std::uint32_t>(strings_.size()));
    if (added) strings_.push_back(std::move(t));
    pending_.push_back({static_cast<std::uint16_t>(column - 1), true, 0, it->second});
  }

  void WriteNumber(int row, int column, double value) override {
    if (!Place(row, column)) return;
    if (!std::isfinite(value)) {
      // A spreadsheet cell cannot hold it: its error text keeps the file valid.
      WriteText(row, column, NumberCellText(value));
      return;
    }
    pending_.push_back({static_cast<std::uint16_t>(column - 1), false, value, 0});
  }

  bool Save(std::string& error) override { return Finish(error) && Commit(error); }

  bool Finish(std::string& error) override {
    error.clear();
    if (!finished_) {
      finished_ = true;
      FlushRow();
      if (!failed_) {
        std::uint32_t textCells = 0;
        for (const auto& c : cells_) textCells += c.text ? 1 : 0;
        WriteFile(BuildCompoundFile(BuildWorkbookStream(cells_, rows_, strings_, textCells)));
      }
    }
    return Failure(error);
  }

  bool Commit(std::string& error) override {
    error.clear();
    if (!failed_ && !file_.Commit()) Fail(SystemReason(file_.error()));
    return Failure(error);
  }

 private:
  void Fail(std::string reason) {
    if (!failed_) reason_ = std::move(reason);
    failed_ = true;
  }

  bool Place(int row, int column) {
    if (failed_) return false;
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) {
      Fail("IL FORMATO .xls NON AMMETTE LA CELLA DI RIGA " + std::to_string(row) + " E COLONNA " +
           std::to_string(column));
      return false;
    }
    if (row < row_) {
      Fail("LE RIGHE NON SONO STATE SCRITTE IN ORDINE (RIGA " + std::to_string(row) + ")");
      return false;
    }
    if (row != row_) {
      FlushRow();
      row_ = row;
    }
    return true;
  }

  // The cells of the finished row, by column; of two cells at one address
  // the last one written stands.
  void FlushRow() {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Cell& a, const Cell& b) { return a.column < b.column; });
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (i + 1 < pending_.size() && pending_[i + 1].column == pending_[i].column) continue;
      cells_.push_back(pending_[i]);
      rows_.push_back(static_cast<std::uint32_t>(row_ - 1));
    }
    pending_.clear();
  }

  void WriteFile(const std::string& bytes) {
    file_ = TemporaryFile(path_);
    if (!file_.Write({bytes}) || !file_.Finish()) Fail(SystemReason(file_.error()));
  }

  // False, with the message of the first failure in `error`, after one.
  bool Failure(std::string& error) {
    if (!failed_) return true;
    file_.Discard();
    error = WorkbookFailure(kCannotSave, path_);
    if (!reason_.empty()) error += "\n" + reason_;
    return false;
  }

  std::string path_;
  TemporaryFile file_;
  bool finished_ = false;
  int row_ = 0;
  std::vector<Cell> pending_;
  std::vector<Cell> cells_;
  std::vector<std::uint32_t> rows_;
  std::vector<BiffText> strings_;
  std::unordered_map<std::string, std::uint32_t> index_;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace

std::unique_ptr<WorkbookWriter> CreateXlsWorkbook(const std::string& path) {
  return std::make_unique<XlsWriter>(path);
}

}  // namespace prisk
