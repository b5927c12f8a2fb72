#pragma once
// Text files are written in Windows-1252 ("°" and "à" are one byte) and
// identifiers read from a text file are kept as the bytes they were. Messages,
// windows and workbooks speak UTF-8; these convert at that border.

#include <string>
#include <string_view>

namespace prisk {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters with no Windows-1252 byte become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace prisk
