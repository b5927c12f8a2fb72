#pragma once
// What the application windows do with a parameter set once it is read,
// for the parameter-file fuzz targets: the texts of the parameter boxes,
// the transformation of a few points, and the results file (plain-text
// lines and workbook cells), each with a decimal point and a decimal comma.
// And the promises of the readers: a set read has no message and is valid;
// a refused file has its message.

#include <optional>
#include <string>
#include <vector>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "fuzz_support.hpp"
#include "plane/plane_application.hpp"
#include "spatial/spatial_application.hpp"
#include "spatial/spatial_estimation.hpp"
#include "spatial/spatial_files.hpp"

namespace prisk::fuzz {

inline void UseSpatialSet(const std::optional<SpatialParameterSet>& set, const CheckingSink& sink) {
  PRISK_FUZZ_CHECK(set.has_value() == (sink.count == 0));
  if (!set) return;
  PRISK_FUZZ_CHECK(set->n >= 3 && set->n <= 7);
  for (double v : set->parameters) PRISK_FUZZ_CHECK(std::isfinite(v));
  PRISK_FUZZ_CHECK(set->parameters[kTx] != 0 && set->parameters[kTy] != 0 && set->parameters[kTz] != 0);

  // Departure points: Italy, the far south-west, a pole (refused there).
  std::vector<SpatialPoint> points = {{"P1", 41.53, 12.27, 50.0},
                                      {"P2", 46.0, 7.0, 3000.0},
                                      {"P3", -33.5, -70.4, 0.0},
                                      {"POLO", 90.0, 0.0, 0.0}};
  for (SpatialPoint& point : points) (void)ApplySpatialParameters(*set, point);
  for (char separator : {'.', ','}) {
    for (double v : {set->departureA, set->arrivalA}) (void)FormatMask(v, "0000000.000", separator);
    for (double f : {set->departureF, set->arrivalF})
      if (f != 0.0) (void)FormatMask(1.0 / f, "0.000000000", separator);
    for (int p = kTx; p <= kS; ++p) {
      const double x = set->parameters[p];
      if (p <= kTz) {
        (void)FormatMask(x, "### ##0.000", separator);
      } else if (p == kS) {
        (void)FormatMask(x * 1e6, "###0.0000", separator);
      } else {
        (void)AngleText(x, "#0\u00B0 #0' #0.0000''", separator);
      }
    }
    SpatialResultsInput input;
    input.parameterName = "parametri";
    input.dataName = "dati";
    input.resultsName = "risultati";
    input.set = &*set;
    input.points = &points;
    input.decimalSeparator = separator;
    SpatialResultsLines(input, [](const std::string&) {});
    CheckingWriter book;
    WriteSpatialResultsWorkbook(input, book);
  }
}

inline void UsePlaneSet(bool read, const PlaneParameterSet& set, const CheckingSink& sink) {
  PRISK_FUZZ_CHECK(read == (sink.count == 0));
  PRISK_FUZZ_CHECK(read == set.Valid());
  if (!read) return;
  const std::vector<std::string> names = PlaneParameterNames(set.variant);
  std::vector<PointRecord> points(3);
  const double coordinates[][2] = {{4640123.456, 1512345.678}, {0.0, 0.0}, {-1e7, 8e6}};
  std::vector<PlanePoint> arrival;
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i].id = "P" + std::to_string(i + 1);
    points[i].values[0] = coordinates[i][0];
    points[i].values[1] = coordinates[i][1];
    arrival.push_back(ApplyPlaneParameters(set, coordinates[i][0], coordinates[i][1]));
  }
  for (char separator : {'.', ','}) {
    for (const std::string& name : names) (void)PlaneParameterDisplay(set, name, separator);
    CheckingWriter book;
    FillPlaneResultsWorkbook(book, set, points, arrival, {"parametri", "dati", "risultati"}, separator);
  }
}

}  // namespace prisk::fuzz
