// Transverse Mercator projections: worked values, zone rules, poles, and an
// independent check against GeographicLib's exact transverse Mercator (Lee's
// elliptic-function formulation) over Italy in every zone.

#include "geodesy/projection.hpp"

#include <GeographicLib/Ellipsoid.hpp>
#include <GeographicLib/TransverseMercatorExact.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "geodesy/angles.hpp"

namespace prisk {
namespace {

const double kPi = 4 * std::atan(1.0);
constexpr double kArcSecond = 1.0 / 3600;  // degrees

using RS = ReferenceSystem;
using ZC = ZoneCode;

// --- Worked values ---------------------------------------------------------

TEST(GeographicToPlane, WorkedPointUtm32) {
  const auto p = GeographicToPlane(45, 12, RS::kEtrf89, ZC::kOvestOrUtm32, ZC::kEstOrUtm33);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->north, 4987329.505, 0.0005);
  EXPECT_NEAR(p->east, 736446.026, 0.0005);
  EXPECT_EQ(p->zoneLabel, "32");
  EXPECT_EQ(p->zone, ZC::kOvestOrUtm32);
}

TEST(GeographicToPlane, CentralMeridianGivesFalseEastingExactly) {
  struct Case {
    RS system;
    ZC zone;
    double lonDeg;
    double falseEasting;
    const char* label;
  };
  const Case cases[] = {
      {RS::kEtrf89, ZC::kOvestOrUtm32, 9, 500000, "32"},  {RS::kEd50, ZC::kEstOrUtm33, 15, 500000, "33"},
      {RS::kEtrf2000, ZC::kUtm34, 21, 500000, "34"},     {RS::kEtrf89, ZC::kFusoItalia, 12, 7000000, "Italia"},
      {RS::kEtrf2000, ZC::kFusoItalia, 12, 7000000, "Italia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto on = GeographicToPlane(45, c.lonDeg, c.system, c.zone, ZC::kOvestOrUtm32);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->east, c.falseEasting);
    EXPECT_EQ(on->zoneLabel, c.label);
    const auto west = GeographicToPlane(45, c.lonDeg - 0.001, c.system, c.zone, ZC::kOvestOrUtm32);
    ASSERT_TRUE(west);
    EXPECT_LT(west->east, c.falseEasting);
    EXPECT_GT(west->east, c.falseEasting - 100);
  }
}

TEST(GeographicToPlane, GaussBoagaCentralMeridiansFromTheRomeMeridian) {
  // The Gauss-Boaga meridians are held from the Rome meridian: 9° and 15° E
  // within the micrometres of the packed conversion guard.
  const auto ovest = GeographicToPlane(42, 9, RS::kRoma40, ZC::kOvestOrUtm32, ZC::kOvestOrUtm32);
  const auto est = GeographicToPlane(42, 15, RS::kRoma40, ZC::kEstOrUtm33, ZC::kOvestOrUtm32);
  ASSERT_TRUE(ovest && est);
  EXPECT_NEAR(ovest->east, 1500000, 1e-4);
  EXPECT_NEAR(est->east, 2520000, 1e-4);
  EXPECT_EQ(ovest->zoneLabel, "Ovest");
  EXPECT_EQ(est->zoneLabel, "Est");
  // Same Hayford ellipsoid and k0 as UTM on ED50: same northing on the meridian.
  const auto ed50 = GeographicToPlane(42, 9, RS::kEd50, ZC::kOvestOrUtm32, ZC::kOvestOrUtm32);
  ASSERT_TRUE(ed50);
  EXPECT_NEAR(ovest->north, ed50->north, 1e-6);
}

TEST(GeographicToPlane, FusoItaliaDiffersFromUtmOnlyByScale) {
  // On central meridians N = k0 × meridian arc: Fuso Italia and UTM northings
  // at one latitude are in the ratio 0.9985 : 0.9996.
  for (double lat : {36.0, 41.5, 45.0, 47.25}) {
    const auto italia = GeographicToPlane(lat, 12, RS::kEtrf89, ZC::kFusoItalia, ZC::kOvestOrUtm32);
    const auto utm = GeographicToPlane(lat, 15, RS::kEtrf89, ZC::kEstOrUtm33, ZC::kOvestOrUtm32);
    ASSERT_TRUE(italia && utm);
    EXPECT_NEAR(italia->north / utm->north, 0.9985 / 0.9996, 1e-14) << lat;
  }
}

TEST(MeridianArc, AgreesWithTheExactArcToTheE6Truncation) {
  // The series stops after the e^6 terms: a fraction of a millimetre off the
  // exact arc at Italian latitudes, nothing more.
  for (auto [a, f] : {std::pair{6378388.0, 1 / 297.0}, std::pair{6378137.0, 1 / 298.257222101}}) {
    const GeographicLib::Ellipsoid exact(a, f);
    const double e2 = f * (2 - f);
    EXPECT_EQ(MeridianArc(0, a, e2), 0);
    for (double lat = 30; lat <= 50; lat += 0.5) {
      EXPECT_NEAR(MeridianArc(lat * kPi / 180, a, e2), exact.MeridianDistance(lat), 5e-4) << lat;
    }
  }
}

// --- Zone rules --------------------------------------------------------------

TEST(ZoneOfPoint, BoundariesAreStrictAndSeeTheConversionGuard) {
  struct Case {
    double lonDeg;
    RS system;
    ZC expected;
  };
  const Case cases[] = {
      {11.999, RS::kEtrf89, ZC::kOvestOrUtm32},
      {12.0, RS::kEtrf89, ZC::kOvestOrUtm32},  // the decimal value 12 itself
      // a typed 12.0000 becomes 12.000000000028 and so zone 2
      {SexagesimalToDecimal(12.0), RS::kEtrf89, ZC::kEstOrUtm33},
      {12.5, RS::kEd50, ZC::kEstOrUtm33},
      {18.0, RS::kEtrf2000, ZC::kEstOrUtm33},
      {SexagesimalToDecimal(18.0), RS::kEtrf2000, ZC::kUtm34},
      {19.2, RS::kEd50, ZC::kUtm34},
      {6.6, RS::kEtrf89, ZC::kOvestOrUtm32},
      // ROMA40: longitude from the Rome meridian, boundary at 12° E of Greenwich
      {SexagesimalToDecimal(-1.0), RS::kRoma40, ZC::kOvestOrUtm32},
      {SexagesimalToDecimal(-0.27084), RS::kRoma40, ZC::kOvestOrUtm32},
      {SexagesimalToDecimal(-0.2708), RS::kRoma40, ZC::kEstOrUtm33},
      {0.0, RS::kRoma40, ZC::kEstOrUtm33},
      {6.0, RS::kRoma40, ZC::kEstOrUtm33},  // never a third Gauss-Boaga zone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoneOfPoint(c.lonDeg, c.system), c.expected)
        << "lon " << c.lonDeg << " system " << static_cast<int>(c.system);
  }
}

TEST(GeographicToPlane, AutomaticZoneFollowsThePointZone) {
  struct Case {
    RS output;
    ZC pointZone;
    double lonDeg;  // from Greenwich
    ZC expectedZone;
    const char* expectedLabel;
  };
  const Case cases[] = {
      {RS::kEtrf89, ZC::kOvestOrUtm32, 10.0, ZC::kOvestOrUtm32, "32"},
      {RS::kEtrf89, ZC::kEstOrUtm33, 12.5, ZC::kEstOrUtm33, "33"},
      {RS::kEd50, ZC::kUtm34, 18.5, ZC::kUtm34, "34"},
      {RS::kRoma40, ZC::kOvestOrUtm32, 10.0, ZC::kOvestOrUtm32, "Ovest"},
      {RS::kRoma40, ZC::kEstOrUtm33, 13.0, ZC::kEstOrUtm33, "Est"},
      // a point east of 18° E (UTM 34) to ROMA40 goes to Gauss-Boaga Est
      {RS::kRoma40, ZC::kUtm34, 18.4, ZC::kEstOrUtm33, "Est"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedLabel);
    const auto p = GeographicToPlane(41, c.lonDeg, c.output, ZC::kAutomatic, c.pointZone);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->zone, c.expectedZone);
    EXPECT_EQ(p->zoneLabel, c.expectedLabel);
    const auto fixed = GeographicToPlane(41, c.lonDeg, c.output, c.expectedZone, ZC::kOvestOrUtm32);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(p->north, fixed->north);
    EXPECT_EQ(p->east, fixed->east);
  }
}

TEST(PlaneToGeographic, Roma40AutomaticZoneFromTheEasting) {
  struct Case {
    double east;
    ZC expected;
  };
  const Case cases[] = {
      {2000000.0, ZC::kEstOrUtm33},
      {1999999.999, ZC::kOvestOrUtm32},
      {2520000.0, ZC::kEstOrUtm33},
      {1500000.0, ZC::kOvestOrUtm32},
  };
  for (const Case& c : cases) {
    const auto g = PlaneToGeographic(4650000, c.east, RS::kRoma40, ZC::kAutomatic);
    ASSERT_TRUE(g) << c.east;
    EXPECT_EQ(g->zone, c.expected) << c.east;
  }
}

TEST(PlaneToGeographic, Roma40LongitudeStaysOnTheRomeMeridian) {
  const auto ovest = PlaneToGeographic(4650000, 1500000, RS::kRoma40, ZC::kOvestOrUtm32);
  const auto est = PlaneToGeographic(4650000, 2520000, RS::kRoma40, ZC::kEstOrUtm33);
  ASSERT_TRUE(ovest && est);
  EXPECT_NEAR(ovest->lonDeg, SexagesimalToDecimal(-3.27084), 1e-12);
  EXPECT_NEAR(est->lonDeg, SexagesimalToDecimal(2.32516), 1e-12);
  EXPECT_NEAR(ovest->lonDeg + RomeMeridianDegrees(), 9, 1e-10);
  EXPECT_NEAR(est->lonDeg + RomeMeridianDegrees(), 15, 1e-9);
  // and the UTM/Fuso Italia longitudes are from Greenwich
  const auto utm = PlaneToGeographic(4650000, 500000, RS::kEtrf89, ZC::kUtm34);
  const auto italia = PlaneToGeographic(4650000, 7000000, RS::kEtrf2000, ZC::kFusoItalia);
  ASSERT_TRUE(utm && italia);
  EXPECT_EQ(utm->lonDeg, 21);
  EXPECT_EQ(italia->lonDeg, 12);
}

TEST(Projection, CombinationsWithoutAZoneFail) {
  EXPECT_FALSE(GeographicToPlane(42, 12, RS::kRoma40, ZC::kUtm34, ZC::kOvestOrUtm32));
  EXPECT_FALSE(GeographicToPlane(42, 12, RS::kRoma40, ZC::kFusoItalia, ZC::kOvestOrUtm32));
  EXPECT_FALSE(GeographicToPlane(42, 12, RS::kEtrf89, ZC::kAutomatic, ZC::kAutomatic));
  EXPECT_FALSE(GeographicToPlane(42, 12, RS::kEtrf89, ZC::kAutomatic, ZC::kFusoItalia));
  EXPECT_FALSE(GeographicToPlane(42, 12, static_cast<RS>(4), ZC::kOvestOrUtm32, ZC::kOvestOrUtm32));
  EXPECT_FALSE(GeographicToPlane(42, 12, RS::kEtrf89, static_cast<ZC>(5), ZC::kOvestOrUtm32));
  EXPECT_FALSE(PlaneToGeographic(4650000, 500000, RS::kEtrf89, ZC::kAutomatic));
  EXPECT_FALSE(PlaneToGeographic(4650000, 2500000, RS::kRoma40, ZC::kUtm34));
  EXPECT_FALSE(PlaneToGeographic(4650000, 7000000, RS::kRoma40, ZC::kFusoItalia));
  EXPECT_FALSE(PlaneToGeographic(4650000, 500000, static_cast<RS>(-1), ZC::kOvestOrUtm32));
  EXPECT_EQ(ProjectionEllipsoidOf(static_cast<RS>(4)).a, 0);
}

// --- Poles and bad input -----------------------------------------------------

TEST(Projection, PoleIsAnExplicitFailureOfTheInverse) {
  // A northing at the quarter meridian puts the footpoint on the pole, where
  // the longitude series would divide by cos 90°; past it there is no point.
  const ProjectionEllipsoid grs80 = ProjectionEllipsoidOf(RS::kEtrf89);
  const double a = 0.9996 * grs80.a;
  const double e2 = grs80.f * (2 - grs80.f);
  const double quarter = MeridianArc(kPi / 2, a, e2);
  for (double north : {quarter, quarter + 1, 2 * quarter, -quarter}) {
    EXPECT_FALSE(TransverseMercatorInverse(north, 0, RS::kEtrf89, ZC::kOvestOrUtm32)) << north;
    EXPECT_FALSE(PlaneToGeographic(north, 500100, RS::kEtrf89, ZC::kOvestOrUtm32)) << north;
  }
  EXPECT_TRUE(PlaneToGeographic(quarter - 50000, 500100, RS::kEtrf89, ZC::kOvestOrUtm32));
  EXPECT_FALSE(TransverseMercatorInverse(NAN, 0, RS::kEtrf89, ZC::kOvestOrUtm32));
  EXPECT_FALSE(TransverseMercatorInverse(4e6, INFINITY, RS::kEtrf89, ZC::kOvestOrUtm32));
}

TEST(Projection, ForwardAtThePoleProjectsOntoTheCentralMeridian) {
  const ProjectionEllipsoid hayford = ProjectionEllipsoidOf(RS::kEd50);
  const double quarter = MeridianArc(kPi / 2, 0.9996 * hayford.a, hayford.f * (2 - hayford.f));
  for (double dlon : {0.0, 0.05, -0.1}) {
    const auto p = TransverseMercatorForward(kPi / 2, dlon, RS::kEd50, ZC::kOvestOrUtm32);
    ASSERT_TRUE(p) << dlon;
    EXPECT_NEAR(p->north, quarter, 1e-6) << dlon;
    EXPECT_NEAR(p->east, 0, 1e-6) << dlon;
    ASSERT_TRUE(std::isfinite(p->north) && std::isfinite(p->east));
  }
  EXPECT_FALSE(TransverseMercatorForward(kPi / 2 + 1e-9, 0, RS::kEd50, ZC::kOvestOrUtm32));
  EXPECT_FALSE(TransverseMercatorForward(NAN, 0, RS::kEd50, ZC::kOvestOrUtm32));
  EXPECT_FALSE(TransverseMercatorForward(0.7, NAN, RS::kEd50, ZC::kOvestOrUtm32));
  EXPECT_FALSE(GeographicToPlane(90.5, 12, RS::kEtrf89, ZC::kFusoItalia, ZC::kOvestOrUtm32));
}

// --- Independent check against the exact transverse Mercator ------------------

struct ZoneFamily {
  const char* name;
  RS system;
  ZC zone;
  double meridianDeg;  // from Greenwich
  double falseEasting;
};

// Every zone of every family, on the ellipsoid and with the k0 it uses.
const ZoneFamily kFamilies[] = {
    {"Gauss-Boaga Ovest", RS::kRoma40, ZC::kOvestOrUtm32, 9, 1500000},
    {"Gauss-Boaga Est", RS::kRoma40, ZC::kEstOrUtm33, 15, 2520000},
    {"UTM 32 Hayford", RS::kEd50, ZC::kOvestOrUtm32, 9, 500000},
    {"UTM 33 Hayford", RS::kEd50, ZC::kEstOrUtm33, 15, 500000},
    {"UTM 34 Hayford", RS::kEd50, ZC::kUtm34, 21, 500000},
    {"UTM 32 GRS80", RS::kEtrf89, ZC::kOvestOrUtm32, 9, 500000},
    {"UTM 33 GRS80", RS::kEtrf2000, ZC::kEstOrUtm33, 15, 500000},
    {"UTM 34 GRS80", RS::kEtrf89, ZC::kUtm34, 21, 500000},
    {"Fuso Italia GRS80", RS::kEtrf2000, ZC::kFusoItalia, 12, 7000000},
};

struct Worst {
  double value = 0;
  double lat = 0;
  double dlon = 0;
  void Take(double v, double la, double dl) {
    if (std::fabs(v) > std::fabs(value)) value = v, lat = la, dlon = dl;
  }
};

class ExactTransverseMercator : public ::testing::TestWithParam<ZoneFamily> {};

// Latitudes 34°..49°, longitude differences up to ±8° from the zone's
// meridian: the forward series (truncated meridian arc included) stay within
// 0.5 mm of the exact projection in northing and 0.01 mm in easting. The
// inverse gets the footpoint latitude from its own truncated series (about
// 0.12 mm along the meridian); the grid convergence, up to sin(8°)·sin(49°),
// turns part of it into easting, hence 0.02 mm there.
TEST_P(ExactTransverseMercator, ForwardAndInverseOverItaly) {
  const ZoneFamily& z = GetParam();
  const ProjectionEllipsoid e = ProjectionEllipsoidOf(z.system);
  const double k0 = ScaleFactorOf(z.zone);
  const GeographicLib::TransverseMercatorExact exact(e.a, e.f, k0);

  Worst dE, dN, invE, invN;
  for (double lat = 34; lat <= 49.0001; lat += 0.25) {
    for (double dlon = -8; dlon <= 8.0001; dlon += 0.25) {
      double x, y;
      exact.Forward(0, lat, dlon, x, y);

      const double lonDeg = z.meridianDeg + dlon;
      const auto p = GeographicToPlane(lat, lonDeg, z.system, z.zone, ZC::kOvestOrUtm32);
      ASSERT_TRUE(p);
      dE.Take(p->east - z.falseEasting - x, lat, dlon);
      dN.Take(p->north - y, lat, dlon);

      // Inverse of the exact plane position, difference turned into metres.
      const auto g = PlaneToGeographic(y, x + z.falseEasting, z.system, z.zone);
      ASSERT_TRUE(g);
      const double gLon = z.system == RS::kRoma40 ? g->lonDeg + RomeMeridianDegrees() : g->lonDeg;
      const GeographicLib::Ellipsoid ell(e.a, e.f);
      invN.Take((g->latDeg - lat) * kPi / 180 * ell.MeridionalCurvatureRadius(lat), lat, dlon);
      invE.Take((gLon - lonDeg) * kPi / 180 * ell.CircleRadius(lat), lat, dlon);
    }
  }
  std::printf("  %-18s max |dE| %.6f mm (%.2f, %+.2f)  |dN| %.4f mm (%.2f, %+.2f)  "
              "inverse |dE| %.6f mm  |dN| %.4f mm\n",
              z.name, std::fabs(dE.value) * 1e3, dE.lat, dE.dlon, std::fabs(dN.value) * 1e3, dN.lat, dN.dlon,
              std::fabs(invE.value) * 1e3, std::fabs(invN.value) * 1e3);
  EXPECT_LE(std::fabs(dE.value), 1e-5) << "at " << dE.lat << ", " << dE.dlon;
  EXPECT_LE(std::fabs(dN.value), 5e-4) << "at " << dN.lat << ", " << dN.dlon;
  EXPECT_LE(std::fabs(invE.value), 2e-5) << "at " << invE.lat << ", " << invE.dlon;
  EXPECT_LE(std::fabs(invN.value), 5e-4) << "at " << invN.lat << ", " << invN.dlon;
}

// Inverse of forward returns the input to 0.00001" for |l| <= 8°.
TEST_P(ExactTransverseMercator, RoundTripWithinATenMillionthOfASecond) {
  const ZoneFamily& z = GetParam();
  double worstLat = 0, worstLon = 0;
  for (double lat = 34; lat <= 49.0001; lat += 0.25) {
    for (double dlon = -8; dlon <= 8.0001; dlon += 0.25) {
      const double lonDeg = z.meridianDeg + dlon;
      const auto p = GeographicToPlane(lat, lonDeg, z.system, z.zone, ZC::kOvestOrUtm32);
      ASSERT_TRUE(p);
      const auto g = PlaneToGeographic(p->north, p->east, z.system, z.zone);
      ASSERT_TRUE(g);
      EXPECT_EQ(g->zone, z.zone);
      const double gLon = z.system == RS::kRoma40 ? g->lonDeg + RomeMeridianDegrees() : g->lonDeg;
      worstLat = std::max(worstLat, std::fabs(g->latDeg - lat) / kArcSecond);
      worstLon = std::max(worstLon, std::fabs(gLon - lonDeg) / kArcSecond);
    }
  }
  std::printf("  %-18s round trip max |dlat| %.3g\"  |dlon| %.3g\"\n", z.name, worstLat, worstLon);
  EXPECT_LE(worstLat, 1e-5);
  EXPECT_LE(worstLon, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(AllZones, ExactTransverseMercator, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<ZoneFamily>& zoneInfo) {
                           std::string name = zoneInfo.param.name;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

}  // namespace
}  // namespace prisk
