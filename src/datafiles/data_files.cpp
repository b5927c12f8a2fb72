#include "datafiles/data_files.hpp"

#include "datafiles/text_file.hpp"

namespace prisk {

ReadStatus ReadDataFilePoints(const std::string& path, FileKind kind, PointLayout layout, std::size_t capacity,
                              char decimalSeparator, MessageSink& sink, std::vector<PointRecord>& points) {
  return kind == FileKind::Ascii ? ReadPlainTextPoints(path, layout, capacity, sink, points)
                                 : ReadWorkbookPoints(path, layout, capacity, decimalSeparator, sink, points);
}

bool WriteTextFile(const std::string& path, const std::vector<std::string>& lines, MessageSink& sink) {
  TextFileWriter writer(path);
  if (!writer.ok()) {
    sink.Show(FileErrorMessage(FileAction::Create, path, writer.error()));
    return false;
  }
  for (const std::string& line : lines) writer.WriteLine(line);
  if (!writer.Commit()) {
    sink.Show(FileErrorMessage(FileAction::Write, path, writer.error()));
    return false;
  }
  return true;
}

bool SaveWorkbook(WorkbookWriter& book, MessageSink& sink) {
  std::string error;
  if (book.Save(error)) return true;
  sink.Show(WorkbookErrorMessage(error));
  return false;
}

}  // namespace prisk
