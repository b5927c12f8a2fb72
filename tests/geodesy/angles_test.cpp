// Packed sexagesimal angles gg.ppssdddd against hand-computed values.

#include "geodesy/angles.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace prisk {
namespace {

// Decimal degrees of g° m' s".
double Dms(double g, double m, double s) { return g + m / 60 + s / 3600; }

struct Case {
  double in;
  double expected;
  double tolerance;
};

TEST(SexagesimalToDecimal, SplitsDegreesMinutesSeconds) {
  const Case cases[] = {
      {44.30, 44.5, 1e-9},                      // held as 44.2999...: still 30 minutes
      {-12.3, -12.5, 1e-9},                     // the sign belongs to the whole angle
      {44.3012345, Dms(44, 30, 12.345), 1e-9},
      // The 1e-11 guard leaves a trace of about 3e-11 degrees (1e-7 seconds).
      {0.0012345, 12.345 / 3600, 5e-11},        // grid corrections in seconds / 10000
      {-0.0000005, -0.005 / 3600, 5e-11},
      {44.75, Dms(44, 75, 0), 1e-9},            // 75 minutes taken as they stand
      {179.595999, Dms(179, 59, 59.99), 1e-9},
  };
  for (const Case& c : cases) EXPECT_NEAR(SexagesimalToDecimal(c.in), c.expected, c.tolerance) << c.in;
}

TEST(SexagesimalToDecimal, ZeroIsExactlyZero) {
  EXPECT_EQ(SexagesimalToDecimal(0.0), 0.0);
  EXPECT_EQ(DecimalToSexagesimal(0.0), 0.0);
  EXPECT_EQ(DecimalToDegreesMinutes(0.0), 0.0);
}

TEST(DecimalToSexagesimal, PacksAndCarriesSeconds) {
  const Case cases[] = {
      {44.5, 44.30, 1e-12},
      {-0.5, -0.30, 1e-12},
      {Dms(44, 30, 12.345), 44.3012345, 1e-10},
      // 59.99995" or more carries into the minutes, and 60' into the degrees,
      // so that four decimals of a second never print 60.0000.
      {Dms(44, 59, 59.99996), 45.0, 1e-12},
      {Dms(12, 30, 59.99996), 12.31, 1e-12},
      {-Dms(44, 59, 59.99996), -45.0, 1e-12},
      {Dms(44, 59, 59.99994), 44.595999994, 1e-10},
  };
  for (const Case& c : cases) EXPECT_NEAR(DecimalToSexagesimal(c.in), c.expected, c.tolerance) << c.in;
}

TEST(DecimalToDegreesMinutes, RoundsToWholeMinutes) {
  const Case cases[] = {
      {Dms(12, 30, 30), 12.30, 1e-12},    // exactly 30 seconds rounds down
      {Dms(12, 30, 30.1), 12.31, 1e-12},
      {Dms(12, 59, 45), 13.00, 1e-12},    // 60 minutes carry into the degrees
      {Dms(12, 30, 29), 12.30, 1e-12},
      {-Dms(12, 30, 30.1), -12.31, 1e-12},
  };
  for (const Case& c : cases) EXPECT_NEAR(DecimalToDegreesMinutes(c.in), c.expected, c.tolerance) << c.in;
}

TEST(PackedAngles, RoundTripOfWellFormedValues) {
  // Degrees, minutes and seconds with four decimals over the whole range,
  // both signs: packing the unpacked value gives the input back.
  for (int g = 0; g <= 180; g += 7) {
    for (int m = 0; m < 60; m += 7) {
      for (double s : {0.0, 0.0001, 12.3456, 30.0, 45.5, 59.9999}) {
        const double packed = g + m / 100.0 + s / 10000.0;
        for (double sign : {1.0, -1.0}) {
          const double back = DecimalToSexagesimal(SexagesimalToDecimal(sign * packed));
          EXPECT_NEAR(back, sign * packed, 1e-9) << g << " " << m << " " << s;
        }
      }
    }
  }
}

}  // namespace
}  // namespace prisk
