#pragma once
// The steps every tool takes with its files, whatever their kind: read the
// points of a data file, write a whole text file, save a workbook. Each
// failure has been shown to the sink when these return false.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

// One file of a run that writes several (a report and its parameter file,
// an export's grids): the lines of a text file, what fills a workbook, or
// bytes written as they are.
struct OutputFile {
  OutputFile() = default;
  OutputFile(std::string filePath, FileKind fileKind) : path(std::move(filePath)), kind(fileKind) {}

  std::string path;
  FileKind kind = FileKind::Ascii;
  std::vector<std::string> lines;                  // Ascii: Windows-1252, CR LF added
  std::function<void(WorkbookWriter&)> fill;       // Excel
  bool raw = false;                                // `bytes` instead of the kind's content
  std::string bytes;
};

// Writes the files of one run so that they appear together: every file is
// written whole and put on the disk under its temporary name before the
// first one takes its chosen name, so a full disk or a refused write leaves
// every chosen file as it was (the previous run's report and parameters
// included). Should a rename still fail after an earlier one succeeded, the
// files already put in place are removed, so that no run leaves half of its
// output.
bool WriteOutputFiles(const std::vector<OutputFile>& files, MessageSink& sink);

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
