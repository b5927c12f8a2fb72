#pragma once
// Helpers of the spatial tests: a scratch folder, files written and read back
// as bytes, double points made from a rigorous geocentric similarity.

#include <GeographicLib/Geocentric.hpp>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "datafiles/workbook.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/ellipsoid.hpp"
#include "geodesy/local_frame.hpp"
#include "spatial/spatial_estimation.hpp"

namespace prisk::test {

inline const double kPi = 4 * std::atan(1.0);
inline const double kArcSecond = kPi / 180 / 3600;  // radians

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() / ("prisk_spatial_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a file written with CR LF; fails the caller's expectations
// through an empty line "<LF without CR>" when a line end is wrong.
inline std::vector<std::string> ReadCrLfLines(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos || lf == start || bytes[lf - 1] != '\r') {
      lines.push_back("<line not ended by CR LF>");
      break;
    }
    lines.push_back(bytes.substr(start, lf - 1 - start));
    start = lf + 1;
  }
  return lines;
}

// A workbook that keeps its cells, so that the tests read back what was
// handed over as text and what as number.
class CellBook : public WorkbookWriter {
 public:
  using Cell = std::variant<std::string, double>;
  void WriteText(int row, int column, std::string_view utf8) override { cells[{row, column}] = std::string(utf8); }
  void WriteNumber(int row, int column, double value) override { cells[{row, column}] = value; }
  bool Save(std::string&) override { return true; }
  std::string Text(int row, int column) const {
    auto it = cells.find({row, column});
    if (it == cells.end()) return "<empty>";
    if (const auto* t = std::get_if<std::string>(&it->second)) return *t;
    return "<number>";
  }
  double Number(int row, int column) const {
    auto it = cells.find({row, column});
    if (it == cells.end() || !std::holds_alternative<double>(it->second)) return -999999;
    return std::get<double>(it->second);
  }
  bool Has(int row, int column) const { return cells.count({row, column}) != 0; }
  std::map<std::pair<int, int>, Cell> cells;
};

inline Ellipsoid Named(int index) { return *EllipsoidByIndex(index); }

struct GeodeticPoint {
  double latDeg, lonDeg, h;
};

// Double points over Italy: the departure coordinates given, the arrival ones
// from X2 = T + (1 + S)·R·X1 applied to geocentric coordinates, with
// R = [[1, Rz, -Ry], [-Rz, 1, Rx], [Ry, -Rx, 1]] (GeographicLib::Geocentric
// for both conversions).
inline std::vector<spatial::DoublePoint> SimilarityDoublePoints(const std::vector<GeodeticPoint>& departurePoints,
                                                       const Ellipsoid& departure, const Ellipsoid& arrival,
                                                       const ParameterVector& x, int code) {
  const GeographicLib::Geocentric from(departure.a, departure.f);
  const GeographicLib::Geocentric to(arrival.a, arrival.f);
  std::vector<spatial::DoublePoint> points;
  int k = 0;
  for (const GeodeticPoint& p : departurePoints) {
    double X, Y, Z;
    from.Forward(p.latDeg, p.lonDeg, p.h, X, Y, Z);
    const double s = 1 + x[kS];
    const double X2 = x[kTx] + s * (X + x[kRz] * Y - x[kRy] * Z);
    const double Y2 = x[kTy] + s * (-x[kRz] * X + Y + x[kRx] * Z);
    const double Z2 = x[kTz] + s * (x[kRy] * X - x[kRx] * Y + Z);
    double lat2, lon2, h2;
    to.Reverse(X2, Y2, Z2, lat2, lon2, h2);
    spatial::DoublePoint d;
    d.id = "P" + std::to_string(++k);
    d.lat = DecimalToSexagesimal(p.latDeg);
    d.lon = DecimalToSexagesimal(p.lonDeg);
    d.h = p.h;
    d.latArr = DecimalToSexagesimal(lat2);
    d.lonArr = DecimalToSexagesimal(lon2);
    d.hArr = h2;
    d.code = code;
    points.push_back(d);
  }
  return points;
}

// A spread of points over Italy, Alps to Sicily, sea level to mountains.
inline std::vector<GeodeticPoint> ItalyPoints() {
  std::vector<GeodeticPoint> points;
  const double lats[] = {37.1, 39.4, 41.2, 43.0, 44.7, 46.4};
  const double lons[] = {7.3, 9.9, 12.4, 14.8, 17.6};
  int k = 0;
  for (double lat : lats)
    for (double lon : lons) points.push_back({lat + 0.013 * k, lon - 0.007 * k, 20.0 + 97.5 * (k % 17)}), ++k;
  return points;
}

}  // namespace prisk::test
