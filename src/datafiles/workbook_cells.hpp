#pragma once
// What the workbook readers and writers share inside the library: the value of
// one cell as a reader finds it, the rules that turn it into a text or a
// number, and the texts of the failures.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace prisk {

class WorkbookReader;
class WorkbookWriter;

struct CellValue {
  enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };
  Kind kind = Kind::Empty;
  double number = 0;      // Number; Boolean as 0 or 1
  std::string_view text;  // Text and Error (UTF-8), valid until the next call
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

// Invalid UTF-8 sequences of a text replaced by U+FFFD, so a writer never
// puts bytes into a workbook that no program could read back.
std::string ValidUtf8(std::string_view text);

// The readers and writers of each format (workbook.cpp chooses among them).
std::unique_ptr<WorkbookReader> OpenXlsxWorkbook(const std::string& path, std::string& error);
std::unique_ptr<WorkbookReader> OpenXlsWorkbook(const std::string& path, std::string& error);
std::unique_ptr<WorkbookWriter> CreateXlsxWorkbook(const std::string& path);
std::unique_ptr<WorkbookWriter> CreateXlsWorkbook(const std::string& path);

// Reasons shared by the formats.
inline constexpr std::string_view kDamagedWorkbook = "LA CARTELLA DI LAVORO E' DANNEGGIATA";
inline constexpr std::string_view kNoFirstSheet = "LA CARTELLA DI LAVORO NON CONTIENE ALCUN FOGLIO";
inline constexpr std::string_view kCannotSave = "IMPOSSIBILE SALVARE LA CARTELLA DI LAVORO";

}  // namespace prisk
