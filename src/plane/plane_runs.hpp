#pragma once
// One run of each plane tool, from the checks of the chosen files to the
// written files: what "Esegui" does in ca_piane and Ap_piane and what the
// command line's plane-estimate and plane-apply do.

#include <cstddef>
#include <string>
#include <vector>

#include "adjustment/estimation_diagnostics.hpp"
#include "adjustment/outlier_tests.hpp"
#include "datafiles/file_kind.hpp"
#include "plane/plane_adjustment.hpp"
#include "plane/plane_application.hpp"
#include "shell/messages.hpp"

namespace prisk {

struct PlaneEstimationRequest {
  std::string dataPath;
  std::string reportPath;
  std::string parameterPath;
  FileKind kind = FileKind::Excel;
  PlaneVariant variant = PlaneVariant::Similarity;
  char decimalSeparator = '.';
  std::size_t capacity = kPlaneEstimationCapacity;  // double points; SIZE_MAX for none
  TestSettings tests{};  // of the diagnostics
  bool snoop = false;    // data snooping before the files are written
  std::string jsonPath{};  // the diagnostics as JSON too, when not empty
};

// Checks the three paths (missing, equal) and those of the diagnostics,
// reads the double points into `table` (replaced), estimates (with data
// snooping when asked: `table` then ends without the points removed) and
// writes the report, the parameter file, the diagnostics file beside the
// report (DiagnosticsFilePath) and the JSON file when asked, put in place
// together. Every failure shows its message and returns false with nothing
// written. On true the caller fills its display and shows
// PlaneEstimationSummary, then with snooping SnoopMessage(diagnostics).
bool RunPlaneEstimation(const PlaneEstimationRequest& request, std::vector<PlaneDoublePoint>& table,
                        PlaneEstimate& estimate, EstimationDiagnostics& diagnostics, MessageSink& sink);
bool RunPlaneEstimation(const PlaneEstimationRequest& request, std::vector<PlaneDoublePoint>& table,
                        PlaneEstimate& estimate, MessageSink& sink);

// "PROCEDURA TERMINATA CON SUCCESSO" with parameters, double points,
// equations and redundancy.
Message PlaneEstimationSummary(const PlaneEstimate& estimate);

struct PlaneApplicationRequest {
  std::string parameterPath;
  std::string dataPath;
  std::string resultsPath;
  FileKind kind = FileKind::Excel;
  char decimalSeparator = '.';
  std::size_t capacity = kPlaneApplicationCapacity;  // points; SIZE_MAX for none
};

// The application's checks, in the window's order: the parameter path, the
// parameters valid, the data and results paths, no two of the files the
// same. False when one refused the run (its warning shown).
bool CheckPlaneApplication(const PlaneApplicationRequest& request, const PlaneParameterSet& set, MessageSink& sink);

// Checks the paths and the parameters, reads the points, applies the set and
// writes the results file (progress after each point written). Every failure
// shows its message and returns false with nothing written. On true
// `pointCount` is the number of points and the caller shows
// PlaneApplicationSummary.
bool RunPlaneApplication(const PlaneApplicationRequest& request, const PlaneParameterSet& set,
                         MessageSink& sink, long& pointCount, const ProgressCallback& progress = {});

// "PROCEDURA TERMINATA CON SUCCESSO" / "APPLICATI:  n  PARAMETRI" / "A:  n  PUNTI".
// countTextIsCp1252: the count text came from a plain-text file.
Message PlaneApplicationSummary(const PlaneParameterSet& set, long pointCount, bool countTextIsCp1252);

}  // namespace prisk
