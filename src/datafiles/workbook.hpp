#pragma once
// Workbook files (.xlsx and legacy .xls), read and written directly.
//
// Reading takes the first worksheet, one cell at a time. Writing creates a new
// workbook cell by cell and saves it under the chosen name only when the whole
// file has been written. Texts are UTF-8. A text is written as a text cell and
// a double as a number cell, never converted ("007" stays "007").

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/plain_text_reader.hpp"
#include "shell/messages.hpp"

namespace prisk {

// "A1"-style address of a cell, columns and rows from 1: CellAddress(2, 7) == "B7".
std::string CellAddress(int column, int row);

class WorkbookReader {
 public:
  // Opens a workbook whatever its extension, by its content (.xlsx or BIFF8
  // .xls). On failure returns null and error says why, in lines joined by
  // '\n' that name the file (WorkbookErrorMessage shows it).
  static std::unique_ptr<WorkbookReader> Open(const std::string& path, std::string& error);
  virtual ~WorkbookReader() = default;

  // A cell of the first sheet as text: a number gives its usual text with a
  // point and at most 15 significant digits ("1001", "12.5", "1.5E-07"), an
  // empty cell the empty text, a boolean "VERO" or "FALSO", an error value
  // its code ("#DIV/0!"), a formula its stored result.
  virtual std::string CellText(int column, int row) const = 0;

  // A cell as a double: an empty cell (or a text of blanks) gives 0, a
  // number its value, a boolean 1 or 0, a text that is a whole number in the
  // user's notation (decimalSeparator) or in the other one that number:
  // "87.123" is 87.123 under a decimal comma too, as the system's own
  // workbooks hold such texts, and "87,123" is 87.123 under a point. Any
  // other text, and an error value, gives false.
  virtual bool CellNumber(int column, int row, char decimalSeparator, double& value) const = 0;
};

// Reads rows 2, 3, ... of the first sheet until column A is empty: A the
// identifier, then layout.numericFields numbers from column B on, then (with
// layout.codeField) a code rounded to an integer, not checked. More rows than
// `capacity` end with CapacityMessage and OverCapacity; a cell holding text
// where a number is due ends with a warning naming the file and the cell.
ReadStatus ReadWorkbookPoints(const std::string& path, PointLayout layout, std::size_t capacity,
                              char decimalSeparator, MessageSink& sink,
                              std::vector<PointRecord>& points);

class WorkbookWriter {
 public:
  // A name ending in ".xls" (any case) is written as a legacy BIFF8 workbook,
  // anything else as .xlsx. Nothing is created under `path` before Save().
  static std::unique_ptr<WorkbookWriter> Create(const std::string& path);
  virtual ~WorkbookWriter() = default;

  // Rows and columns from 1. Rows must come in non-decreasing order; within a
  // row columns may come in any order.
  virtual void WriteText(int row, int column, std::string_view utf8) = 0;
  virtual void WriteNumber(int row, int column, double value) = 0;

  // Writes the file under the chosen path; false with error on failure, and
  // then nothing is left under that path. The error names the file, in lines
  // joined by '\n' (WorkbookErrorMessage shows it). A row before the current
  // one, a cell past the format's last row or column (.xls: 65536 rows, 256
  // columns) or a text past 32767 characters makes Save fail.
  virtual bool Save(std::string& error) = 0;

  // Save in two steps, for a run that puts several files in place together:
  // Finish writes the whole file on the disk under a temporary name beside
  // the chosen one (false with error, and nothing left, on failure); Commit
  // then gives it the chosen name. A writer that keeps its cells elsewhere
  // (tests) saves in Finish and has nothing to put in place.
  virtual bool Finish(std::string& error) { return Save(error); }
  virtual bool Commit(std::string& error) {
    error.clear();
    return true;
  }
};

// The warning for an error of WorkbookReader::Open or WorkbookWriter::Save:
// one line per line of the error.
Message WorkbookErrorMessage(const std::string& error);

// The warning for a cell that holds text where a number is due:
// "IL VALORE DELLA CELLA B7 NON E' UN NUMERO" / "NEL FILE <path>".
Message CellNotNumberMessage(const std::string& path, int column, int row);

}  // namespace prisk
