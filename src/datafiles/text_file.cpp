#include "datafiles/text_file.hpp"

#include <string>

namespace prisk {
namespace {

// Lines are gathered up to this size before they are handed to the system;
// a longer one (the results writer's blocks of lines) goes in the same call
// as what is gathered before it.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;
// A large file reaches the disk while it is being written, not all at the
// final fsync: every 512 KiB the write-back of what has been written is
// started (without waiting for it), so Commit's fsync waits only for the
// last part.
constexpr std::size_t kWriteBackChunk = std::size_t{1} << 19;

}  // namespace

TextFileWriter::TextFileWriter(std::string path) : path_(std::move(path)), file_(path_) {
  ok_ = file_.ok();
  if (!ok_) {
    error_ = ErrorText(file_.error());
    return;
  }
  buffer_.reserve(kBufferBytes);
}

void TextFileWriter::Failed() {
  ok_ = false;
  error_ = ErrorText(file_.error());
}

bool TextFileWriter::Flush(std::string_view line, std::string_view end) {
  const std::size_t bytes = buffer_.size() + line.size() + end.size();
  if (bytes == 0) return true;
  if (!file_.Write({buffer_, line, end})) {
    Failed();
    return false;
  }
  buffer_.clear();
  unsynced_ += bytes;
  if (unsynced_ >= kWriteBackChunk) {
    unsynced_ = 0;
    file_.StartWriteBack();
  }
  return true;
}

void TextFileWriter::WriteLine(std::string_view line) {
  if (!ok_) return;
  if (buffer_.size() + line.size() + 2 <= kBufferBytes) {
    buffer_.append(line);
    buffer_.append("\r\n", 2);
    return;
  }
  Flush(line, "\r\n");
}

bool TextFileWriter::Finish() {
  if (committed_) return true;
  if (ok_ && Flush() && !file_.Finish()) Failed();
  if (!ok_) file_.Discard();
  return ok_;
}

bool TextFileWriter::Commit() {
  if (committed_) return true;
  if (ok_ && Flush() && !file_.Commit()) Failed();
  if (!ok_) {
    file_.Discard();
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace prisk
