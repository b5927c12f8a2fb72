#pragma once
// Writing a text file safely: lines go to a temporary file beside the chosen
// one, which takes the chosen name only when Commit() succeeds. A run that
// fails half-way (full disk, read-only folder, a message that ends the run)
// leaves nothing half-written under the chosen name.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "shell/messages.hpp"
#include "shell/paths.hpp"  // FileAction, FileErrorMessage

namespace prisk {

// A new, empty temporary file in the folder of `path`, open for writing: its
// name is short and hidden (".prisk3k-XXXXXX"), so it fits wherever the
// chosen name fits and the final rename stays within one file system.
// Returns the descriptor and sets `temp`, or -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& temp);

// Gives a finished temporary file the permissions of a newly created file
// (the temporary one is private to its owner until then).
void GiveNewFilePermissions(const std::string& temp);

class TextFileWriter {
 public:
  // Opens the temporary file; on failure ok() is false and error() says why.
  explicit TextFileWriter(std::string path);
  ~TextFileWriter();  // removes the temporary file unless committed
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

  // Writes the bytes of one line (Windows-1252 expected) and CR LF.
  void WriteLine(std::string_view line);
  // Flushes, closes and renames onto the chosen path (replacing it).
  bool Commit();

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool ok_ = false;
  bool committed_ = false;
  std::string error_;
  std::size_t unsynced_ = 0;  // bytes written since the disk write-back was last started
};

}  // namespace prisk
