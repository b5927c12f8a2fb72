#pragma once
// The kind of every file of a tool window: chosen with the "MS-Excel"
// (Option4(0)), "Ascii" (Option4(1)) and, in the conversion and the two
// application windows, "GIS/CAD" (Option4(2)) buttons.

#include <string_view>

namespace prisk {

// Gis: the data and results are GIS or CAD datasets (gisfiles), read and
// written through GDAL; a parameter file then keeps its own kind, by its
// extension (ParameterFileKind).
enum class FileKind { Excel = 0, Ascii = 1, Gis = 2 };

// The command line's default: ".xls" and ".xlsx" (any letter case) are
// workbooks, anything else plain text.
FileKind FileKindForPath(std::string_view path);

// The kind a parameter file is read or written as in a run of `kind`: that
// kind, or with GIS data the parameter file's own by its extension.
FileKind ParameterFileKind(FileKind kind, std::string_view parameterPath);

}  // namespace prisk
