// libFuzzer target: the bytes as a workbook file (the readers choose the
// format by the content, so .xlsx and .xls are both reached from here; the
// seeds in corpus/xls/ start it on BIFF8 compound files), opened
// and read through the public reader: every cell of the first rows and
// columns of the first sheet as text and as a number, then the points
// reading. Any input must end in a workbook or its failure message.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafiles/workbook.hpp"

namespace {

// One file per process, rewritten for every input.
const std::string& InputPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/fuzz-xls-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { std::remove(InputPath().c_str()); });
    return pattern;
  }();
  return path;
}

class NullSink : public prisk::MessageSink {
 public:
  void Show(const prisk::Message&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  std::string error;
  const auto book = prisk::WorkbookReader::Open(path, error);
  if (!book) {
    if (error.empty()) std::abort();  // a failure always says why
    return 0;
  }
  for (int row = 1; row <= 128; ++row) {
    for (int column = 1; column <= 32; ++column) {
      double value = 0;
      (void)book->CellText(column, row);
      (void)book->CellNumber(column, row, ',', value);
    }
  }
  NullSink sink;
  std::vector<prisk::PointRecord> points;
  (void)prisk::ReadWorkbookPoints(path, prisk::PointLayout{3, true}, 50000, '.', sink, points);
  return 0;
}
