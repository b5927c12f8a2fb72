// Formatting of numbers and angles for boxes, messages and written files.

#include "datafiles/formatting.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>

#include "geodesy/angles.hpp"

namespace prisk {
namespace {

struct MaskCase {
  double x;
  const char* mask;
  char separator;
  const char* expected;
};

TEST(FormatMask, FillsDigitPositionsAndLiterals) {
  const MaskCase cases[] = {
      {6378137, "# ### ##0.000", '.', "6 378 137.000"},
      {0.5, "# ### ##0.000", '.', "  0.500"},          // literals stay before a small number
      {12345678, "# ### ##0.000", '.', "12 345 678.000"},  // surplus digits at the leftmost place
      {-12.34567, "###0.000", '.', "-12.346"},
      {9.123456789, "#0.00000000", '.', "9.12345679"},
      {9.5, "00.00000000", '.', "09.50000000"},
      {0, "###0.000", '.', "0.000"},
      {0.0004, "###0.000", '.', "0.000"},
      {2.5, "###0.0000", ',', "2,5000"},
      {123.456, "0.00", ',', "123,46"},
      {0.25, "#.00", '.', ".25"},                        // no "0" place: no zero before the point
      {42, "##0", '.', "42"},                            // no decimal part, no separator
      {999.9995, "# ##0.000", '.', "1 000.000"},         // the carry reaches a new digit
      {9.9996, "0.000", '.', "10.000"},
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(FormatMask(c.x, c.mask, c.separator), c.expected) << c.x << " " << c.mask;
}

TEST(FormatMask, RoundsHalvesAwayFromZeroOnTheDecimalText) {
  // The half is judged on the shortest text that reads back as the double,
  // not on its binary expansion (1540.7575 is 1540.75749999... in binary).
  const MaskCase cases[] = {
      {1540.7575, "###0.000", '.', "1540.758"},
      {2.675, "0.00", '.', "2.68"},
      {0.125, "0.00", '.', "0.13"},
      {-2.5, "0", '.', "-3"},
      {-1540.7575, "###0.000", '.', "-1540.758"},
      {1.0005, "0.000", ',', "1,001"},
      {1.00049, "0.000", ',', "1,000"},
  };
  for (const MaskCase& c : cases)
    EXPECT_EQ(FormatMask(c.x, c.mask, c.separator), c.expected) << c.x << " " << c.mask;
}

TEST(FormatMask, NegativeRoundedToZeroHasNoMinus) {
  EXPECT_EQ(FormatMask(-0.0004, "###0.000", '.'), "0.000");
  EXPECT_EQ(FormatMask(-0.0, "###0.000", '.'), "0.000");
  EXPECT_EQ(FormatMask(-0.4, "0", '.'), "0");
  EXPECT_EQ(FormatMask(-0.0005, "###0.000", '.'), "-0.001");
}

TEST(FormatMask, LiteralBytesAreCopiedWhateverTheirEncoding) {
  // A Windows-1252 degree sign (one byte) and a UTF-8 one (two bytes).
  EXPECT_EQ(FormatMask(12345.6789, "#0\xB0 #0' #0.0000''", '.'), "1\xB0 23' 45.6789''");
  EXPECT_EQ(FormatMask(12345.6789, "#0\xC2\xB0 #0' #0.0000''", ','), "1\xC2\xB0 23' 45,6789''");
}

// Radians of a packed angle.
double PackedToRadians(double packed) {
  return SexagesimalToDecimal(packed) * (4 * std::atan(1.0)) / 180;
}

TEST(AngleText, ShowsDegreesMinutesSeconds) {
  struct Case {
    double packed;
    const char* mask;
    const char* expected;
  } cases[] = {
      {1.23456789, "#0° #0' #0.0000''", "1° 23' 45.6789''"},
      {0.0012345, "#0° #0' #0.0000''", "0° 0' 12.3450''"},
      {0.0012345, "#0° 00' 00.0000''", "0° 00' 12.3450''"},
      {0.00012345, "#0° #0' #0.0000''", "0° 0' 1.2345''"},
      {44.3012345, "#0°#0'#0.0000''", "44°30'12.3450''"},
      // Zero digits inside the number fill their places like any other.
      {-12.3, "#0° #0' #0.0000''", "-12° 30' 00.0000''"},
      {-0.0012345, "#0° #0' #0.0000''", "-0° 0' 12.3450''"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AngleText(PackedToRadians(c.packed), c.mask, '.'), c.expected) << c.packed;
  EXPECT_EQ(AngleText(PackedToRadians(1.23456789), "#0° #0' #0.0000''", ','), "1° 23' 45,6789''");
}

TEST(AngleText, SecondsNeverShowSixty) {
  const double degrees = 44 + 59.0 / 60 + 59.99996 / 3600;
  const double radians = degrees * (4 * std::atan(1.0)) / 180;
  EXPECT_EQ(AngleText(radians, "#0° #0' #0.0000''", '.'), "45° 00' 00.0000''");
}

TEST(GeneralNumberText, PlainOrExponentFormWithFifteenDigits) {
  struct Case {
    double x;
    char separator;
    const char* expected;
  } cases[] = {
      {0, '.', "0"},
      {0.0001, '.', "0.0001"},
      {0.00009, '.', "9E-05"},
      {1.5e-7, '.', "1.5E-07"},
      {1.23456789012345e-5, '.', "1.23456789012345E-05"},
      {6378137, ',', "6378137"},
      {0.00335281068118232, ',', "0,00335281068118232"},
      {0.1 + 0.2, '.', "0.3"},                 // 15 significant digits, not 17
      {999999999999999, '.', "999999999999999"},
      {1e15, '.', "1E+15"},
      {1e100, '.', "1E+100"},
      {-42.5, ',', "-42,5"},
      {-1.5e-7, ',', "-1,5E-07"},
  };
  for (const Case& c : cases) EXPECT_EQ(GeneralNumberText(c.x, c.separator), c.expected) << c.x;
}

TEST(NumberText, SignPlaceAndAlwaysAPoint) {
  EXPECT_EQ(NumberText(12), " 12");
  EXPECT_EQ(NumberText(-3), "-3");
  EXPECT_EQ(NumberText(2.5), " 2.5");
  EXPECT_EQ(NumberText(-0.25), "-0.25");
  EXPECT_EQ(NumberText(50000), " 50000");
}

TEST(PrintedNumberText, WholeLineWithSignPlaceAndTrailingBlank) {
  EXPECT_EQ(PrintedNumberText(6378137, '.'), " 6378137 ");
  EXPECT_EQ(PrintedNumberText(0.00335281068118232, ','), " 0,00335281068118232 ");
  EXPECT_EQ(PrintedNumberText(-1.5, ','), "-1,5 ");
  EXPECT_EQ(PrintedNumberText(0, ','), " 0 ");
}

TEST(Pad, ReachesTheWidthAndKeepsLongerTextsWhole) {
  EXPECT_EQ(PadLeft("abc", 2), "abc");
  EXPECT_EQ(PadLeft("7", 3), "  7");
  EXPECT_EQ(PadRight("P1", 8), "P1      ");
  EXPECT_EQ(PadRight("P123456789", 8), "P123456789");
  EXPECT_EQ(PadLeft("", 2), "  ");
}

TEST(Formatting, ResultsDoNotDependOnTheProcessLocale) {
  // Under a decimal-comma locale the C library would write "2,5": the texts
  // must stay those of the explicit separator.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr) GTEST_SKIP() << "it_IT.UTF-8 not installed";
  const std::locale savedGlobal = std::locale::global(std::locale(""));
  EXPECT_EQ(FormatMask(1234.5, "# ##0.000", '.'), "1 234.500");
  EXPECT_EQ(NumberText(2.5), " 2.5");
  EXPECT_EQ(GeneralNumberText(1.5e-7, '.'), "1.5E-07");
  EXPECT_EQ(PrintedNumberText(0.125, '.'), " 0.125 ");
  std::locale::global(savedGlobal);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace prisk
