// The ellipsoid table, the user-defined ellipsoid, name resolution and the
// radii of curvature.

#include "geodesy/ellipsoid.hpp"

#include <GeographicLib/Ellipsoid.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace prisk {
namespace {

const double kPi = 4 * std::atan(1.0);

TEST(EllipsoidTable, StoredEccentricitiesAreUsedAsStored) {
  // WGS84 and GRS80 share a but keep their own stored e2; Clarke's stored e2
  // is not 2f - f^2 and is the one the radii use.
  const Ellipsoid wgs84 = *EllipsoidByIndex(kWgs84Index);
  const Ellipsoid grs80 = *EllipsoidByIndex(kGrs80Index);
  EXPECT_EQ(wgs84.a, grs80.a);
  EXPECT_EQ(wgs84.e2, 0.00669437999);
  EXPECT_EQ(grs80.e2, 0.006694380023);

  const Ellipsoid clarke = *EllipsoidByIndex(kClarkeIndex);
  EXPECT_EQ(clarke.e2, 0.006803483416);
  EXPECT_NEAR(clarke.e2 - (2 * clarke.f - clarke.f * clarke.f), -4e-9, 1e-9);
  const Radii r = RadiiOfCurvature(clarke, 0.8);
  const double s = std::sin(0.8);
  EXPECT_EQ(r.N, clarke.a / std::sqrt(1 - 0.006803483416 * s * s));

  for (int i = 0; i < kUserEllipsoidIndex; ++i) {
    const Ellipsoid e = *EllipsoidByIndex(i);
    EXPECT_EQ(e.name, EllipsoidTable()[i].storedName);
    EXPECT_EQ(e.f, 1 / e.invF) << e.name;
  }
}

TEST(EllipsoidTable, CaptionsOfTheTwoListsDifferInTheirBlanks) {
  const auto& t = EllipsoidTable();
  EXPECT_EQ(t[kBesselIndex].departureCaption, "Bessel_1841");
  EXPECT_EQ(t[kBesselIndex].arrivalCaption, "Bessel _1841");
  EXPECT_EQ(t[kClarkeIndex].departureCaption, "Clarke_1880  (Fr)");
  EXPECT_EQ(t[kClarkeIndex].arrivalCaption, "Clarke_1880 (Fr)");
  EXPECT_EQ(t[kGrs80Index].departureCaption, "GRS80 *");
  EXPECT_EQ(t[kUserEllipsoidIndex].storedName, "Definito_dall'utente");
  EXPECT_EQ(t[kUserEllipsoidIndex].arrivalCaption, "Definito dall'utente");
}

TEST(EllipsoidByIndex, OnlyTheNamedEntries) {
  EXPECT_FALSE(EllipsoidByIndex(-1));
  EXPECT_FALSE(EllipsoidByIndex(kUserEllipsoidIndex));
  EXPECT_FALSE(EllipsoidByIndex(7));
  EXPECT_TRUE(EllipsoidByIndex(0));
  EXPECT_TRUE(EllipsoidByIndex(5));
}

TEST(UserEllipsoid, DerivesItsEccentricityFromTheFlattening) {
  const Ellipsoid user = UserEllipsoid(6378137, 298.257222101);
  const Ellipsoid grs80 = *EllipsoidByIndex(kGrs80Index);
  EXPECT_EQ(user.name, "Definito_dall'utente");
  EXPECT_NEAR(user.e2, 0.0066943800229, 1e-13);
  EXPECT_NE(user.e2, grs80.e2);
  for (double lat : {0.0, 0.7, 1.3}) {
    const Radii u = RadiiOfCurvature(user, lat);
    const Radii g = RadiiOfCurvature(grs80, lat);
    EXPECT_NEAR(u.N, g.N, 1e-5);
    EXPECT_NEAR(u.M, g.M, 1e-5);
  }
  // Rebuilt from a file that holds a and f: the same ellipsoid.
  const Ellipsoid back = UserEllipsoidFromFlattening(user.a, user.f);
  EXPECT_NEAR(back.e2, user.e2, 1e-15);
  EXPECT_NEAR(back.invF, user.invF, 1e-9);
  // An a of 0 passes validation; it must not turn e2 into 0/0.
  EXPECT_TRUE(std::isfinite(UserEllipsoidFromFlattening(0, 1 / 300.0).e2));
}

TEST(EllipsoidByName, ExactMatchOnTheFirstWord) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"Clarke_1880", kClarkeIndex},
      {"Clarke_1880 (Fr)", kClarkeIndex},
      {"Krassovsky_1940", kKrassovskyIndex},
      {"GRS80", kGrs80Index},
      {"grs80", std::nullopt},
      {"Bessel_1841", kBesselIndex},
      {"Hayford", kHayfordIndex},
      {"WGS84", kWgs84Index},
      {"WGS84 6378137", kWgs84Index},
      {"Definito_dall'utente", kUserEllipsoidIndex},
      {"Definito dall'utente", std::nullopt},
      {"Clarke", std::nullopt},
      {"GRS80*", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EllipsoidByName(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(RadiiOfCurvature, AgreeWithGeographicLib) {
  // GRS80: the stored e2 and the one of f agree to 1e-12, far below the
  // micrometre at which the radii are compared.
  const Ellipsoid grs80 = *EllipsoidByIndex(kGrs80Index);
  const GeographicLib::Ellipsoid ref(grs80.a, grs80.f);
  for (double latDeg : {-80.0, -30.0, 0.0, 36.5, 45.0, 47.1, 89.0}) {
    const Radii r = RadiiOfCurvature(grs80, latDeg * kPi / 180);
    EXPECT_NEAR(r.N, ref.TransverseCurvatureRadius(latDeg), 1e-5) << latDeg;
    EXPECT_NEAR(r.M, ref.MeridionalCurvatureRadius(latDeg), 1e-5) << latDeg;
    EXPECT_NEAR(r.W * r.N, grs80.a, 1e-6) << latDeg;
  }
}

}  // namespace
}  // namespace prisk
