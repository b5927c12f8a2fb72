#pragma once
// Where the data shipped with the program are: the sample grid portion files
// (grids/) and the sample data files of every tool (examples/).
//
// Installed (cmake --install, the Debian package), they are in share/prisk3k
// beside the bin folder of the program; run from its build folder, the
// program takes the data folder of the source tree it was built from.

#include <string>

namespace prisk {

struct DataFolderLayout {
  std::string installedFromProgram;  // share/prisk3k seen from the installed program's folder ("../share/prisk3k")
  std::string buildFolder;           // the build tree the program was built in
  std::string sourceDataFolder;      // data/ of the source tree
};

// The layout of this build (the values CMake gave).
DataFolderLayout BuiltDataFolderLayout();

// The data folder for a program running from `programFolder` (the folder of
// its executable, UTF-8): programFolder/installedFromProgram when that is a
// folder (installed); else, when programFolder lies within the build folder,
// the source tree's data folder if it still exists. Empty when neither is
// found (an installation without its data): the caller falls back on a
// folder of its own choice, without an error.
std::string FindDataFolder(const std::string& programFolder, const DataFolderLayout& layout);
inline std::string FindDataFolder(const std::string& programFolder) {
  return FindDataFolder(programFolder, BuiltDataFolderLayout());
}

}  // namespace prisk
