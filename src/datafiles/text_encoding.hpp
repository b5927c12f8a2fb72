#pragma once
// Text files are written in Windows-1252 ("°" and "à" are one byte) and
// identifiers read from a text file are kept as the bytes they were. Messages,
// windows and workbooks speak UTF-8; these convert at that border.

#include <cstddef>
#include <string>
#include <string_view>

namespace prisk {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters with no Windows-1252 byte become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Decodes one UTF-8 sequence at text[i] and advances i past it. A malformed
// sequence (a stray continuation byte, an overlong form, a surrogate, beyond
// U+10FFFF, cut short) yields U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);
// Appends the UTF-8 form of the code point c.
void AppendUtf8(std::string& out, char32_t c);
// The text with each byte of its malformed UTF-8 sequences replaced by
// U+FFFD, so that a writer never puts bytes into a file (a workbook, JSON)
// that no program could read back.
std::string ValidUtf8(std::string_view text);

}  // namespace prisk
