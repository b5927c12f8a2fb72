#pragma once
// The steps every tool takes with its files, whatever their kind: read the
// points of a data file, write a whole text file, save a workbook. Each
// failure has been shown to the sink when these return false.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/file_kind.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/workbook.hpp"
#include "shell/messages.hpp"
#include "shell/paths.hpp"

namespace prisk {

// The points of a data file of the chosen kind: plain text by the common
// reading rules, a workbook from row 2 on (decimalSeparator: the user's
// notation of numbers held as text in cells).
ReadStatus ReadDataFilePoints(const std::string& path, FileKind kind, PointLayout layout, std::size_t capacity,
                              char decimalSeparator, MessageSink& sink, std::vector<PointRecord>& points);

// Writes the lines (Windows-1252, CR LF added) as the whole file `path`,
// which appears only once every line has been written.
bool WriteTextFile(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink);

// Creates a workbook for `path`, lets `fill` write its cells and saves it.
template <typename Fill>
bool WriteWorkbookFile(const std::string& path, MessageSink& sink, Fill fill);

// Saves a filled workbook; the workbook layer's error names the file.
bool SaveWorkbook(WorkbookWriter& book, MessageSink& sink);

template <typename Fill>
bool WriteWorkbookFile(const std::string& path, MessageSink& sink, Fill fill) {
  std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(path);
  if (!book) {
    sink.Show(FileErrorMessage(FileAction::Create, path));
    return false;
  }
  fill(*book);
  return SaveWorkbook(*book, sink);
}

}  // namespace prisk
