#pragma once
// Writing a text file safely: lines go to a temporary file beside the chosen
// one, which takes the chosen name only when Commit() succeeds. A run that
// fails half-way (full disk, read-only folder, a message that ends the run,
// an interrupting signal) leaves nothing half-written under the chosen name,
// and a file replaced keeps its permissions and the links that lead to it
// (shell/platform_files.hpp, TemporaryFile).

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/messages.hpp"
#include "shell/paths.hpp"           // FileAction, FileErrorMessage
#include "shell/platform_files.hpp"  // TemporaryFile, for the workbook writers too

namespace prisk {

class TextFileWriter {
 public:
  // Opens the temporary file; on failure ok() is false and error() says why.
  explicit TextFileWriter(std::string path);
  ~TextFileWriter() = default;  // the temporary file goes unless committed
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

  // Writes the bytes of one line (Windows-1252 expected) and CR LF.
  void WriteLine(std::string_view line);
  // Writes what is buffered and puts the file on the disk under its
  // temporary name; only Commit's rename is left after it.
  bool Finish();
  // Finishes the file and puts it in place of the chosen one (replacing it).
  bool Commit();

 private:
  bool Flush(std::string_view line = {}, std::string_view end = {});
  void Failed();

  std::string path_;
  TemporaryFile file_;
  std::string buffer_;  // lines not yet handed to the system
  bool ok_ = false;
  bool committed_ = false;
  std::string error_;
  std::size_t unsynced_ = 0;  // bytes written since the disk write-back was last started
};

}  // namespace prisk
