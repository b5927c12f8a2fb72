/*
 * Holds a fixed table of seven ellipsoids. Lookups by index or by name turn entries 0..5 into
 * Ellipsoid values with their stored e2. Entry 6, the user-defined one, is built from a typed a
 * and 1/f, or from a and f read from a file. The radii of curvature come from a and e2.
 */
#include "geodesy/ellipsoid.hpp"

#include <cmath>

namespace prisk {
namespace {

// The stored e2 values are the program's own ten-digit constants; they are
// deliberately not recomputed from 1/f.
constexpr std::array<EllipsoidTableEntry, kEllipsoidTableSize> kTable = {{
    {"Bessel_1841", "Bessel_1841", "Bessel _1841", 6377397.155, 299.1528128, 0.006674372232},
    {"Clarke_1880 (Fr)", "Clarke_1880  (Fr)", "Clarke_1880 (Fr)", 6378249.2, 293.466021, 0.006803483416},
    {"Krassovsky_1940", "Krassovsky_1940", "Krassovsky_1940", 6378245, 298.3, 0.006693421623},
    {"Hayford", "Hayford", "Hayford", 6378388, 297, 0.006722670022},
    {"WGS84", "WGS84", "WGS84", 6378137, 298.257223563, 0.00669437999},
    {"GRS80", "GRS80 *", "GRS80 *", 6378137, 298.257222101, 0.006694380023},
    {kUserEllipsoidName, "Definito dall'utente", "Definito dall'utente", 0, 0, 0},
}};

// Returns the text from its first space-free character up to the next space, or empty when the
// text holds only spaces; tabs are not blanks here, so they stay inside the word.
std::string_view FirstWord(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  text.remove_prefix(begin);
  return text.substr(0, text.find(' '));
}

}  // namespace

const std::array<EllipsoidTableEntry, kEllipsoidTableSize>& EllipsoidTable() { return kTable; }

std::optional<Ellipsoid> EllipsoidByIndex(int index) {
  // Index 6 is refused too, because its table a, invF and e2 are all 0.
  if (index < 0 || index >= kUserEllipsoidIndex) return std::nullopt;
  const EllipsoidTableEntry& e = kTable[index];
  return Ellipsoid{std::string(e.storedName), e.a, e.invF, 1 / e.invF, e.e2};
}

Ellipsoid UserEllipsoid(double a, double invF) {
  const double f = 1 / invF;
  return Ellipsoid{std::string(kUserEllipsoidName), a, invF, f, 1 - (1 - f) * (1 - f)};
}

Ellipsoid UserEllipsoidFromFlattening(double a, double f) {
  const double b = (1 - f) * a;
  // (a^2 - b^2) / a^2 is 1 - (1 - f)^2; an a of 0 would make it 0/0.
  const double e2 = a != 0 ? (a * a - b * b) / (a * a) : 1 - (1 - f) * (1 - f);
  return Ellipsoid{std::string(kUserEllipsoidName), a, 1 / f, f, e2};
}

std::optional<int> EllipsoidByName(std::string_view text) {
  const std::string_view word = FirstWord(text);
  if (word.empty()) return std::nullopt;
  // Names are tried in table order and the first match wins. The user name holds no space, so for
  // it the whole first word must match.
  for (int i = 0; i < kUserEllipsoidIndex; ++i) {
    if (word == FirstWord(kTable[i].storedName)) return i;
  }
  if (word == kUserEllipsoidName) return kUserEllipsoidIndex;
  return std::nullopt;
}

Radii RadiiOfCurvature(const Ellipsoid& ellipsoid, double latRad) {
  const double s = std::sin(latRad);
  const double w = std::sqrt(1 - ellipsoid.e2 * s * s);
  return Radii{w, ellipsoid.a / w, ellipsoid.a * (1 - ellipsoid.e2) / (w * w * w)};
}

}  // namespace prisk
