// libFuzzer target: the bytes as a workbook file through the public reader
// (ReadWorkbookFile). The readers choose the format by the content, so both
// formats are reached from here; the seeds in corpus/xlsx/ start it on
// Office Open XML archives.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prisk::fuzz::ReadWorkbookFile(data, size, "cartella.xlsx");
  return 0;
}
