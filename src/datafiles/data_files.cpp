/*
 * The file steps shared by the tools: reading points by file kind, writing one text file, writing
 * several output files as one set, and saving a workbook. Every failure is shown to the sink as a
 * file or workbook error before false is returned. WriteOutputFiles works in two passes: it first
 * finishes each file under its temporary name, then commits them in order, keeping the writers
 * alive between the passes in three vectors indexed like `files`.
 */
#include "datafiles/data_files.hpp"

#include "datafiles/text_file.hpp"
#include "shell/platform_files.hpp"

namespace prisk {

// Any kind but Ascii is read as a workbook; decimalSeparator is passed only to the workbook
// reader.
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
  // WriteLine's results are not checked here; Commit's result decides success.
  for (const std::string& line : lines) writer.WriteLine(line);
  if (!writer.Commit()) {
    sink.Show(FileErrorMessage(FileAction::Write, path, writer.error()));
    return false;
  }
  return true;
}

bool WriteOutputFiles(const std::vector<OutputFile>& files, MessageSink& sink) {
  // Each file finished under its temporary name, in order.
  std::vector<std::unique_ptr<TextFileWriter>> texts(files.size());
  std::vector<std::unique_ptr<WorkbookWriter>> books(files.size());
  std::vector<std::unique_ptr<TemporaryFile>> raws(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const OutputFile& f = files[i];
    if (f.raw) {
      raws[i] = std::make_unique<TemporaryFile>(f.path);
      TemporaryFile& file = *raws[i];
      if (!file.ok()) {
        sink.Show(FileErrorMessage(FileAction::Create, f.path, ErrorText(file.error())));
        return false;
      }
      if (!file.Write({f.bytes}) || !file.Finish()) {
        sink.Show(FileErrorMessage(FileAction::Write, f.path, ErrorText(file.error())));
        return false;
      }
    } else if (f.kind == FileKind::Ascii) {
      texts[i] = std::make_unique<TextFileWriter>(f.path);
      TextFileWriter& writer = *texts[i];
      if (!writer.ok()) {
        sink.Show(FileErrorMessage(FileAction::Create, f.path, writer.error()));
        return false;
      }
      for (const std::string& line : f.lines) writer.WriteLine(line);
      // Finish completes the temporary file without giving it its chosen name; that is left to
      // Commit in the second pass.
      if (!writer.Finish()) {
        sink.Show(FileErrorMessage(FileAction::Write, f.path, writer.error()));
        return false;
      }
    } else {
      books[i] = WorkbookWriter::Create(f.path);
      if (!books[i]) {
        sink.Show(FileErrorMessage(FileAction::Create, f.path));
        return false;
      }
      // With no fill function, an empty workbook is finished.
      if (f.fill) f.fill(*books[i]);
      std::string error;
      if (!books[i]->Finish(error)) {
        sink.Show(WorkbookErrorMessage(error));
        return false;
      }
    }
  }
  // Then each takes its name.
  for (std::size_t i = 0; i < files.size(); ++i) {
    bool placed;
    if (raws[i]) {
      placed = raws[i]->Commit();
      if (!placed) sink.Show(FileErrorMessage(FileAction::Write, files[i].path, ErrorText(raws[i]->error())));
    } else if (texts[i]) {
      placed = texts[i]->Commit();
      if (!placed) sink.Show(FileErrorMessage(FileAction::Write, files[i].path, texts[i]->error()));
    } else {
      std::string error;
      placed = books[i]->Commit(error);
      if (!placed) sink.Show(WorkbookErrorMessage(error));
    }
    if (!placed) {
      // Files 0 to i-1 have already taken their names and are removed. Example: with three files,
      // if the third commit fails, the first two are deleted, and the third was never placed.
      for (std::size_t k = 0; k < i; ++k) RemoveFile(WriteTarget(files[k].path));
      return false;
    }
  }
  return true;
}

// Returns true at once when the save succeeds; otherwise the error text from Save is shown.
bool SaveWorkbook(WorkbookWriter& book, MessageSink& sink) {
  std::string error;
  if (book.Save(error)) return true;
  sink.Show(WorkbookErrorMessage(error));
  return false;
}

}  // namespace prisk
