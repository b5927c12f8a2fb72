/*
 * Runs the two plane tools from their checks to their written files. RunPlaneEstimation checks the
 * three paths and those of the diagnostics, reads the double points, refuses any non-finite
 * coordinate, estimates, optionally snoops, then hands the report, the parameter file and the
 * diagnostics files to one WriteOutputFiles call. The caller's estimate and diagnostics are
 * replaced only after that call succeeds. RunPlaneApplication first runs CheckPlaneApplication,
 * then reads single points, applies the set, checks every transformed point and writes the results
 * as text or workbook. FiniteCoordinates serves both runs, and the two summaries build the message
 * shown after a true return.
 */
#include "plane/plane_runs.hpp"

#include <cmath>
#include <initializer_list>

#include "adjustment/diagnostics_files.hpp"
#include "datafiles/data_files.hpp"
#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"
#include "plane/plane_diagnostics.hpp"
#include "plane/plane_report.hpp"
#include "shell/paths.hpp"

namespace prisk {
namespace {

// A number too large for a double (1E400 in a file reads as infinite) would
// give infinite or undefined results: the run names the point and stops.
bool FiniteCoordinates(const std::string& id, std::initializer_list<double> values, FileKind kind,
                       MessageSink& sink) {
  for (double v : values) {
    if (!std::isfinite(v)) {
      // A plain-text identifier is Windows-1252 bytes and is turned into UTF-8 for the message,
      // while a workbook identifier is used as read. The loop returns at the first non-finite
      // value, so one call shows at most one warning.
      sink.Warning({"COORDINATE NON VALIDE NEL PUNTO " + (kind == FileKind::Ascii ? Cp1252ToUtf8(id) : id),
                    "VERIFICARE LA CORRETTEZZA DEI DATI"});
      return false;
    }
  }
  return true;
}

}  // namespace

bool RunPlaneEstimation(const PlaneEstimationRequest& rq, std::vector<PlaneDoublePoint>& table,
                        PlaneEstimate& estimate, MessageSink& sink) {
  EstimationDiagnostics diagnostics;
  // For callers that do not need the diagnostics: a local object receives them and is dropped on
  // return.
  return RunPlaneEstimation(rq, table, estimate, diagnostics, sink);
}

bool RunPlaneEstimation(const PlaneEstimationRequest& rq, std::vector<PlaneDoublePoint>& table,
                        PlaneEstimate& estimate, EstimationDiagnostics& diagnostics, MessageSink& sink) {
  // Checks, in the order of the window.
  if (rq.dataPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"});
    return false;
  }
  if (rq.reportPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"});
    return false;
  }
  if (rq.parameterPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I PARAMETRI"});
    return false;
  }
  // Each pair of paths is compared once, and only the first equal pair found gives its warning.
  if (SameFile(rq.reportPath, rq.dataPath)) {
    sink.Warning({"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"});
    return false;
  }
  if (SameFile(rq.parameterPath, rq.reportPath)) {
    sink.Warning({"IL FILE DEI RISULTATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"});
    return false;
  }
  if (SameFile(rq.parameterPath, rq.dataPath)) {
    sink.Warning({"IL FILE DEI DATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"});
    return false;
  }
  if (!CheckDiagnosticsPaths(rq.dataPath, rq.reportPath, rq.parameterPath, DiagnosticsFilePath(rq.reportPath, rq.kind),
                             rq.jsonPath, sink))
    return false;

  // Reading: identifier, N, E, N', E' and the flag.
  std::vector<PointRecord> records;
  // Each record carries four values (N, E, N', E') plus the flag that becomes r.code. rq.capacity
  // bounds how many points may be read.
  if (ReadDataFilePoints(rq.dataPath, rq.kind, PointLayout{4, true}, rq.capacity, rq.decimalSeparator, sink,
                         records) != ReadStatus::Ok) {
    return false;
  }
  table.clear();
  table.reserve(records.size());
  for (PointRecord& r : records) {
    if (!FiniteCoordinates(r.id, {r.values[0], r.values[1], r.values[2], r.values[3]}, rq.kind, sink)) {
      // Cleared so a refused coordinate leaves no partial table. A later failure, such as the
      // estimation, keeps the full table.
      table.clear();
      return false;
    }
    // The identifier is moved out because records is not read again after this loop.
    table.push_back(PlaneDoublePoint{std::move(r.id), r.values[0], r.values[1], r.values[2], r.values[3], r.code});
  }

  PlaneEstimate est;
  // The estimate is built in a local, so a failure here or in writing leaves the caller's estimate
  // untouched.
  if (!EstimatePlaneParameters(table, rq.variant, rq.decimalSeparator, sink, est)) return false;
  const bool cp1252 = rq.kind == FileKind::Ascii;
  // cp1252 tells the diagnostics that identifiers from a plain-text file are Windows-1252 bytes.
  EstimationDiagnostics diag = PlaneDiagnostics(table, est, rq.tests, cp1252);
  if (rq.snoop) {
    // Every estimation without a removed point is a run of its own over the
    // points left; its messages (none when it succeeds) are not shown.
    SnoopPoints(table, est, diag,
                [&](const std::vector<PlaneDoublePoint>& points, PlaneEstimate& trial, EstimationDiagnostics& next) {
                  // The recording sink is dropped when the lambda returns, so a trial's messages
                  // are never shown. A failed trial returns false to SnoopPoints.
                  RecordingSink quiet;
                  if (!EstimatePlaneParameters(points, rq.variant, rq.decimalSeparator, quiet, trial)) return false;
                  next = PlaneDiagnostics(points, trial, rq.tests, cp1252);
                  return true;
                });
  }

  const PlaneFileNames names{FileBaseName(rq.dataPath), FileBaseName(rq.reportPath),
                             FileBaseName(rq.parameterPath)};
  // The report and the parameter file, put in place together: a run never
  // leaves a report without its parameters, nor the previous ones half replaced.
  OutputFile report(rq.reportPath, rq.kind);
  OutputFile parameters(rq.parameterPath, rq.kind);
  if (rq.kind == FileKind::Ascii) {
    report.lines = PlaneReportLines(table, est, names, rq.decimalSeparator);
    parameters.lines = PlaneParameterLines(est, rq.decimalSeparator);
  } else {
    // These lambdas capture table, est and names by reference and run only inside
    // WriteOutputFiles. That is why est is moved into estimate only after the write.
    report.fill = [&](WorkbookWriter& book) { FillPlaneReportWorkbook(book, table, est, names, rq.decimalSeparator); };
    parameters.fill = [&](WorkbookWriter& book) { FillPlaneParameterWorkbook(book, est); };
  }
  // The vector holds copies of the two OutputFile objects, and their fill functions still refer to
  // the locals above.
  std::vector<OutputFile> files{report, parameters};
  AppendDiagnosticsFiles(files, diag, {names.data, names.report}, rq.reportPath, rq.kind, rq.decimalSeparator,
                         rq.jsonPath);
  const bool written = WriteOutputFiles(files, sink);
  if (!written) return false;
  // Only a successful write replaces the caller's estimate and diagnostics.
  estimate = std::move(est);
  diagnostics = std::move(diag);
  return true;
}

// The read, equation and redundancy counts go through NumberText as doubles; nPar is passed as it
// is.
Message PlaneEstimationSummary(const PlaneEstimate& est) {
  Message m;
  m.icon = MessageIcon::Information;
  m.lines = {"PROCEDURA TERMINATA CON SUCCESSO",
             "CALCOLATI:  " + NumberText(est.nPar) + "  PARAMETRI",
             "PUNTI DOPPI:  " + NumberText(static_cast<double>(est.nRead)),
             "VINCOLI:         " + NumberText(static_cast<double>(est.nEq)),
             "RIDONDANZA: " + NumberText(static_cast<double>(est.Redundancy()))};
  return m;
}

// The set's validity is checked before the data and results paths, so an invalid set is reported
// even when those paths are also missing.
bool CheckPlaneApplication(const PlaneApplicationRequest& rq, const PlaneParameterSet& set, MessageSink& sink) {
  if (rq.parameterPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI PARAMETRI "});
    return false;
  }
  if (!set.Valid()) {
    sink.Warning({"NON SONO STATI LETTI  ", "PARAMETRI VALIDI"});
    return false;
  }
  if (rq.dataPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"});
    return false;
  }
  if (rq.resultsPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"});
    return false;
  }
  if (SameFile(rq.resultsPath, rq.dataPath)) {
    sink.Warning({"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"});
    return false;
  }
  if (SameFile(rq.parameterPath, rq.resultsPath)) {
    sink.Warning({"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "});
    return false;
  }
  if (SameFile(rq.parameterPath, rq.dataPath)) {
    sink.Warning({"IL FILE DEI DATI HA  ", "LO STESSO DEL FILE PARAMETRI  "});
    return false;
  }
  return true;
}

bool RunPlaneApplication(const PlaneApplicationRequest& rq, const PlaneParameterSet& set, MessageSink& sink,
                         long& pointCount, const ProgressCallback& progress) {
  // Zeroed first, so every false return leaves a count of 0.
  pointCount = 0;
  if (!CheckPlaneApplication(rq, set, sink)) return false;

  std::vector<PointRecord> points;
  // Two coordinates per record and no flag.
  if (ReadDataFilePoints(rq.dataPath, rq.kind, PointLayout{2, false}, rq.capacity, rq.decimalSeparator, sink,
                         points) != ReadStatus::Ok) {
    return false;
  }
  // A file read without error but holding no point still stops the run.
  if (points.empty()) {
    sink.Error({"ERRORE NELLA LETTURA DELLE COORDINATE"});
    return false;
  }
  for (const PointRecord& p : points) {
    // Every input point is checked before any of them is transformed.
    if (!FiniteCoordinates(p.id, {p.values[0], p.values[1]}, rq.kind, sink)) return false;
  }
  std::vector<PlanePoint> arrival(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // arrival[i] belongs to points[i]; both writers rely on the two vectors staying in the same
    // order.
    arrival[i] = ApplyPlaneParameters(set, points[i].values[0], points[i].values[1]);
    // Parameters that carry a point beyond the range of a double give no
    // coordinates to write.
    if (!FiniteCoordinates(points[i].id, {arrival[i].north, arrival[i].east}, rq.kind, sink)) return false;
  }
  const PlaneResultsNames names{FileBaseName(rq.parameterPath), FileBaseName(rq.dataPath),
                                FileBaseName(rq.resultsPath)};
  bool written;
  if (rq.kind == FileKind::Ascii) {
    written = WritePlaneResultsText(rq.resultsPath, set, points, arrival, names, rq.decimalSeparator, sink,
                                    progress);
  } else {
    written = WriteWorkbookFile(rq.resultsPath, sink, [&](WorkbookWriter& book) {
      FillPlaneResultsWorkbook(book, set, points, arrival, names, rq.decimalSeparator, progress);
    });
  }
  if (!written) return false;
  // Set only after the results file is written.
  pointCount = static_cast<long>(points.size());
  return true;
}

Message PlaneApplicationSummary(const PlaneParameterSet& set, long pointCount, bool countTextIsCp1252) {
  // The count shown is the set's own count text, converted when it came from a plain-text file,
  // not a recounted number.
  const std::string count = countTextIsCp1252 ? Cp1252ToUtf8(set.countText) : set.countText;
  Message m;
  m.icon = MessageIcon::Information;
  m.lines = {"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  " + count + "  PARAMETRI",
             "A:  " + NumberText(static_cast<double>(pointCount)) + "  PUNTI"};
  return m;
}

}  // namespace prisk
