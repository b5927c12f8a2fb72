/*
 * Picks the kind a file is read or written as, from the extension of its last path component; a
 * GIS run gives its parameter file that file's own kind.
 */
#include "datafiles/file_kind.hpp"

#include <string>

namespace prisk {

FileKind FileKindForPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return FileKind::Ascii;
  std::string extension;
  // Letters are lowered in ASCII only, so "Data.XLSX" is a workbook, while "data" (no point) is
  // plain text.
  for (char c : name.substr(dot + 1))
    extension += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return extension == "xls" || extension == "xlsx" ? FileKind::Excel : FileKind::Ascii;
}

FileKind ParameterFileKind(FileKind kind, std::string_view parameterPath) {
  return kind == FileKind::Gis ? FileKindForPath(parameterPath) : kind;
}

}  // namespace prisk
