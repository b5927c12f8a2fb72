#pragma once
// Application of a spatial parameter file to points of the departure system:
// each point is moved with the forward local-frame model (the linearised
// similarity plus the Molodensky terms of the change of ellipsoid), and the
// results file is written as plain text or as a workbook.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/workbook.hpp"
#include "spatial/spatial_files.hpp"

namespace prisk {

// One point to move and, after ApplySpatialParameters, its arrival coordinates.
struct SpatialPoint {
  std::string id;       // as read
  double lat = 0.0;     // departure latitude, packed gg.ppssdddd
  double lon = 0.0;     // departure longitude from Greenwich, packed gg.ppssdddd
  double h = 0.0;       // departure ellipsoidal height, metres
  double latArr = 0.0;  // arrival latitude, packed
  double lonArr = 0.0;  // arrival longitude, packed
  double hArr = 0.0;    // arrival height, metres
};

// Moves one point: Δφ = (RN·x + cN)/(M + h), Δλ = RE·x/((N + h)·cosφ),
// Δh = RU·x + cU with the departure ellipsoid of the set. False, with the
// point untouched, where Δλ is undefined: at a pole ((N + h)·cosφ vanishes).
bool ApplySpatialParameters(const SpatialParameterSet& set, SpatialPoint& point);
// The same move of a vertex of a GIS dataset: latitude and longitude in
// decimal degrees (east of Greenwich) and the ellipsoidal height in metres,
// replaced by the arrival ones. A point of a file gives the same arrival
// values (ApplySpatialParameters takes its packed angles to decimal degrees
// with SexagesimalToDecimal and calls this). False at a pole, as there.
bool ApplySpatialParametersDegrees(const SpatialParameterSet& set, double& latDeg, double& lonDeg, double& h);

// What the results writers need besides the points.
struct SpatialResultsInput {
  std::string parameterName;  // FileBaseName of the parameter path
  std::string dataName;       // FileBaseName of the data path
  std::string resultsName;    // FileBaseName of the results path
  const SpatialParameterSet* set = nullptr;
  const std::vector<SpatialPoint>* points = nullptr;
  char decimalSeparator = '.';
};

// Called after each point written with (points written, total).
using ProgressFunction = std::function<void(long, long)>;

// The plain-text results file: its lines, Windows-1252 bytes without CR LF,
// handed one at a time to `line` (so 50 000 points need no second copy).
void SpatialResultsLines(const SpatialResultsInput& input, const std::function<void(const std::string&)>& line,
                         const ProgressFunction& progress = {});

// The workbook results file, cell by cell (the caller saves).
void WriteSpatialResultsWorkbook(const SpatialResultsInput& input, WorkbookWriter& book,
                                 const ProgressFunction& progress = {});

}  // namespace prisk
