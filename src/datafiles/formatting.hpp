#pragma once
// Formatting of every number shown, put into a message or written.
//
// No function here uses the C library's locale: the decimal separator is an
// argument (',' or '.'), and digits come from std::to_chars. Masks are byte
// strings: literal characters (blank, degree sign, apostrophe...) are copied
// byte for byte, so a mask in Windows-1252 gives a Windows-1252 text and a
// UTF-8 mask a UTF-8 text.

#include <string>
#include <string_view>

namespace prisk {

// x through a format mask of "#" and "0" digit positions, at most one '.',
// and literal characters. Halves round away from zero, judged on the shortest
// decimal text that reads back as x (1540.7575 -> "1540.758" with 3 decimals).
// A negative value that rounds to zero prints without a minus.
//   FormatMask(6378137, "# ### ##0.000", '.') == "6 378 137.000"
//   FormatMask(0.5, "# ### ##0.000", '.') == "  0.500"
std::string FormatMask(double x, std::string_view mask, char decimalSeparator);

// An angle in radians as degrees, minutes and seconds through an angle mask
// such as "#0° #0' #0.0000''": FormatMask(DecimalToSexagesimal(deg) * 10000).
std::string AngleText(double radians, std::string_view mask, char decimalSeparator);

// A number as it is put into a message or a report line: a blank for x >= 0
// ("-" otherwise), then |x| in general form with a point. 12 -> " 12".
std::string NumberText(double x);

// Full-precision text in the user's notation: plain form with at most 15
// significant digits for 0.0001 <= |x| < 1e15, else exponent form "1.5E-07".
std::string GeneralNumberText(double x, char decimalSeparator);

// A bare number as a whole line of a text file: sign place, general form,
// one trailing blank: " 6378137 ".
std::string PrintedNumberText(double x, char decimalSeparator);

// Blanks before (PadLeft) or after (PadRight) t up to width w; a longer t is
// kept whole.
std::string PadLeft(std::string_view t, std::size_t w);
std::string PadRight(std::string_view t, std::size_t w);

}  // namespace prisk
