// Fuzz target: the bytes as the cells of a workbook plane parameter file
// (rows split at '\n', cells at '\t'; fuzz_support.hpp's CellWorkbook)
// through the workbook reading of the application window, both decimal
// separators, then what the window does with a set it accepts.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_parameters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const prisk::fuzz::CellWorkbook book(std::string_view(reinterpret_cast<const char*>(data), size));
  for (char separator : {'.', ','}) {
    prisk::fuzz::CheckingSink sink;
    prisk::PlaneParameterSet set;
    const bool read = prisk::ReadPlaneParameterWorkbook(book, separator, sink, set);
    prisk::fuzz::UsePlaneSet(read, set, sink);
  }
  return 0;
}
