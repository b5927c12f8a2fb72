#pragma once
// One "Esegui" of the spatial windows, from the checks of the chosen files to
// the summary message, shared by the windows and prisk3k-cli. Every failure
// ends with its message and leaves nothing written under the chosen names.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "adjustment/estimation_diagnostics.hpp"
#include "adjustment/outlier_tests.hpp"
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
// none), with an a that is not positive, or with 1/f = 0, shows its warning
// ("ELLISSOIDE DI PARTENZA  " / "NON DEFINITO"; "VALORE DEL SEMIASSE
// MAGGIORE   " / "DELL'ELLISSOIDE DI PARTENZA NON VALIDO" / "INDICARE UN
// NUMERO MAGGIORE DI ZERO, IN METRI"; ...) and gives nullopt, in that order.
// Check the departure list first, then the arrival list.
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
  TestSettings tests{};    // of the diagnostics
  bool snoop = false;      // data snooping before the files are written
  std::string jsonPath{};  // the diagnostics as JSON too, when not empty
};

struct SpatialEstimationResult {
  std::vector<spatial::DoublePoint> points;  // of the final run (without the points snooping removed)
  SpatialEstimate estimate;
  EstimationDiagnostics diagnostics;
};

// File checks, reading, adjustment (with data snooping when asked), then the
// report, the parameter file, the diagnostics file beside the report
// (DiagnosticsFilePath) and the JSON file when asked, put in place together.
// True when every file was written; the caller then fills its display (the
// window's result boxes) and shows SpatialEstimationSummary, then with
// snooping SnoopMessage(diagnostics), so that the closing messages stand over
// the results they announce.
bool RunSpatialEstimation(const SpatialEstimationRequest& request, MessageSink& sink,
                          SpatialEstimationResult& result);

// "PROCEDURA TERMINATA CON SUCCESSO" with the parameters computed, the
// constraints (equations) used, the double points and the redundancy.
Message SpatialEstimationSummary(const SpatialEstimationResult& result);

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
