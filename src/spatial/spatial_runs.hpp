#pragma once
// One "Esegui" of the spatial windows, from the checks of the chosen files to
// the summary message, shared by the windows and prisk3k-cli. Every failure
// ends with its message and leaves nothing written under the chosen names.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/file_kind.hpp"
#include "geodesy/ellipsoid.hpp"
#include "shell/messages.hpp"
#include "spatial/spatial_application.hpp"
#include "spatial/spatial_estimation.hpp"
#include "spatial/spatial_files.hpp"

namespace prisk {

inline constexpr std::size_t kDoublePointCapacity = 10000;  // estimation window
inline constexpr std::size_t kSpatialPointCapacity = 50000;  // application window
inline constexpr std::size_t kNoCapacity = std::numeric_limits<std::size_t>::max();  // command line

// The ellipsoid of one list of the estimation window: entry `index` 0..5 of
// the table, or for 6 the typed a (metres) and 1/f, absent when nothing was
// typed. A user-defined entry without a or 1/f (an infinite value counts as
// none), or with 1/f = 0, shows its
// two-line warning ("ELLISSOIDE DI PARTENZA  " / "NON DEFINITO", ...) and
// gives nullopt. Check the departure list first, then the arrival list.
std::optional<Ellipsoid> ChosenEllipsoid(bool departure, int index, std::optional<double> a,
                                         std::optional<double> invF, MessageSink& sink);

struct SpatialEstimationRequest {
  std::string dataPath;
  std::string reportPath;
  std::string parameterPath;
  FileKind kind = FileKind::Excel;
  int n = 7;  // 3..7
  Ellipsoid departure;
  Ellipsoid arrival;
  char decimalSeparator = '.';
  std::size_t capacity = kDoublePointCapacity;
};

struct SpatialEstimationResult {
  std::vector<spatial::DoublePoint> points;
  SpatialEstimate estimate;
};

// File checks, reading, adjustment, the report then the parameter file, the
// summary message. True when both files were written.
bool RunSpatialEstimation(const SpatialEstimationRequest& request, MessageSink& sink,
                          SpatialEstimationResult& result);

struct SpatialApplicationRequest {
  std::string parameterPath;
  std::string dataPath;
  std::string resultsPath;
  FileKind kind = FileKind::Excel;
  char decimalSeparator = '.';
  std::size_t capacity = kSpatialPointCapacity;
  ProgressFunction progress;  // while the results are written
};

// The application's checks, in the window's order: the parameter path, the
// parameters loaded, the data and results paths, no two of the files the
// same. False when one refused the run (its warning shown).
bool CheckSpatialApplication(const SpatialApplicationRequest& request, bool loaded, MessageSink& sink);

// Checks (the parameter path, the loaded parameters, the other paths),
// reading, the application to every point, the results file, the summary.
// `loaded` is the set read when the parameter file was chosen (nullopt when
// that read failed). True when the results file was written.
bool RunSpatialApplication(const SpatialApplicationRequest& request,
                           const std::optional<SpatialParameterSet>& loaded, MessageSink& sink,
                           std::vector<SpatialPoint>& points);

}  // namespace prisk
