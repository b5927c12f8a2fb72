#pragma once
// Reference ellipsoids: the six named ellipsoids of the spatial tools plus a
// user-defined one, and the principal radii of curvature.
//
// The stored e2 of the named entries is a ten-digit constant, not recomputed
// from 1/f (for Clarke 1880 (Fr) it differs from 2f - f^2 by about 4e-9); the
// radii of curvature use it, while the local-frame coefficients use the
// squared eccentricity derived from f (see local_frame.hpp).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace prisk {

struct Ellipsoid {
  std::string name;   // stored name, written into reports and parameter files
  double a = 0;       // semi-major axis, metres
  double invF = 0;    // inverse flattening 1/f
  double f = 0;       // flattening, always 1 / invF in double precision
  double e2 = 0;      // squared first eccentricity used for the radii of curvature
};

// One line of the ellipsoid table, in the order of the option buttons of the
// estimation window (the index is the button's position). Captions are UTF-8
// and kept exactly, blanks included: the departure and arrival lists differ
// in two of them. Entry 6 (user-defined) has a = invF = e2 = 0 here: its
// values are typed by the user, see UserEllipsoid.
struct EllipsoidTableEntry {
  std::string_view storedName;
  std::string_view departureCaption;
  std::string_view arrivalCaption;
  double a;     // metres
  double invF;  // 1/f
  double e2;    // stored squared eccentricity
};

inline constexpr int kEllipsoidTableSize = 7;
inline constexpr int kBesselIndex = 0;
inline constexpr int kClarkeIndex = 1;
inline constexpr int kKrassovskyIndex = 2;
inline constexpr int kHayfordIndex = 3;
inline constexpr int kWgs84Index = 4;
inline constexpr int kGrs80Index = 5;   // its captions "GRS80 *" are shown in red
inline constexpr int kUserEllipsoidIndex = 6;

inline constexpr std::string_view kUserEllipsoidName = "Definito_dall'utente";
// Red footnote under the two lists, explaining the starred GRS80 captions.
inline constexpr std::string_view kGrs80Footnote =
    "* Utilizzato dal sistema ETRS (in Italia per l'TQR95)";

// The whole table, entries 0..6.
const std::array<EllipsoidTableEntry, kEllipsoidTableSize>& EllipsoidTable();

// Entry 0..5 as an Ellipsoid (stored name, a, invF, f = 1/invF, stored e2).
// Any other index (6 included: see UserEllipsoid) gives nullopt.
std::optional<Ellipsoid> EllipsoidByIndex(int index);

// Entry 6 from a typed semi-major axis a (metres) and inverse flattening invF:
// name "Definito_dall'utente", f = 1/invF, e2 = 1 - (1 - f)^2. No validation
// here: the estimation run checks the typed values first (an a that is not
// positive and an invF of 0 are refused there; a negative invF passes).
Ellipsoid UserEllipsoid(double a, double invF);

// Entry 6 rebuilt from a parameter file that holds a (metres) and the
// flattening f itself: invF = 1/f, e2 = (a^2 - ((1 - f)·a)^2) / a^2 (for
// a = 0 the e2 of 1 - (1 - f)^2 is used instead of dividing by zero).
Ellipsoid UserEllipsoidFromFlattening(double a, double f);

// Resolves a name read back from a parameter file to a table index 0..6, or
// nullopt. Exact, case-sensitive comparison of the first blank-delimited word
// of `text` with the first word of each stored name of entries 0..5 ("Clarke_1880"
// and "Clarke_1880 (Fr)" both give 1), and with the whole word
// "Definito_dall'utente" for 6. For 0..5 the caller takes a, f and e2 from
// EllipsoidByIndex whatever the file holds; for 6 it keeps the file's a and f
// (UserEllipsoidFromFlattening).
std::optional<int> EllipsoidByName(std::string_view text);

// Principal radii of curvature at a latitude.
struct Radii {
  double W;  // sqrt(1 - e2 sin^2 lat), pure number
  double N;  // prime vertical radius a / W, metres
  double M;  // meridian radius a (1 - e2) / W^3, metres
};

// latRad: geodetic latitude in radians. Uses the ellipsoid's stored e2.
Radii RadiiOfCurvature(const Ellipsoid& ellipsoid, double latRad);

}  // namespace prisk
