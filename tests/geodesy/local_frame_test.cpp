// The local-frame similarity model against a rigorous computation: the point
// taken to geocentric coordinates, moved by X2 = T + (1 + S)·R·X1 (and/or
// carried to another ellipsoid) exactly, and brought back to latitude,
// longitude and height with GeographicLib::Geocentric.

#include "geodesy/local_frame.hpp"

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace prisk {
namespace {

const double kPi = 4 * std::atan(1.0);
const double kArcSecond = kPi / 180 / 3600;  // radians

Ellipsoid Named(int index) { return *EllipsoidByIndex(index); }

struct Point {
  double latDeg, lonDeg, h;
};

// Points on several continents and both hemispheres, so that every sin/cos of
// latitude and longitude in the rows takes both signs and sizeable values.
// Closer to a pole the parallels curve sharply: an eastward displacement d at
// a distance p from the axis also changes the latitude by d^2 / 2p, a second
// order effect the model leaves out (17 mm for 62 m at 89°).
const Point kPoints[] = {
    {45.0, 12.0, 0},    {37.5, 15.1, 2500}, {46.8, 7.2, 350}, {-33.9, 151.2, 50}, {55.0, -150.0, 0},
    {5.0, 100.0, 1200}, {-60.0, -75.0, 0},  {0.0, 170.0, 10}, {28.0, 45.0, 0},    {-45.0, -100.0, 4000},
};

// Exact displacement, in metres along north, east and up of the departure
// point: (M + h)·dLat, (N + h)·cos(lat)·dLon and dh, with M, N of the model.
struct Displacement {
  double north, east, up;
};

Displacement Exact(const Ellipsoid& departure, const Ellipsoid& arrival, const ParameterVector& x,
                   const Point& p) {
  const GeographicLib::Geocentric from(departure.a, departure.f);
  const GeographicLib::Geocentric to(arrival.a, arrival.f);
  double X, Y, Z;
  from.Forward(p.latDeg, p.lonDeg, p.h, X, Y, Z);
  // X2 = T + (1 + S)·R·X1, R = [[1, Rz, -Ry], [-Rz, 1, Rx], [Ry, -Rx, 1]]
  const double s = 1 + x[kS];
  const double X2 = x[kTx] + s * (X + x[kRz] * Y - x[kRy] * Z);
  const double Y2 = x[kTy] + s * (-x[kRz] * X + Y + x[kRx] * Z);
  const double Z2 = x[kTz] + s * (x[kRy] * X - x[kRx] * Y + Z);
  double lat2, lon2, h2;
  to.Reverse(X2, Y2, Z2, lat2, lon2, h2);
  double dLon = lon2 - p.lonDeg;
  if (dLon > 180) dLon -= 360;
  if (dLon < -180) dLon += 360;
  const double phi = p.latDeg * kPi / 180;
  const Radii r = RadiiOfCurvature(departure, phi);
  return {(r.M + p.h) * (lat2 - p.latDeg) * kPi / 180, (r.N + p.h) * std::cos(phi) * dLon * kPi / 180,
          h2 - p.h};
}

Displacement Model(const Ellipsoid& departure, const Ellipsoid& arrival, const ParameterVector& x,
                   const Point& p) {
  const double phi = p.latDeg * kPi / 180;
  const double lam = p.lonDeg * kPi / 180;
  const LocalFrameRowSet rows = LocalFrameRows(departure, phi, lam, p.h);
  const EllipsoidChange c = EllipsoidChangeTerms(departure, arrival, phi);
  return {Dot(rows.north, x) + c.cN, Dot(rows.east, x) + c.cE, Dot(rows.up, x) + c.cU};
}

double WorstDifference(const Ellipsoid& departure, const Ellipsoid& arrival, const ParameterVector& x) {
  double worst = 0;
  for (const Point& p : kPoints) {
    const Displacement e = Exact(departure, arrival, x, p);
    const Displacement m = Model(departure, arrival, x, p);
    worst = std::max({worst, std::fabs(e.north - m.north), std::fabs(e.east - m.east), std::fabs(e.up - m.up)});
  }
  return worst;
}

TEST(LocalFrameRows, AgreeWithTheRigorousSimilarity) {
  struct Case {
    const char* name;
    ParameterVector x;
  };
  const double as = kArcSecond;
  // Each parameter alone (a wrong sign or coefficient shows up in full), then
  // all together; sizes of a few metres, arc-seconds and ppm.
  const Case cases[] = {
      {"Tx", {4, 0, 0, 0, 0, 0, 0}},
      {"Ty", {0, -3, 0, 0, 0, 0, 0}},
      {"Tz", {0, 0, 5, 0, 0, 0, 0}},
      {"Rx", {0, 0, 0, 2 * as, 0, 0, 0}},
      {"Ry", {0, 0, 0, 0, -2 * as, 0, 0}},
      {"Rz", {0, 0, 0, 0, 0, 2 * as, 0}},
      {"S", {0, 0, 0, 0, 0, 0, 5e-6}},
      {"all seven", {-3.5, 2.2, 4.1, 1.2 * as, -0.8 * as, 1.5 * as, -3e-6}},
  };
  for (int index : {kHayfordIndex, kGrs80Index, kBesselIndex}) {
    const Ellipsoid e = Named(index);
    for (const Case& c : cases) {
      const double worst = WorstDifference(e, e, c.x);
      std::printf("  %-8s %-10s max difference from the rigorous similarity %.4f mm\n", e.name.c_str(), c.name,
                  worst * 1e3);
      EXPECT_LT(worst, 5e-4) << e.name << " " << c.name;
    }
  }
}

TEST(LocalFrameRows, SignsOfRotationAndScaleAtTheEquator) {
  // At lat 0: W = 1, N = a; the north row's Rx, Ry are -(a + h) sin(lon),
  // (a + h) cos(lon) and the up row's S is a + h. A positive Rz moves the
  // point west by (N + h)·cos(lat).
  const Ellipsoid e = Named(kHayfordIndex);
  const double h = 120;
  const double lon = 0.3;
  const LocalFrameRowSet rows = LocalFrameRows(e, 0, lon, h);
  EXPECT_NEAR(rows.north[kRx], -(e.a + h) * std::sin(lon), 1e-6);
  EXPECT_NEAR(rows.north[kRy], (e.a + h) * std::cos(lon), 1e-6);
  EXPECT_NEAR(rows.up[kS], e.a + h, 1e-6);
  EXPECT_NEAR(rows.east[kRz], -(e.a + h), 1e-6);
  EXPECT_EQ(rows.north[kS], 0);
  const Radii r = RadiiOfCurvature(e, 0);
  EXPECT_EQ(r.W, 1);
  EXPECT_EQ(r.N, e.a);
  EXPECT_DOUBLE_EQ(r.M, e.a * (1 - e.e2));
}

TEST(EllipsoidChangeTerms, SameEllipsoidGivesNoChange) {
  for (int index = 0; index < kUserEllipsoidIndex; ++index) {
    const Ellipsoid e = Named(index);
    for (double lat : {-1.2, 0.0, 0.7, 1.5}) {
      const EllipsoidChange c = EllipsoidChangeTerms(e, e, lat);
      EXPECT_EQ(c.cN, 0);
      EXPECT_EQ(c.cE, 0);
      EXPECT_EQ(c.cU, 0);
    }
  }
}

TEST(EllipsoidChangeTerms, AgreeWithTheExactChangeOfEllipsoid) {
  // Molodensky terms are first order in da and df: what is left stays under
  // a·df^2 + |da·df| + da^2/a, millimetres to centimetres between these
  // ellipsoids (a wrong first-order term would be metres off).
  struct Case {
    int departure, arrival;
  };
  const Case cases[] = {
      {kHayfordIndex, kGrs80Index}, {kGrs80Index, kHayfordIndex},    {kBesselIndex, kWgs84Index},
      {kClarkeIndex, kGrs80Index},  {kKrassovskyIndex, kWgs84Index}, {kWgs84Index, kGrs80Index},
  };
  const ParameterVector none{};
  for (const Case& c : cases) {
    const Ellipsoid from = Named(c.departure);
    const Ellipsoid to = Named(c.arrival);
    const double da = to.a - from.a;
    const double df = to.f - from.f;
    // plus a micrometre for the rounding of the geocentric round trip
    const double secondOrder = from.a * df * df + std::fabs(da * df) + da * da / from.a + 1e-6;
    const double worst = WorstDifference(from, to, none);
    std::printf("  %-16s -> %-16s max difference from the exact change %.4f mm (a df^2 + |da df| + da^2/a: %.4f mm)\n",
                from.name.c_str(), to.name.c_str(), worst * 1e3, secondOrder * 1e3);
    EXPECT_LT(worst, secondOrder) << from.name << " -> " << to.name;
  }
}

TEST(ApplyLocalFrameModel, MatchesTheRigorousTransformationOfAPoint) {
  // Similarity and change of ellipsoid together, as the application of a
  // parameter file uses them: differences of latitude, longitude and height.
  const Ellipsoid from = Named(kHayfordIndex);
  const Ellipsoid to = Named(kGrs80Index);
  const ParameterVector x{-104.1, -101.3, -130.8, 0.9 * kArcSecond, -1.1 * kArcSecond, 1.4 * kArcSecond, 2.5e-6};
  double worst = 0;
  for (const Point& p : kPoints) {
    const double phi = p.latDeg * kPi / 180;
    const auto d = ApplyLocalFrameModel(from, to, x, phi, p.lonDeg * kPi / 180, p.h);
    ASSERT_TRUE(d);
    const Displacement e = Exact(from, to, x, p);
    const Radii r = RadiiOfCurvature(from, phi);
    const Displacement m{d->dLatRad * (r.M + p.h), d->dLonRad * (r.N + p.h) * std::cos(phi), d->dh};
    EXPECT_NEAR(m.north, e.north, 0.01) << p.latDeg << " " << p.lonDeg;
    EXPECT_NEAR(m.east, e.east, 0.01) << p.latDeg << " " << p.lonDeg;
    EXPECT_NEAR(m.up, e.up, 0.01) << p.latDeg << " " << p.lonDeg;
    worst = std::max({worst, std::fabs(m.north - e.north), std::fabs(m.east - e.east), std::fabs(m.up - e.up)});
  }
  std::printf("  Hayford -> GRS80 with ~170 m of translation: max difference %.4f mm\n", worst * 1e3);
}

TEST(ApplyLocalFrameModel, PoleIsAnExplicitFailure) {
  const Ellipsoid e = Named(kGrs80Index);
  const ParameterVector x{1, 2, 3, 0, 0, kArcSecond, 1e-6};
  EXPECT_FALSE(ApplyLocalFrameModel(e, e, x, kPi / 2, 0.2, 0));
  EXPECT_FALSE(ApplyLocalFrameModel(e, e, x, -kPi / 2, 0.2, 100));
  EXPECT_FALSE(ApplyLocalFrameModel(e, e, x, 0.5, 0.2, NAN));
  // The rows themselves stay finite at the pole; the east row's Rz vanishes.
  const LocalFrameRowSet rows = LocalFrameRows(e, kPi / 2, 0.2, 0);
  EXPECT_NEAR(rows.east[kRz], 0, 1e-6);
  // A point close to the pole but off the axis is still computed.
  const auto near = ApplyLocalFrameModel(e, e, x, (90 - 1e-4) * kPi / 180, 0.2, 0);
  ASSERT_TRUE(near);
  EXPECT_TRUE(std::isfinite(near->dLonRad));
}

}  // namespace
}  // namespace prisk
