#include "shell/data_folder.hpp"

#include <filesystem>
#include <system_error>

#ifndef PRISK_INSTALLED_DATA_FROM_PROGRAM
#define PRISK_INSTALLED_DATA_FROM_PROGRAM "../share/prisk3k"
#endif
#ifndef PRISK_BUILD_FOLDER
#define PRISK_BUILD_FOLDER ""
#endif
#ifndef PRISK_SOURCE_DATA_FOLDER
#define PRISK_SOURCE_DATA_FOLDER ""
#endif

namespace prisk {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// True when `inner` is `outer` or lies below it, both taken with symbolic
// links and "." / ".." resolved; compared by whole path components, so that
// build2/ is not within build/.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path in = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  const fs::path out = fs::weakly_canonical(outer, ec);
  if (ec || out.empty()) return false;
  auto i = in.begin();
  for (auto o = out.begin(); o != out.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last component of a path ending in "/"
    if (i == in.end() || *i != *o) return false;
  }
  return true;
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.lexically_normal().u8string();
  return std::string(text.begin(), text.end());
}

fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

DataFolderLayout BuiltDataFolderLayout() {
  return {PRISK_INSTALLED_DATA_FROM_PROGRAM, PRISK_BUILD_FOLDER, PRISK_SOURCE_DATA_FOLDER};
}

std::string FindDataFolder(const std::string& programFolder, const DataFolderLayout& layout) {
  const fs::path program = FromUtf8(programFolder);
  if (program.empty()) return {};
  if (!layout.installedFromProgram.empty()) {
    const fs::path installed = program / FromUtf8(layout.installedFromProgram);
    if (IsFolder(installed)) return Utf8(installed);
  }
  if (!layout.buildFolder.empty() && IsWithin(program, FromUtf8(layout.buildFolder))) {
    const fs::path source = FromUtf8(layout.sourceDataFolder);
    if (!source.empty() && IsFolder(source)) return Utf8(source);
  }
  return {};
}

}  // namespace prisk
