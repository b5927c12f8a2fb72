/*
 * Holds the workbook code shared by both file formats: spreadsheet-style cell addresses and number
 * text, tolerant parsing of numbers typed as text, the CellStore, and picking a reader or writer
 * for a path. CellStore keeps every cell's text in one pool referenced by offset and length; cells
 * may be added in any order, but Finish must run before Find, which binary-searches.
 * ReadWorkbookPoints reads rows from 2 down until the first empty identifier in column 1. Each row
 * gives the identifier, then numericFields number columns, then an optional code column.
 */
#include "datafiles/workbook.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "datafiles/workbook_cells.hpp"

namespace prisk {

// Letters in bijective base 26, so there is no zero digit; for example, column 28 gives (27%26) =
// 'B', then c = 27/26 = 1 gives 'A', and CellAddress(28, 5) is "AB5".
std::string CellAddress(int column, int row) {
  std::string letters;
  for (int c = column; c > 0; c = (c - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return letters + std::to_string(row);
}

std::string NumberCellText(double x) {
  if (std::isnan(x)) return "#NUM!";
  if (std::isinf(x)) return x > 0 ? "#NUM!" : "-#NUM!";
  if (x == 0) return "0";
  char buf[64];
  const double ax = std::fabs(x);
  std::to_chars_result r;
  // For example, 1234.5 has intDigits 4 and decimals 11, so to_chars gives "1234.50000000000",
  // which is trimmed to "1234.5".
  if (ax >= 1e-4 && ax < 1e15) {
    // Plain form, rounded to 15 significant digits as a spreadsheet shows it,
    // trailing zeros of the decimals dropped.
    const int intDigits = static_cast<int>(std::floor(std::log10(ax))) + 1;
    const int decimals = std::max(0, 15 - intDigits);
    r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    std::string t(buf, r.ptr);
    if (t.find('.') != std::string::npos) {
      while (t.back() == '0') t.pop_back();
      if (t.back() == '.') t.pop_back();
    }
    if (t == "-0") t = "0";
    return t;
  }
  // Exponent form with a capital E and a signed two-digit exponent: 1.5E-07.
  r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  std::string t(buf, r.ptr);
  const auto e = t.find('e');
  std::string mantissa = t.substr(0, e);
  std::string exponent = t.substr(e + 1);
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "E" + exponent;
}

// Accepts surrounding blanks, an optional sign, digits with one decimal mark (the given separator,
// '.' or ','), and an optional exponent; the whole text must be used. For example, " -1,5e3 "
// becomes "-1.5e3", which is -1500. A '+' is dropped because from_chars rejects it.
bool ParseNumberText(std::string_view text, char decimalSeparator, double& value) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::string t;
  t.reserve(text.size());
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') t += '-';
    ++i;
  }
  int digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') t += text[i++], ++digits;
  if (i < text.size() && (text[i] == decimalSeparator || text[i] == '.' || text[i] == ',')) {
    t += '.';
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') t += text[i++], ++digits;
  }
  // Refuses "", "-", "." and a text that begins with the exponent; ".5" and "5." pass.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    t += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) t += text[i++];
    int expDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') t += text[i++], ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != text.size()) return false;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // An overflowing value such as "1e999" makes from_chars report out of range, so the call returns
  // false.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool CellStore::AddText(std::string_view text, Span& span) {
  // Spans hold 32-bit offsets and lengths, so the pool may not pass 0xFFFFFFFF bytes; on refusal
  // the span is left unchanged.
  if (pool_.size() + text.size() > 0xFFFFFFFFu) return false;
  span.offset = static_cast<std::uint32_t>(pool_.size());
  span.length = static_cast<std::uint32_t>(text.size());
  pool_.append(text);
  return true;
}

void CellStore::Push(const Stored& cell) {
  // A key that is not strictly above the previous one, including a repeated address, marks the
  // store for sorting and deduplication in Finish.
  if (!cells_.empty() && cells_.back().Key() >= cell.Key()) sorted_ = false;
  cells_.push_back(cell);
}

void CellStore::Add(std::uint32_t row, std::uint32_t column, CellValue::Kind kind, double number) {
  Stored c{};
  c.row = row;
  c.column = static_cast<std::uint16_t>(column);
  c.kind = kind;
  c.number = number;
  Push(c);
}

void CellStore::Add(std::uint32_t row, std::uint32_t column, CellValue::Kind kind, Span text) {
  Stored c{};
  c.row = row;
  c.column = static_cast<std::uint16_t>(column);
  c.kind = kind;
  c.text = text;
  Push(c);
}

void CellStore::Finish() {
  if (!sorted_) {
    // The sort is stable, so cells at one address keep the order they were added in.
    std::stable_sort(cells_.begin(), cells_.end(),
                     [](const Stored& a, const Stored& b) { return a.Key() < b.Key(); });
    // Of the cells at one address, the last one added (the last of its run).
    std::size_t out = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (i + 1 < cells_.size() && cells_[i + 1].Key() == cells_[i].Key()) continue;
      cells_[out++] = cells_[i];
    }
    cells_.resize(out);
    sorted_ = true;
  }
  cells_.shrink_to_fit();
}

CellValue CellStore::Find(int column, int row) const {
  CellValue v;
  if (column < 1 || row < 1 || column > 0xFFFF) return v;
  // The row sits above the 16 column bits, so keys order by row and then by column; for example,
  // row 2, column 3 gives 0x20003.
  const std::uint64_t key = (std::uint64_t(static_cast<std::uint32_t>(row)) << 16) | static_cast<std::uint64_t>(column);
  const auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                   [](const Stored& c, std::uint64_t k) { return c.Key() < k; });
  if (it == cells_.end() || it->Key() != key) return v;
  v.kind = it->kind;
  // The view points into pool_ and is valid only while nothing more is appended to the pool.
  if (it->kind == CellValue::Kind::Text || it->kind == CellValue::Kind::Error) {
    v.text = std::string_view(pool_).substr(it->text.offset, it->text.length);
  } else {
    v.number = it->number;
  }
  return v;
}

std::string CellValueText(const CellValue& cell) {
  switch (cell.kind) {
    case CellValue::Kind::Empty:
      return {};
    case CellValue::Kind::Number:
      return NumberCellText(cell.number);
    case CellValue::Kind::Boolean:
      return cell.number != 0 ? "VERO" : "FALSO";
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
      return std::string(cell.text);
  }
  return {};
}

// An empty cell reads as 0 rather than as a failure; an Error cell never yields a number.
bool CellValueNumber(const CellValue& cell, char decimalSeparator, double& value) {
  switch (cell.kind) {
    case CellValue::Kind::Empty:
      value = 0;
      return true;
    case CellValue::Kind::Number:
    case CellValue::Kind::Boolean:
      value = cell.number;
      return true;
    case CellValue::Kind::Text:
      if (cell.text.find_first_not_of(" \t") == std::string_view::npos) {
        value = 0;  // a text of blanks reads as an empty cell
        return true;
      }
      return ParseNumberText(cell.text, decimalSeparator, value);
    case CellValue::Kind::Error:
      return false;
  }
  return false;
}

std::string WorkbookFailure(std::string_view reason, std::string_view path) {
  std::string s(reason);
  s += "\nNEL FILE ";
  s += path;
  return s;
}

std::string SystemReason(int errnum) {
  if (errnum == 0) return {};
  return std::system_category().message(errnum);
}

// The format is chosen from the first bytes of the file, not from its name. errno is saved at
// once, before later calls can change it.
std::unique_ptr<WorkbookReader> WorkbookReader::Open(const std::string& path, std::string& error) {
  error.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    const int e = errno;
    error = WorkbookFailure("IMPOSSIBILE APRIRE LA CARTELLA DI LAVORO", path);
    if (e) error += "\n" + SystemReason(e);
    return nullptr;
  }
  unsigned char magic[8] = {};
  const std::size_t got = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  static const unsigned char kZip[4] = {'P', 'K', 3, 4};
  static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (got >= 4 && std::memcmp(magic, kZip, 4) == 0) return OpenXlsxWorkbook(path, error);
  if (got == 8 && std::memcmp(magic, kCompound, 8) == 0) return OpenXlsWorkbook(path, error);
  error = WorkbookFailure("IL FILE NON E' UNA CARTELLA DI LAVORO EXCEL (.xlsx O .xls)", path);
  return nullptr;
}

std::unique_ptr<WorkbookWriter> WorkbookWriter::Create(const std::string& path) {
  // The extension test ignores case through |0x20, so ".XLS" picks the xls writer; anything else,
  // ".xlsx" included, gets the xlsx writer.
  const bool xls = path.size() >= 4 && path[path.size() - 4] == '.' &&
                   (path[path.size() - 3] | 0x20) == 'x' && (path[path.size() - 2] | 0x20) == 'l' &&
                   (path[path.size() - 1] | 0x20) == 's';
  return xls ? CreateXlsWorkbook(path) : CreateXlsxWorkbook(path);
}

// Each '\n'-separated part becomes one line of the message; a trailing newline adds an empty last
// line.
Message WorkbookErrorMessage(const std::string& error) {
  Message m;
  m.icon = MessageIcon::Warning;
  std::size_t start = 0;
  while (true) {
    const auto nl = error.find('\n', start);
    m.lines.push_back(error.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return m;
}

Message CellNotNumberMessage(const std::string& path, int column, int row) {
  return WorkbookErrorMessage(WorkbookFailure(
      "IL VALORE DELLA CELLA " + CellAddress(column, row) + " NON E' UN NUMERO", path));
}

ReadStatus ReadWorkbookPoints(const std::string& path, PointLayout layout, std::size_t capacity,
                              char decimalSeparator, MessageSink& sink,
                              std::vector<PointRecord>& points) {
  // Every failing return clears points again, so the caller never sees part of a sheet.
  points.clear();
  std::string error;
  const auto book = WorkbookReader::Open(path, error);
  if (!book) {
    sink.Show(WorkbookErrorMessage(error));
    return ReadStatus::CannotOpen;
  }
  const int fields = std::clamp(layout.numericFields, 0, kMaxNumericFields);
  // Row 1 is never read.
  for (int row = 2;; ++row) {
    std::string id = book->CellText(1, row);
    if (id.empty()) break;
    // The test runs before the push, so exactly `capacity` points are accepted, and the next
    // non-empty identifier ends the read.
    if (points.size() >= capacity) {
      points.clear();
      sink.Show(CapacityMessage(capacity));
      return ReadStatus::OverCapacity;
    }
    PointRecord p;
    p.id = std::move(id);
    p.lineNumber = row;
    for (int k = 0; k < fields; ++k) {
      if (!book->CellNumber(2 + k, row, decimalSeparator, p.values[k])) {
        points.clear();
        sink.Show(CellNotNumberMessage(path, 2 + k, row));
        return ReadStatus::ReadError;
      }
    }
    if (layout.codeField) {
      double code = 0;
      if (!book->CellNumber(2 + fields, row, decimalSeparator, code)) {
        points.clear();
        sink.Show(CellNotNumberMessage(path, 2 + fields, row));
        return ReadStatus::ReadError;
      }
      // Rounded half to even, as the plain-text reader rounds its code.
      const double r = std::nearbyint(code);
      // A rounded code outside the int range is stored as 0.
      p.code = (r >= -2147483648.0 && r <= 2147483647.0) ? static_cast<int>(r) : 0;
    }
    points.push_back(std::move(p));
  }
  return ReadStatus::Ok;
}

}  // namespace prisk
