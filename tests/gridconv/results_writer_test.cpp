// The numbers of the plain-text results file are written without going
// through FormatMask on every value; they must still read exactly as
// FormatMask writes them, halves and signs included.

#include "gridconv/results_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "datafiles/formatting.hpp"

namespace prisk {
namespace {

// One point with geographic input (mask "#0.00000000"), plane output (mask
// "######0.000") and heights (mask "###0.000"); the values are read back as
// the blank-separated tokens of its line(s), whatever their widths.
struct Fields {
  std::string packed, plane, height;
};

Fields Write(double packed, double plane, double height, char sep) {
  ResultsLayout l;
  l.selection = ConversionSelection{2, kKindGeographic, 1, 2, kKindPlane, 4, true};
  l.heights = true;
  PointRecord in;
  in.id = "P";
  in.values = {packed, 0, height};
  PointResult r;
  r.first = plane;
  std::vector<std::string> tokens;
  for (const std::string& line : TextResultsPointLines(l, in, r, sep)) {
    std::size_t i = 0;
    while (i < line.size()) {
      const std::size_t start = line.find_first_not_of(' ', i);
      if (start == std::string::npos) break;
      const std::size_t end = line.find(' ', start);
      tokens.push_back(line.substr(start, end - start));
      i = end == std::string::npos ? line.size() : end;
    }
  }
  EXPECT_EQ(tokens.size(), 7u);  // id, 2 inputs, input height, 2 outputs, output height
  if (tokens.size() != 7u) return {};
  return {tokens[1], tokens[4], tokens[3]};
}

TEST(ResultsValues, ReadAsFormatMaskWritesThem) {
  // Each value in the fields wide enough for it (a wider value runs into the
  // next field, as the file's fixed columns do).
  const double cases[] = {0,           -0.0,       0.0005,       -0.0004,     2.5,           0.0004999,
                          12.345678905, -0.000000005, 2.000000005, 44.99999999999, 99.999999995,
                          -12.3456789049, 1540.7575, -1540.7575,  999.9995,    -999.9995,     4999999.9995,
                          7654321.0625, -7654321.0625};
  for (char sep : {'.', ','}) {
    for (double v : cases) {
      SCOPED_TRACE(v);
      const bool angle = std::fabs(v) < 99.99999999;
      const bool height = std::fabs(v) < 9999.9995;
      const Fields f = Write(angle ? v : 0, v, height ? v : 0, sep);
      if (angle) {
        EXPECT_EQ(f.packed, FormatMask(v, "#0.00000000", sep));
      }
      EXPECT_EQ(f.plane, FormatMask(v, "######0.000", sep));
      if (height) {
        EXPECT_EQ(f.height, FormatMask(v, "###0.000", sep));
      }
    }
  }
  // And a spread of ordinary values, many of them halves of the last decimal.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-8e6, 8e6), angle(-90, 90), elevation(-1000, 9999);
  for (int i = 0; i < 20000; ++i) {
    const double plane = std::round(coordinate(random) * 1e4) / 1e4;
    const double packed = std::round(angle(random) * 1e9) / 1e9;
    const double h = std::round(elevation(random) * 1e4) / 1e4;
    const Fields f = Write(packed, plane, h, '.');
    ASSERT_EQ(f.plane, FormatMask(plane, "######0.000", '.')) << plane;
    ASSERT_EQ(f.packed, FormatMask(packed, "#0.00000000", '.')) << packed;
    ASSERT_EQ(f.height, FormatMask(h, "###0.000", '.')) << h;
  }
}

TEST(ResultsLines, ShortValuesKeepTheirColumnsAndTheLastIsPaddedToItsWidth) {
  // Geographic in and out with heights, no zone column: fields at print
  // columns 12, 25, 38, 48, 61, 74; the last value is padded to 8 characters.
  ResultsLayout l;
  l.selection = ConversionSelection{2, kKindGeographic, 1, 0, kKindGeographic, 0, true};
  l.heights = true;
  PointRecord in;
  in.id = "P";
  in.values = {1, 2, 5.5};
  PointResult r;
  r.first = -3.5;
  r.second = 4;
  r.height = 0.25;
  const std::vector<std::string> lines = TextResultsPointLines(l, in, r, ',');
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            " P         1,00000000   2,00000000   5,500     -3,50000000  4,00000000   0,250   ");
  // Without heights the last value is the second output coordinate.
  l.heights = false;
  r.second = -0.5;
  const std::vector<std::string> plain = TextResultsPointLines(l, in, r, '.');
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], " P         1.00000000   2.00000000   -3.50000000  -0.50000000");
  r.second = 0.5;
  EXPECT_EQ(TextResultsPointLines(l, in, r, '.')[0],
            " P         1.00000000   2.00000000   -3.50000000  0.50000000 ");
}

}  // namespace
}  // namespace prisk
