#pragma once
// What the workbook readers and writers share inside the library: the value of
// one cell as a reader finds it, the rules that turn it into a text or a
// number, and the texts of the failures.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prisk {

class WorkbookReader;
class WorkbookWriter;

struct CellValue {
  enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };
  Kind kind = Kind::Empty;
  double number = 0;      // Number; Boolean as 0 or 1
  std::string_view text;  // Text and Error (UTF-8), valid until the next call
};

// The cells a reader has found in a sheet, 16 bytes each, their texts in one
// pool (a text shared by many cells is kept once). Rows and columns from 1.
class CellStore {
 public:
  struct Span {
    std::uint32_t offset, length;
  };
  // Puts a text into the pool; false when the pool would pass 4 GB.
  bool AddText(std::string_view text, Span& span);
  // A cell; of two cells at one address the last one added stands.
  void Add(std::uint32_t row, std::uint32_t column, CellValue::Kind kind, double number);
  void Add(std::uint32_t row, std::uint32_t column, CellValue::Kind kind, Span text);
  // Sorts the cells by row and column: call once, after the last Add.
  void Finish();
  CellValue Find(int column, int row) const;

 private:
  struct Stored {
    std::uint32_t row;
    std::uint16_t column;
    CellValue::Kind kind;
    union {
      double number;
      Span text;
    };
    std::uint64_t Key() const { return (std::uint64_t{row} << 16) | column; }
  };
  static_assert(sizeof(Stored) == 16);
  void Push(const Stored& cell);

  std::string pool_;
  std::vector<Stored> cells_;
  bool sorted_ = true;
};

// The text of a cell: a number in its usual form with a point ("1001",
// "12.5", at most 15 significant digits), a boolean "VERO"/"FALSO", an error
// its code ("#DIV/0!").
std::string CellValueText(const CellValue& cell);

// The number of a cell: empty 0, number its value, boolean 0 or 1, a text
// holding a number (see ParseNumberText); anything else false.
bool CellValueNumber(const CellValue& cell, char decimalSeparator, double& value);

// A text that is a number as a whole, blanks around it allowed: sign, digits
// with at most one decimal mark, optional exponent. The mark may be the
// user's separator or a point (texts written by the system hold points
// whatever the locale), so "87.123" and "87,123" both read 87.123.
bool ParseNumberText(std::string_view text, char decimalSeparator, double& value);

// The usual text of a number, as CellValueText gives it.
std::string NumberCellText(double x);

// The failure texts: the reason, then "NEL FILE <path>", one line each.
std::string WorkbookFailure(std::string_view reason, std::string_view path);

// The text of the system's errno for the failure texts ("" for 0).
std::string SystemReason(int errnum);

// The readers and writers of each format (workbook.cpp chooses among them).
std::unique_ptr<WorkbookReader> OpenXlsxWorkbook(const std::string& path, std::string& error);
std::unique_ptr<WorkbookReader> OpenXlsWorkbook(const std::string& path, std::string& error);
std::unique_ptr<WorkbookWriter> CreateXlsxWorkbook(const std::string& path);
std::unique_ptr<WorkbookWriter> CreateXlsWorkbook(const std::string& path);

// Reasons shared by the formats.
inline constexpr std::string_view kTooLarge = "LA CARTELLA DI LAVORO SUPERA I 512 MB: E' TROPPO GRANDE PER ESSERE LETTA";
// The most bytes a reader takes from one workbook: the .xls file, or the
// XML of the .xlsx parts it reads. A BIFF8 sheet holds at most 65 536 x 256
// cells, and the record of a cell takes 14 to 18 bytes (a FORMULA with its
// result and a short expression about 30): 32 bytes a cell covers the
// largest sheet the format can hold.
inline constexpr std::uint64_t kMaxWorkbookBytes = 65536ULL * 256 * 32;
inline constexpr std::string_view kDamagedWorkbook = "LA CARTELLA DI LAVORO E' DANNEGGIATA";
inline constexpr std::string_view kNoFirstSheet = "LA CARTELLA DI LAVORO NON CONTIENE ALCUN FOGLIO";
inline constexpr std::string_view kCannotSave = "IMPOSSIBILE SALVARE LA CARTELLA DI LAVORO";

}  // namespace prisk
