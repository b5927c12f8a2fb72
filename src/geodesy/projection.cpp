#include "geodesy/projection.hpp"

#include <cmath>

#include "geodesy/angles.hpp"
#include "geodesy/ellipsoid.hpp"

namespace prisk {
namespace {

const double kPi = 4 * std::atan(1.0);

// Packed offsets of the Gauss-Boaga central meridians and of the Ovest/Est
// boundary (12° E of Greenwich), counted from the Rome meridian.
constexpr double kOvestMeridianPacked = -3.27084;
constexpr double kEstMeridianPacked = 2.32516;
constexpr double kGaussBoagaBoundaryPacked = -0.27084;

// A footpoint whose parallel radius is under a millimetre is taken as a pole.
constexpr double kMinimumParallelRadius = 1e-3;  // metres

// Ellipsoid of a system, scaled by the zone's k0, and the eccentricities the
// series need. Because a' = k0 a and b' = a' - a' f, every length the series
// produce is already multiplied by k0.
struct ScaledEllipsoid {
  double a;    // a', metres
  double e2;   // first eccentricity squared
  double ep2;  // second eccentricity squared e'^2 = e2 / (1 - e2)
};

std::optional<ScaledEllipsoid> ComputeScaledEllipsoid(ReferenceSystem system, ZoneCode zone) {
  const ProjectionEllipsoid pe = ProjectionEllipsoidOf(system);
  if (!(pe.a > 0)) return std::nullopt;
  const double a = ScaleFactorOf(zone) * pe.a;
  const double b = a - a * pe.f;
  const double e2 = (a * a - b * b) / (a * a);
  return ScaledEllipsoid{a, e2, e2 / (1 - e2)};
}

// What the inverse series need beyond the ellipsoid, fixed for an ellipsoid
// and scale: twice the quarter meridian (for the rectifying latitude mu) and
// the coefficients of sin 2mu, 4mu, 6mu, 8mu in the footpoint latitude.
struct FootpointSeries {
  double twoQuarterMeridian;
  double f2, f4, f6, f8;
};

FootpointSeries FootpointSeriesOf(const ScaledEllipsoid& ell) {
  const double e2 = ell.e2;
  const double e4 = e2 * e2;
  const double quarterMeridian = ell.a * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e4 * e2 / 256) * kPi / 2;
  const double r = std::sqrt(1 - e2);
  const double e1 = (1 - r) / (1 + r);
  const double e1p2 = e1 * e1, e1p3 = e1p2 * e1, e1p4 = e1p3 * e1;
  return {2 * quarterMeridian, 3 * e1 / 2 - 27 * e1p3 / 32, 21 * e1p2 / 16 - 55 * e1p4 / 32, 151 * e1p3 / 96,
          1097 * e1p4 / 512};
}

// The scaled ellipsoids depend only on the ellipsoid (Hayford or GRS80) and
// the scale factor (Fuso Italia or not): computed once, not per point.
struct ProjectionConstants {
  ScaledEllipsoid ell;
  FootpointSeries foot;
};

inline const ProjectionConstants* ConstantsOf(ReferenceSystem system, ZoneCode zone) {
  struct Table {
    std::optional<ProjectionConstants> entries[4][2];  // [system][Fuso Italia?]
  };
  static const Table table = [] {
    Table t;
    constexpr ReferenceSystem systems[] = {ReferenceSystem::kRoma40, ReferenceSystem::kEd50,
                                           ReferenceSystem::kEtrf89, ReferenceSystem::kEtrf2000};
    for (int i = 0; i < 4; ++i) {
      for (int italia = 0; italia < 2; ++italia) {
        const auto ell = ComputeScaledEllipsoid(
            systems[i], italia != 0 ? ZoneCode::kFusoItalia : ZoneCode::kOvestOrUtm32);
        if (ell) t.entries[i][italia] = ProjectionConstants{*ell, FootpointSeriesOf(*ell)};
      }
    }
    return t;
  }();
  // The systems are numbered 0..3 in the order of the table.
  const int i = static_cast<int>(system);
  if (i < 0 || i > 3) return nullptr;
  const auto& entry = table.entries[i][zone == ZoneCode::kFusoItalia ? 1 : 0];
  return entry ? &*entry : nullptr;
}

std::optional<ScaledEllipsoid> ScaledEllipsoidOf(ReferenceSystem system, ZoneCode zone) {
  const ProjectionConstants* k = ConstantsOf(system, zone);
  if (k == nullptr) return std::nullopt;
  return k->ell;
}

// Powers of t = tan(lat) and of eta^2 = e'^2 cos^2(lat) used by the series.
struct SeriesPowers {
  double t2, t4, t6, t8, t10;
  double eta2, eta4, eta6, eta8, eta10;
};

SeriesPowers PowersOf(double t, double eta2) {
  SeriesPowers p;
  p.t2 = t * t;
  p.t4 = p.t2 * p.t2;
  p.t6 = p.t4 * p.t2;
  p.t8 = p.t6 * p.t2;
  p.t10 = p.t8 * p.t2;
  p.eta2 = eta2;
  p.eta4 = eta2 * eta2;
  p.eta6 = p.eta4 * eta2;
  p.eta8 = p.eta6 * eta2;
  p.eta10 = p.eta8 * eta2;
  return p;
}

// Fixed zone of a position: central meridian (degrees from Greenwich, except
// Gauss-Boaga: from the Rome meridian), false easting and label.
struct ZoneGeometry {
  ZoneCode code = ZoneCode::kAutomatic;  // 1..4 once chosen
  bool fromRome = false;                 // Gauss-Boaga: meridian counted from the Rome meridian
  double meridianDeg = 0;
  double falseEasting = 0;  // metres
  std::string_view label;
};

ZoneGeometry UtmZone(ZoneCode zone) {
  switch (zone) {
    case ZoneCode::kOvestOrUtm32:
      return {zone, false, 9, 500000, "32"};
    case ZoneCode::kEstOrUtm33:
      return {zone, false, 15, 500000, "33"};
    case ZoneCode::kUtm34:
      return {zone, false, 21, 500000, "34"};
    default:
      return {ZoneCode::kFusoItalia, false, 12, 7000000, "Italia"};
  }
}

ZoneGeometry GaussBoagaZone(ZoneCode zone) {
  if (zone == ZoneCode::kOvestOrUtm32) {
    return {zone, true, SexagesimalToDecimal(kOvestMeridianPacked), 1500000, "Ovest"};
  }
  return {ZoneCode::kEstOrUtm33, true, SexagesimalToDecimal(kEstMeridianPacked), 2520000, "Est"};
}

bool IsZone(ZoneCode zone, int low, int high) {
  const int z = static_cast<int>(zone);
  return z >= low && z <= high;
}

}  // namespace

double RomeMeridianDegrees() {
  static const double rome = SexagesimalToDecimal(kRomeMeridianPacked);
  return rome;
}

ProjectionEllipsoid ProjectionEllipsoidOf(ReferenceSystem system) {
  switch (system) {
    case ReferenceSystem::kRoma40:
    case ReferenceSystem::kEd50: {
      const EllipsoidTableEntry& e = EllipsoidTable()[kHayfordIndex];
      return {e.a, 1 / e.invF};
    }
    case ReferenceSystem::kEtrf89:
    case ReferenceSystem::kEtrf2000: {
      const EllipsoidTableEntry& e = EllipsoidTable()[kGrs80Index];
      return {e.a, 1 / e.invF};
    }
  }
  return {0, 0};
}

double ScaleFactorOf(ZoneCode zone) { return zone == ZoneCode::kFusoItalia ? 0.9985 : 0.9996; }

// Meridian arc as a series in e^2 up to e^6 (the sin 2, 4, 6 phi terms).
double MeridianArc(double latRad, double aScaled, double e2) {
  const double e4 = e2 * e2;
  const double e6 = e4 * e2;
  const double m0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
  const double m2 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
  const double m4 = 15 * e4 / 256 + 45 * e6 / 1024;
  const double m6 = 35 * e6 / 3072;
  return aScaled *
         (m0 * latRad - m2 * std::sin(2 * latRad) + m4 * std::sin(4 * latRad) - m6 * std::sin(6 * latRad));
}

// Gauss-Krüger forward series: northing in even powers of l up to l^12,
// easting in odd powers up to l^11. Each coefficient is a prefactor times a
// polynomial in t^2 and eta^2.
std::optional<TransverseMercatorPlane> TransverseMercatorForward(double latRad, double dlonRad,
                                                                 ReferenceSystem system, ZoneCode zone) {
  if (!(std::fabs(latRad) <= kPi / 2) || !std::isfinite(dlonRad)) return std::nullopt;
  const std::optional<ScaledEllipsoid> ell = ScaledEllipsoidOf(system, zone);
  if (!ell) return std::nullopt;

  const double s = std::sin(latRad);
  const double c = std::cos(latRad);
  const double n = ell->a / std::sqrt(1 - ell->e2 * s * s);
  const double t = std::tan(latRad);
  const SeriesPowers p = PowersOf(t, ell->ep2 * c * c);
  const double t2 = p.t2, t4 = p.t4, t6 = p.t6, t8 = p.t8, t10 = p.t10;
  const double eta2 = p.eta2, eta4 = p.eta4, eta6 = p.eta6, eta8 = p.eta8, eta10 = p.eta10;

  const double pA4 = 5.0 - t2 + 9.0 * eta2 + 4.0 * eta4;
  const double pA6 = 61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2 + 445.0 * eta4 -
                     680.0 * t2 * eta4 + 324.0 * eta6 - 600.0 * t2 * eta6 + 88.0 * eta8 - 192.0 * t2 * eta8;
  const double pA8 = 1385.0 - 3111.0 * t2 + 543.0 * t4 - t6 + 10899.0 * eta2 - 32802.0 * t2 * eta2 +
                     9219.0 * t4 * eta2 + 34419.0 * eta4 - 129087.0 * t2 * eta4 + 49644.0 * t4 * eta4 +
                     56385.0 * eta6 - 252084.0 * t2 * eta6 + 121800.0 * t4 * eta6 + 53740.0 * eta8 -
                     310408.0 * t2 * eta8 + 200256.0 * t4 * eta8;
  const double pA10 = 50521.0 - 206276.0 * t2 + 101166.0 * t4 - 4916.0 * t6 + t8 + 612540.0 * eta2 -
                      3277980.0 * t2 * eta2 + 2402100.0 * t4 * eta2 - 239220.0 * t6 * eta2 +
                      3043190.0 * eta4 - 19954380.0 * t2 * eta4 + 19210830.0 * t4 * eta4 -
                      2879440.0 * t6 * eta4;
  const double pA12 = 2702765.0 - 17460701.0 * t2 + 16535834.0 * t4 - 2996242.0 * t6 + 221257.0 * t8 - t10;
  const double pB3 = 1.0 - t2 + eta2;
  const double pB5 = 5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2 + 13.0 * eta4 - 64.0 * t2 * eta4 +
                     4.0 * eta6 - 24.0 * t2 * eta6;
  const double pB7 = 61.0 - 479.0 * t2 + 179.0 * t4 - t6 + 331.0 * eta2 - 3298.0 * t2 * eta2 +
                     1771.0 * t4 * eta2 + 715.0 * eta4 - 8655.0 * t2 * eta4 + 6080.0 * t4 * eta4 +
                     769.0 * eta6 - 10964.0 * t2 * eta6 + 9480.0 * t4 * eta6 + 412.0 * eta8 -
                     6760.0 * t2 * eta8 + 6912.0 * t4 * eta8 + 88.0 * eta10 - 1632.0 * t2 * eta10 +
                     1920.0 * t4 * eta10;
  const double pB9 = 1385.0 - 19028.0 * t2 + 18270.0 * t4 - 1636.0 * t6 + t8 + 12284.0 * eta2 -
                     214140.0 * t2 * eta2 + 290868.0 * t4 * eta2 - 47188.0 * t6 * eta2 + 45318.0 * eta4 -
                     951468.0 * t2 * eta4 + 1652910.0 * t4 * eta4 - 384384.0 * t6 * eta4 + 90804.0 * eta6 -
                     2220708.0 * t2 * eta6 + 4662840.0 * t4 * eta6 - 1394064.0 * t6 * eta6;
  const double pB11 = 50521.0 - 1073517.0 * t2 + 1949762.0 * t4 - 481250.0 * t6 + 73749.0 * t8 - t10 +
                      663061.0 * eta2 - 17594876.0 * t2 * eta2 + 43255806.0 * t4 * eta2 -
                      23673524.0 * t6 * eta2 + 1264933.0 * t8 * eta2;

  const double c2 = c * c;
  const double nc = n * c;
  const double nc3 = nc * c2, nc5 = nc3 * c2, nc7 = nc5 * c2, nc9 = nc7 * c2, nc11 = nc9 * c2;

  const double a2 = nc * s / 2;
  const double a4 = nc3 * s / 24 * pA4;
  const double a6 = nc5 * s / 720 * pA6;
  const double a8 = nc7 * s / 40320 * pA8;
  const double a10 = nc9 * s / 3628800 * pA10;
  const double a12 = nc11 * s / 479001600 * pA12;
  const double b1 = nc;
  const double b3 = nc3 / 6 * pB3;
  const double b5 = nc5 / 120 * pB5;
  const double b7 = nc7 / 5040 * pB7;
  const double b9 = nc9 / 362880 * pB9;
  const double b11 = nc11 / 39916800 * pB11;

  const double l2 = dlonRad * dlonRad;
  TransverseMercatorPlane out;
  out.north = MeridianArc(latRad, ell->a, ell->e2) +
              l2 * (a2 + l2 * (a4 + l2 * (a6 + l2 * (a8 + l2 * (a10 + l2 * a12)))));
  out.east = dlonRad * (b1 + l2 * (b3 + l2 * (b5 + l2 * (b7 + l2 * (b9 + l2 * b11)))));
  return out;
}

// Inverse: footpoint latitude from the rectifying latitude (closed series in
// e1, no iteration), then series in u = east / N1.
std::optional<TransverseMercatorGeographic> TransverseMercatorInverse(double north, double east,
                                                                      ReferenceSystem system, ZoneCode zone) {
  if (!std::isfinite(north) || !std::isfinite(east)) return std::nullopt;
  const ProjectionConstants* k = ConstantsOf(system, zone);
  if (k == nullptr) return std::nullopt;
  const ScaledEllipsoid* ell = &k->ell;
  const FootpointSeries& foot = k->foot;

  const double e2 = ell->e2;
  const double mu = kPi * north / foot.twoQuarterMeridian;
  // sin 4mu, 6mu, 8mu from sin and cos of 2mu by the angle-sum formulas: one
  // sincos instead of four sines.
  const double sin2 = std::sin(2 * mu), cos2 = std::cos(2 * mu);
  const double sin4 = 2 * sin2 * cos2, cos4 = (cos2 - sin2) * (cos2 + sin2);
  const double sin6 = sin4 * cos2 + cos4 * sin2;
  const double sin8 = 2 * sin4 * cos4;
  const double phi1 = mu + foot.f2 * sin2 + foot.f4 * sin4 + foot.f6 * sin6 + foot.f8 * sin8;

  const double s = std::sin(phi1);
  const double c = std::cos(phi1);
  const double n1 = ell->a / std::sqrt(1 - e2 * s * s);
  // At (or past) a pole the parallel radius vanishes and the longitude series
  // would divide by cos(phi1) = 0.
  if (!(n1 * c >= kMinimumParallelRadius)) return std::nullopt;

  const double t = s / c;  // tan(phi1), from the sine and cosine at hand
  const double t2 = t * t;
  const double eta2 = ell->ep2 * c * c;

  // The coefficient polynomials in nested (Horner) form, the same terms as
  // the expanded series: a polynomial in t^2 for each power of eta^2.

  const double pC2 = 1.0 + eta2;
  const double pC4 =
      (5.0 + t2 * 3.0) +
      eta2 * ((6.0 + t2 * -6.0) +
          eta2 * ((-3.0 + t2 * -9.0) +
              eta2 * -4.0));
  const double pC6 =
      (61.0 + t2 * (90.0 + t2 * 45.0)) +
      eta2 * ((107.0 + t2 * (-162.0 + t2 * -45.0)) +
          eta2 * ((43.0 + t2 * (-318.0 + t2 * 135.0)) +
              eta2 * ((97.0 + t2 * (18.0 + t2 * 225.0)) +
                  eta2 * ((188.0 + t2 * -108.0) +
                      eta2 * ((88.0 + t2 * -192.0))))));
  const double pC8 =
      (1385.0 + t2 * (3633.0 + t2 * (4095.0 + t2 * 1575.0))) +
      eta2 * ((3116.0 + t2 * (-5748.0 + t2 * (-3276.0 + t2 * -1260.0))) +
          eta2 * ((1158.0 + t2 * (-17826.0 + t2 * (12954.0 + t2 * 1890.0))) +
              eta2 * ((-3500.0 + t2 * (1164.0 + t2 * (30876.0 + t2 * -6300.0))) +
                  eta2 * ((-11735.0 + t2 * (29001.0 + t2 * (3519.0 + t2 * -11025.0)))))));
  const double pC10 =
      (50521.0 + t2 * (204180.0 + t2 * (383670.0 + t2 * (321300.0 + t2 * 99225.0)))) +
      eta2 * ((138933.0 + t2 * (264684.0 + t2 * (-211410.0 + t2 * (-192780.0 + t2 * -70875.0)))) +
          eta2 * ((97362.0 + t2 * (-1265040.0 + t2 * (777024.0 + t2 * (354240.0 + t2 * 85050.0))))));
  const double pC12 =
      2702765.0 + t2 * (15487263.0 + t2 * (42660090.0 + t2 * (57900150.0 + t2 * (38201625.0 + t2 * 9823275.0))));
  const double pD3 = 1.0 + t2 * 2.0 + eta2;
  const double pD5 =
      (5.0 + t2 * (28.0 + t2 * 24.0)) +
      eta2 * ((6.0 + t2 * 8.0) +
          eta2 * ((-3.0 + t2 * 4.0) +
              eta2 * ((-4.0 + t2 * 24.0))));
  const double pD7 =
      (61.0 + t2 * (662.0 + t2 * (1320.0 + t2 * 720.0))) +
      eta2 * ((107.0 + t2 * (440.0 + t2 * 336.0)) +
          eta2 * ((43.0 + t2 * (-234.0 + t2 * -192.0)) +
              eta2 * ((97.0 + t2 * (-772.0 + t2 * 408.0)) +
                  eta2 * ((188.0 + t2 * (-2392.0 + t2 * 1536.0)) +
                      eta2 * ((88.0 + t2 * (-1632.0 + t2 * 1920.0)))))));
  const double pD9 =
      (1385.0 + t2 * (24568.0 + t2 * (83664.0 + t2 * (100800.0 + t2 * 40320.0)))) +
      eta2 * ((3116.0 + t2 * (26736.0 + t2 * (47808.0 + t2 * 24192.0))) +
          eta2 * ((1158.0 + t2 * (-4944.0 + t2 * (-20736.0 + t2 * -13824.0))) +
              eta2 * ((-3500.0 + t2 * (27104.0 + t2 * (576.0 + t2 * 9216.0))))));
  const double pD11 =
      (50521.0 + t2 * (1326122.0 + t2 * (6749040.0 + t2 * (13335840.0 + t2 * (11491200.0 + t2 * 3628800.0))))) +
      eta2 * ((138933.0 + t2 * (2036560.0 + t2 * (6269472.0 + t2 * (7032960.0 + t2 * 2661120.0)))));

  // Divisions by the factorials taken as products with their reciprocals,
  // and one division by cos(phi1) shared by the longitude terms.
  const double cc2 = -t * 0.5 * pC2;
  const double cc4 = t * (1.0 / 24) * pC4;
  const double cc6 = -t * (1.0 / 720) * pC6;
  const double cc8 = t * (1.0 / 40320) * pC8;
  const double cc10 = -t * (1.0 / 3628800) * pC10;
  const double cc12 = t * (1.0 / 479001600) * pC12;
  const double d1 = 1 / c;
  const double d3 = -d1 * (1.0 / 6) * pD3;
  const double d5 = d1 * (1.0 / 120) * pD5;
  const double d7 = -d1 * (1.0 / 5040) * pD7;
  const double d9 = d1 * (1.0 / 362880) * pD9;
  const double d11 = -d1 * (1.0 / 39916800) * pD11;

  const double u = east / n1;
  const double u2 = u * u;
  TransverseMercatorGeographic out;
  out.latRad = phi1 + u2 * (cc2 + u2 * (cc4 + u2 * (cc6 + u2 * (cc8 + u2 * (cc10 + u2 * cc12)))));
  out.dlonRad = u * (d1 + u2 * (d3 + u2 * (d5 + u2 * (d7 + u2 * (d9 + u2 * d11)))));
  return out;
}

ZoneCode ZoneOfPoint(double lonDeg, ReferenceSystem inputSystem) {
  if (inputSystem == ReferenceSystem::kRoma40) {
    static const double boundary = SexagesimalToDecimal(kGaussBoagaBoundaryPacked);
    return lonDeg > boundary ? ZoneCode::kEstOrUtm33 : ZoneCode::kOvestOrUtm32;
  }
  if (lonDeg > 18) return ZoneCode::kUtm34;
  if (lonDeg > 12) return ZoneCode::kEstOrUtm33;
  return ZoneCode::kOvestOrUtm32;
}

std::optional<PlanePosition> GeographicToPlane(double latDeg, double lonDeg, ReferenceSystem outputSystem,
                                               ZoneCode outputZone, ZoneCode pointZone) {
  ZoneGeometry zone;
  const ZoneCode wanted = outputZone == ZoneCode::kAutomatic ? pointZone : outputZone;
  if (outputZone == ZoneCode::kAutomatic && !IsZone(pointZone, 1, 3)) return std::nullopt;
  if (outputSystem == ReferenceSystem::kRoma40) {
    // Automatic: Ovest for a point of zone 1, Est for 2 and 3 (a ROMA40
    // output has no third zone).
    if (outputZone == ZoneCode::kAutomatic) {
      zone = GaussBoagaZone(pointZone == ZoneCode::kOvestOrUtm32 ? ZoneCode::kOvestOrUtm32
                                                                 : ZoneCode::kEstOrUtm33);
    } else if (IsZone(outputZone, 1, 2)) {
      zone = GaussBoagaZone(outputZone);
    } else {
      return std::nullopt;
    }
  } else {
    if (!IsZone(wanted, 1, 4)) return std::nullopt;
    zone = UtmZone(wanted);
  }

  const double lon = zone.fromRome ? lonDeg - RomeMeridianDegrees() : lonDeg;
  const double dlonDeg = lon - zone.meridianDeg;
  const std::optional<TransverseMercatorPlane> plane =
      TransverseMercatorForward(latDeg * kPi / 180, dlonDeg * kPi / 180, outputSystem, zone.code);
  if (!plane) return std::nullopt;
  return PlanePosition{plane->north, plane->east + zone.falseEasting, zone.code, zone.label};
}

std::optional<GeographicPosition> PlaneToGeographic(double north, double east, ReferenceSystem system,
                                                    ZoneCode zone) {
  ZoneGeometry geometry;
  if (system == ReferenceSystem::kRoma40) {
    if (zone == ZoneCode::kAutomatic) {
      geometry = GaussBoagaZone(east >= 2000000 ? ZoneCode::kEstOrUtm33 : ZoneCode::kOvestOrUtm32);
    } else if (IsZone(zone, 1, 2)) {
      geometry = GaussBoagaZone(zone);
    } else {
      return std::nullopt;
    }
  } else {
    if (!IsZone(zone, 1, 4)) return std::nullopt;
    geometry = UtmZone(zone);
  }

  const std::optional<TransverseMercatorGeographic> geo =
      TransverseMercatorInverse(north, east - geometry.falseEasting, system, geometry.code);
  if (!geo) return std::nullopt;
  // For Gauss-Boaga the result stays counted from the Rome meridian.
  return GeographicPosition{geo->latRad * 180 / kPi, geo->dlonRad * 180 / kPi + geometry.meridianDeg,
                            geometry.code};
}

}  // namespace prisk
