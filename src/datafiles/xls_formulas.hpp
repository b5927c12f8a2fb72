#pragma once
// The results of the formula cells of a legacy .xls workbook's first
// worksheet. libfreexl leaves formula cells empty; a spreadsheet program
// stores the last computed result of each formula in its FORMULA record
// (and a text result in the STRING record that follows), which is what a
// user sees in the cell and what is read here.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "datafiles/workbook_cells.hpp"

namespace prisk {

struct XlsFormulaResult {
  CellValue::Kind kind = CellValue::Kind::Empty;
  double number = 0;
  std::string text;
};

// Key of a cell: (row << 16) | column, both from 0.
using XlsFormulaResults = std::unordered_map<std::uint64_t, XlsFormulaResult>;

inline std::uint64_t XlsCellKey(std::uint32_t row0, std::uint32_t column0) {
  return (std::uint64_t{row0} << 16) | column0;
}

// Reads the compound file at `path`, finds its Workbook stream and the first
// worksheet, and collects the formula results there. False when the file is
// damaged: its container (header, FAT, directory, stream chains) or the
// records of its substreams do not hold together. This is checked before
// libfreexl is given the file, because libfreexl does not guard against
// every such damage.
bool ReadXlsFormulaResults(const std::string& path, XlsFormulaResults& results);

}  // namespace prisk
