// Fuzz target: the bytes as a plain-text spatial parameter file through the
// reader of the application window (both decimal separators of the user),
// then what the window does with a set it accepts (fuzz_parameters.hpp).

#include <cstddef>
#include <cstdint>

#include "fuzz_parameters.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static prisk::fuzz::ScratchFile file("parametri.txt");
  const std::string& path = file.Write(data, size);
  for (char separator : {'.', ','}) {
    prisk::fuzz::CheckingSink sink;
    const auto set = prisk::ReadSpatialParameterFile(prisk::FileKind::Ascii, path, separator, sink);
    prisk::fuzz::UseSpatialSet(set, sink);
  }
  return 0;
}
