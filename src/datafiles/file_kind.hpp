#pragma once
// The kind of every file of a tool window: chosen with the "MS-Excel"
// (Option4(0)) and "Ascii" (Option4(1)) buttons.

#include <string_view>

namespace prisk {

enum class FileKind { Excel = 0, Ascii = 1 };

// The command line's default: ".xls" and ".xlsx" (any letter case) are
// workbooks, anything else plain text.
FileKind FileKindForPath(std::string_view path);

}  // namespace prisk
