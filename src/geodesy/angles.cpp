/*
 * Converts between decimal degrees and packed gg.ppssdddd angles by taking the absolute value,
 * splitting it into whole degrees, minutes and seconds with floor, and putting the sign back at
 * the end.
 */
#include "geodesy/angles.hpp"

#include <cmath>

namespace prisk {
namespace {

double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace

double SexagesimalToDecimal(double v) {
  const double x = std::fabs(v) + 1e-11;
  const double g = std::floor(x);
  const double m = (std::floor(x * 100) - std::floor(x) * 100) / 60;
  // f holds ss.dddd/100 (0.12345 for 44.3012345), so f/36 is seconds/3600 in degrees, here
  // 0.00342917.
  const double f = x * 100 - std::floor(x * 100);
  const double s = f / 36;
  return Sign(v) * ((m + g) + s);
}

double DecimalToSexagesimal(double d) {
  const double x = std::fabs(d);
  double g = std::floor(x);
  double m = std::floor((x - std::floor(x)) * 60);
  double s = ((x - std::floor(x)) * 60 - m) * 60;
  if (s >= 59.99995) {
    m += 1;
    s = 0;
  }
  if (m == 60) {
    m = 0;
    g += 1;
  }
  return Sign(d) * ((m / 100 + g) + s / 10000);
}

double DecimalToDegreesMinutes(double d) {
  const double x = std::fabs(d);
  double g = std::floor(x);
  double m = std::floor((x - std::floor(x)) * 60);
  const double s = ((x - std::floor(x)) * 60 - m) * 60;
  // 30 seconds or less leaves m unchanged, so 12.5 degrees packs as 12.30.
  if (s > 30) m += 1;
  if (m == 60) {
    m = 0;
    g += 1;
  }
  return Sign(d) * (m / 100 + g);
}

}  // namespace prisk
