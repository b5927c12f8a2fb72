#include "datafiles/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace prisk {
namespace {

constexpr std::size_t kWriteBackChunk = std::size_t{1} << 19;

}  // namespace

int CreateTemporaryBeside(const std::string& path, std::string& temp) {
  const std::size_t slash = path.find_last_of('/');
  temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".prisk3k-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) temp.clear();
  return fd;
}

void GiveNewFilePermissions(const std::string& temp) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0666 & ~mask);
}

TextFileWriter::TextFileWriter(std::string path) : path_(std::move(path)) {
  const int fd = CreateTemporaryBeside(path_, temp_);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return;
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    error_ = std::strerror(errno);
    close(fd);
    std::remove(temp_.c_str());
    temp_.clear();
    return;
  }
  ok_ = true;
}

TextFileWriter::~TextFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temp_.empty()) std::remove(temp_.c_str());
}

void TextFileWriter::WriteLine(std::string_view line) {
  if (!ok_ || file_ == nullptr) return;
  if ((!line.empty() && std::fwrite(line.data(), 1, line.size(), file_) != line.size()) ||
      std::fwrite("\r\n", 1, 2, file_) != 2) {
    error_ = std::strerror(errno);
    ok_ = false;
    return;
  }
  // A large file reaches the disk while it is being written, not all at the
  // final fsync: every few megabytes the write-back of what has been written
  // is started (without waiting for it), so Commit's fsync waits only for the
  // last part.
  unsynced_ += line.size() + 2;
  if (unsynced_ >= kWriteBackChunk) {
    unsynced_ = 0;
#if defined(__linux__)
    if (std::fflush(file_) != 0) {
      error_ = std::strerror(errno);
      ok_ = false;
      return;
    }
    sync_file_range(fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
}

bool TextFileWriter::Commit() {
  if (committed_) return true;
  if (file_ != nullptr) {
    const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (ok_ && !(flushed && closed)) {
      error_ = std::strerror(flushed ? errno : flushError);
      ok_ = false;
    }
  }
  if (!ok_) {
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
    return false;
  }
  GiveNewFilePermissions(temp_);
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    error_ = std::strerror(errno);
    ok_ = false;
    std::remove(temp_.c_str());
    temp_.clear();
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace prisk
