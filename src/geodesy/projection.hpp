#pragma once
// Transverse Mercator (Gauss) projections of the Italian plane coordinates:
// Gauss-Boaga Ovest/Est (ROMA40, Hayford), UTM 32/33/34 (ED50 on Hayford,
// ETRF89 and ETRF2000 on GRS80) and Fuso Italia (ETRF89/ETRF2000, k0 0.9985).
//
// Forward: Gauss-Krüger series in powers of the longitude difference up to
// l^12 (northing) and l^11 (easting). Inverse: footpoint latitude from the
// rectifying latitude by a closed series, then series in powers of
// east / N1 up to the 12th (latitude) and 11th (longitude) power. No
// iteration. The ellipsoid is scaled by k0 before anything else, so every
// length that comes out is already multiplied by k0.
//
// Zone parameters (false northing 0 everywhere):
//   Gauss-Boaga Ovest  9° E  (-3° 27' 08.4" from the Rome meridian)  k0 0.9996  FE 1 500 000
//   Gauss-Boaga Est   15° E  (+2° 32' 51.6" from the Rome meridian)  k0 0.9996  FE 2 520 000
//   UTM 32 / 33 / 34   9° / 15° / 21° E                             k0 0.9996  FE   500 000
//   Fuso Italia       12° E                                          k0 0.9985  FE 7 000 000
// The Rome meridian lies 12° 27' 08.4" east of Greenwich (packed 12.27084).

#include <optional>
#include <string_view>

namespace prisk {

// Index of a reference system, in the order of the conversion window's lists.
enum class ReferenceSystem : int { kRoma40 = 0, kEd50 = 1, kEtrf89 = 2, kEtrf2000 = 3 };

// Projection zone. The meaning of 1 and 2 depends on the family: Gauss-Boaga
// Ovest/Est for ROMA40, UTM 32/33 for the others. 3 (UTM 34) and 4 (Fuso
// Italia) exist only outside ROMA40; 4 is offered only for ETRF89/ETRF2000.
enum class ZoneCode : int {
  kAutomatic = 0,     // chosen from the point (output) or from the easting (ROMA40 input)
  kOvestOrUtm32 = 1,
  kEstOrUtm33 = 2,
  kUtm34 = 3,
  kFusoItalia = 4,
};

// Offset of the Rome meridian from Greenwich, packed gg.ppssdddd and in
// decimal degrees (SexagesimalToDecimal of the packed value, guard included).
inline constexpr double kRomeMeridianPacked = 12.27084;
double RomeMeridianDegrees();

// Semi-major axis (metres) and flattening of a system's ellipsoid (Hayford for
// ROMA40 and ED50, GRS80 for ETRF89 and ETRF2000); an index outside 0..3
// gives a = f = 0.
struct ProjectionEllipsoid {
  double a;
  double f;
};
ProjectionEllipsoid ProjectionEllipsoidOf(ReferenceSystem system);

// Scale factor on the central meridian: 0.9985 for code 4, 0.9996 otherwise.
double ScaleFactorOf(ZoneCode zone);

// Length of the meridian arc from the equator to latRad (radians), metres, on
// the ellipsoid of semi-major axis aScaled (metres, already multiplied by k0)
// and squared eccentricity e2; series truncated after the e^6 terms.
double MeridianArc(double latRad, double aScaled, double e2);

struct TransverseMercatorPlane {
  double north;  // metres from the equator (false northing 0)
  double east;   // metres from the central meridian, WITHOUT false easting
};

// latRad: latitude in radians; dlonRad: longitude minus the central meridian,
// radians. Of the zone only whether it is kFusoItalia matters (k0).
// nullopt for a latitude beyond ±90°, a non-finite input, or a system outside
// 0..3. A point at a pole itself projects (onto the central meridian).
std::optional<TransverseMercatorPlane> TransverseMercatorForward(double latRad, double dlonRad,
                                                                 ReferenceSystem system, ZoneCode zone);

struct TransverseMercatorGeographic {
  double latRad;   // latitude, radians
  double dlonRad;  // longitude minus the central meridian, radians
};

// north: metres from the equator; east: metres with the false easting already
// removed. Of the zone only whether it is kFusoItalia matters (k0).
// nullopt when the footpoint latitude lies at a pole or beyond it (a northing
// past the quarter meridian: the longitude series would divide by cos 90° = 0),
// for a non-finite input, or a system outside 0..3.
std::optional<TransverseMercatorGeographic> TransverseMercatorInverse(double north, double east,
                                                                      ReferenceSystem system, ZoneCode zone);

// The zone a point belongs to, from its longitude in decimal degrees as
// entered in its own system (from the Rome meridian for ROMA40, from
// Greenwich otherwise):
//   ROMA40: Est (2) if lon > SexagesimalToDecimal(-0.27084), i.e. east of 12° E
//           of Greenwich, else Ovest (1);
//   others: 3 if lon > 18, 2 if lon > 12, else 1 (12 itself is zone 1, 18 zone 2).
// Always 1, 2 or 3.
ZoneCode ZoneOfPoint(double lonDeg, ReferenceSystem inputSystem);

struct PlanePosition {
  double north;                // metres
  double east;                 // metres, WITH false easting
  ZoneCode zone;               // zone used: 1..3, or 4 for Fuso Italia
  std::string_view zoneLabel;  // "32", "33", "34", "Italia", "Ovest" or "Est"
};

// Geographic -> plane. latDeg, lonDeg in decimal degrees, longitude from
// GREENWICH whatever the output system (for ROMA40 output it is reduced to the
// Rome meridian here). outputZone 1..4 names the zone; kAutomatic takes
// pointZone (ZoneOfPoint of the input point, in its input system): 1/2/3 give
// UTM 32/33/34, or for ROMA40 output 1 gives Ovest and 2 or 3 give Est.
// nullopt for a combination without a zone (ROMA40 with code 3 or 4,
// automatic with pointZone outside 1..3) or when TransverseMercatorForward
// fails.
std::optional<PlanePosition> GeographicToPlane(double latDeg, double lonDeg, ReferenceSystem outputSystem,
                                               ZoneCode outputZone, ZoneCode pointZone);

struct GeographicPosition {
  double latDeg;  // decimal degrees
  double lonDeg;  // decimal degrees: from Greenwich, but from the ROME MERIDIAN for ROMA40
                  // (add RomeMeridianDegrees() to refer it to Greenwich)
  ZoneCode zone;  // zone actually used: the ROMA40 automatic zone resolved by the easting
};

// Plane -> geographic. north, east in metres, east WITH false easting.
//   not ROMA40: zone 4 is Fuso Italia (FE 7 000 000), 1..3 UTM 32..34 (FE 500 000);
//   ROMA40: 1 Ovest (FE 1 500 000), 2 Est (FE 2 520 000), 0 Est when
//           east >= 2 000 000 else Ovest.
// nullopt for a combination without a zone (non-ROMA40 with code 0, ROMA40
// with 3 or 4) or when TransverseMercatorInverse fails (a pole).
std::optional<GeographicPosition> PlaneToGeographic(double north, double east, ReferenceSystem system,
                                                    ZoneCode zone);

}  // namespace prisk
