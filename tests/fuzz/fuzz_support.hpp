#pragma once
// What the fuzz targets share: a check that keeps the input as a failure, a
// message sink that checks what it is given, a scratch file to hand the
// bytes to readers that take a path, and a workbook served from memory.

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "datafiles/plain_text_reader.hpp"
#include "datafiles/workbook.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/workbook_cells.hpp"
#include "shell/messages.hpp"

namespace prisk::fuzz {

// A broken promise of the code under test: the input is kept as a crash.
#define PRISK_FUZZ_CHECK(condition)                                                             \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);        \
      std::abort();                                                                             \
    }                                                                                           \
  } while (false)

// Counts the messages; every message must have a text.
class CheckingSink : public MessageSink {
 public:
  void Show(const Message& message) override {
    PRISK_FUZZ_CHECK(!message.lines.empty());
    ++count;
  }
  int count = 0;
};

// A file named `name` in a folder of its own in the temporary folder, made
// once per process and removed at its end; Write puts an input in it.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/prisk-fuzz-XXXXXX";
    PRISK_FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    folder_ = pattern;
    path_ = folder_ + "/" + name;
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Write(const std::uint8_t* data, std::size_t size) {
    // A new file each time: ext4 flushes a file emptied by truncation when
    // it is rewritten (auto_da_alloc), a thousand times slower.
    std::remove(path_.c_str());
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    PRISK_FUZZ_CHECK(f != nullptr);
    PRISK_FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
    PRISK_FUZZ_CHECK(std::fclose(f) == 0);
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// The first sheet of a workbook from text: rows split at '\n', cells at
// '\t', row 1 and column A first. A cell is a number when its whole text
// reads as a finite double, a boolean when it is VERO or FALSO, an error
// value when it starts with '#', empty when it is, and text otherwise; a
// leading '\'' makes the rest a text whatever it looks like ("'12,5"), as
// in a spreadsheet. Texts are made valid UTF-8, as the real readers give
// them. Cell texts and numbers follow the readers' own rules
// (workbook_cells.hpp).
class CellWorkbook : public WorkbookReader {
 public:
  explicit CellWorkbook(std::string_view text) {
    std::vector<std::string> row;
    std::string cell;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n' || text[i] == '\t') {
        row.push_back(ValidUtf8(cell));
        cell.clear();
        if (i == text.size() || text[i] == '\n') {
          rows_.push_back(std::move(row));
          row.clear();
        }
      } else {
        cell += text[i];
      }
    }
  }

  std::string CellText(int column, int row) const override { return CellValueText(Find(column, row)); }
  bool CellNumber(int column, int row, char decimalSeparator, double& value) const override {
    return CellValueNumber(Find(column, row), decimalSeparator, value);
  }

 private:
  CellValue Find(int column, int row) const {
    CellValue cell;
    if (row < 1 || column < 1 || static_cast<std::size_t>(row) > rows_.size()) return cell;
    const std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row) - 1];
    if (static_cast<std::size_t>(column) > cells.size()) return cell;
    const std::string_view text = cells[static_cast<std::size_t>(column) - 1];
    if (text.empty()) return cell;
    if (text.front() == '\'') {
      cell.kind = CellValue::Kind::Text;
      cell.text = text.substr(1);
      return cell;
    }
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(number)) {
      cell.kind = CellValue::Kind::Number;
      cell.number = number;
    } else if (text == "VERO" || text == "FALSO") {
      cell.kind = CellValue::Kind::Boolean;
      cell.number = text == "VERO" ? 1 : 0;
    } else {
      cell.kind = text.front() == '#' ? CellValue::Kind::Error : CellValue::Kind::Text;
      cell.text = text;
    }
    return cell;
  }

  std::vector<std::vector<std::string>> rows_;
};

// A workbook writer that keeps nothing and holds the writers to their
// contract: rows and columns from 1, rows in non-decreasing order.
class CheckingWriter : public WorkbookWriter {
 public:
  void WriteText(int row, int column, std::string_view) override { Cell(row, column); }
  void WriteNumber(int row, int column, double) override { Cell(row, column); }
  bool Save(std::string&) override { return true; }

 private:
  void Cell(int row, int column) {
    PRISK_FUZZ_CHECK(row >= 1 && column >= 1 && row >= lastRow_);
    lastRow_ = row;
  }
  int lastRow_ = 1;
};

// The bytes as a workbook file named `name`, opened and read through the
// public reader: every cell of the first rows and columns of the first sheet
// as text and as a number, then the reading of points. Any input must end in
// a workbook or a failure that says why.
inline void ReadWorkbookFile(const std::uint8_t* data, std::size_t size, const std::string& name) {
  static ScratchFile file(name);
  const std::string& path = file.Write(data, size);
  std::string error;
  const auto book = WorkbookReader::Open(path, error);
  if (!book) {
    PRISK_FUZZ_CHECK(!error.empty());
    return;
  }
  for (int row = 1; row <= 128; ++row) {
    for (int column = 1; column <= 32; ++column) {
      double value = 0;
      (void)book->CellText(column, row);
      (void)book->CellNumber(column, row, ',', value);
    }
  }
  CheckingSink sink;
  std::vector<PointRecord> points;
  (void)ReadWorkbookPoints(path, PointLayout{3, true}, 50000, '.', sink, points);
}

}  // namespace prisk::fuzz
