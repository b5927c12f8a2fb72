/*
 * Runs the two spatial procedures end to end. The estimation reads double points, adjusts the
 * parameters and writes the report, parameter and diagnostics files; the application moves single
 * points with a loaded parameter set and writes the results. Each run first walks a chain of path
 * checks, where the first failure shows one warning and stops. It then reads the data file and
 * refuses any non-finite coordinate before computing anything. Messages go through the caller's
 * MessageSink, and results land in the caller's structs and vectors, which the file writers read
 * through pointers.
 */
#include "spatial/spatial_runs.hpp"

#include <cmath>

#include "adjustment/diagnostics_files.hpp"
#include "datafiles/data_files.hpp"
#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"
#include "shell/paths.hpp"
#include "spatial/spatial_diagnostics.hpp"

namespace prisk {
namespace {

// Gives false, after showing the write-error message with the writer's path and error, when the
// writer cannot put its file in place; the run then stops.
bool Commit(TextFileWriter& writer, MessageSink& sink) {
  if (writer.Commit()) return true;
  sink.Show(FileErrorMessage(FileAction::Write, writer.path(), writer.error()));
  return false;
}

// Checked in order: the three paths present, then no two of data, report and parameter file the
// same. Only the first failing check warns, so one click shows one message; true when none fails.
bool CheckEstimationPaths(const SpatialEstimationRequest& r, MessageSink& sink) {
  if (r.dataPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"});
  } else if (r.reportPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"});
  } else if (r.parameterPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I PARAMETRI"});
  } else if (SameFile(r.reportPath, r.dataPath)) {
    sink.Warning({"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"});
  } else if (SameFile(r.parameterPath, r.reportPath)) {
    sink.Warning({"IL FILE DEI RISULTATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"});
  } else if (SameFile(r.parameterPath, r.dataPath)) {
    sink.Warning({"IL FILE DEI DATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"});
  } else {
    return true;
  }
  return false;
}


// The report, the parameter file and the diagnostics (and its JSON form),
// put in place together: a run never leaves a report without its
// parameters, nor the previous ones half replaced.
bool WriteEstimationFiles(const SpatialEstimationRequest& r, const SpatialReportInput& input,
                          const EstimationDiagnostics& diagnostics, MessageSink& sink) {
  // Both outputs share the request's kind. Plain text gets its lines computed here, while a
  // workbook gets a fill callback that WriteOutputFiles runs later.
  OutputFile report(r.reportPath, r.kind);
  OutputFile parameters(r.parameterPath, r.kind);
  if (r.kind == FileKind::Ascii) {
    report.lines = SpatialReportLines(input);
    parameters.lines = SpatialParameterLines(input);
  } else {
    // The lambdas capture `input` by reference, which holds because WriteOutputFiles runs them
    // before this function returns.
    report.fill = [&](WorkbookWriter& book) { WriteSpatialReportWorkbook(input, book); };
    parameters.fill = [&](WorkbookWriter& book) { WriteSpatialParameterWorkbook(input, book); };
  }
  // The diagnostics files are appended to the same list, so they are written in one step with the
  // report and the parameters.
  std::vector<OutputFile> files{report, parameters};
  AppendDiagnosticsFiles(files, diagnostics, {input.dataName, input.reportName}, r.reportPath, r.kind,
                         r.decimalSeparator, r.jsonPath);
  return WriteOutputFiles(files, sink);
}

// Plain-text identifiers stay Windows-1252 bytes and are converted only for messages; workbook
// identifiers are already UTF-8.
std::string Displayed(const std::string& id, FileKind kind) {
  return kind == FileKind::Ascii ? Cp1252ToUtf8(id) : id;
}

// A number beyond the range of a double (1E400 in a file reads as infinite)
// would spread infinities and NaN through the normal equations or the moved
// point into the files: the run names the point and stops.
bool FiniteCoordinates(const PointRecord& rec, FileKind kind, MessageSink& sink) {
  // Stops at the first non-finite value, so only the first bad point of a file is named.
  for (double v : rec.values) {
    if (!std::isfinite(v)) {
      sink.Warning({"COORDINATE NON VALIDE NEL PUNTO " + Displayed(rec.id, kind), "VERIFICARE LA CORRETTEZZA DEI DATI"});
      return false;
    }
  }
  return true;
}

}  // namespace

// Unlike the estimation checks, the parameter path and whether its set loaded come first, before
// the data and results paths.
bool CheckSpatialApplication(const SpatialApplicationRequest& r, bool loaded, MessageSink& sink) {
  if (r.parameterPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE  DEI PARAMETRI"});
  } else if (!loaded) {
    sink.Warning({"ERRORE NEL FILE DEI PARAMETRI"});
  } else if (r.dataPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"});
  } else if (r.resultsPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"});
  } else if (SameFile(r.resultsPath, r.dataPath)) {
    sink.Warning({"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"});
  } else if (SameFile(r.parameterPath, r.resultsPath)) {
    sink.Warning({"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "});
  } else if (SameFile(r.parameterPath, r.dataPath)) {
    sink.Warning({"IL FILE DEI DATI HA  ", "LO STESSO DEL FILE PARAMETRI  "});
  } else {
    return true;
  }
  return false;
}

std::optional<Ellipsoid> ChosenEllipsoid(bool departure, int index, std::optional<double> a,
                                         std::optional<double> invF, MessageSink& sink) {
  // A table entry ignores a and invF; only the user index reads them.
  if (index != kUserEllipsoidIndex) return EllipsoidByIndex(index);
  // A number beyond the range of a double ("1E400" reads as infinite) is no
  // value the user can mean: the ellipsoid counts as not defined.
  if (!a || !invF || !std::isfinite(*a) || !std::isfinite(*invF)) {
    sink.Warning({departure ? "ELLISSOIDE DI PARTENZA  " : "ELLISSOIDE DI ARRIVO  ", "NON DEFINITO"});
    return std::nullopt;
  }
  // A semi-axis that is not a positive length ("abc" typed reads as 0) would
  // give no ellipsoid at all: refused before the run, with what to type.
  if (!(*a > 0.0)) {
    sink.Warning({"VALORE DEL SEMIASSE MAGGIORE   ", departure ? "DELL'ELLISSOIDE DI PARTENZA NON VALIDO"
                                                             : "DELL'ELLISSOIDE DI ARRIVO NON VALIDO",
                  "INDICARE UN NUMERO MAGGIORE DI ZERO, IN METRI"});
    return std::nullopt;
  }
  // Only a 1/f of exactly zero is refused here.
  if (*invF == 0.0) {
    sink.Warning({"VALORE DELLO SCHIACCIAMENTO   ", departure ? "DELL'ELLISSOIDE DI PARTENZA NON VALIDO"
                                                             : "DELL'ELLISSOIDE DI ARRIVO NON VALIDO"});
    return std::nullopt;
  }
  return UserEllipsoid(*a, *invF);
}

bool RunSpatialEstimation(const SpatialEstimationRequest& r, MessageSink& sink, SpatialEstimationResult& result) {
  // The diagnostics check also covers the diagnostics file beside the report and the JSON path, so
  // nothing is read or computed toward a name that collides.
  if (!CheckEstimationPaths(r, sink)) return false;
  if (!CheckDiagnosticsPaths(r.dataPath, r.reportPath, r.parameterPath, DiagnosticsFilePath(r.reportPath, r.kind),
                             r.jsonPath, sink))
    return false;

  std::vector<PointRecord> records;
  // Six values per record, copied in order after the identifier into each double point below.
  if (ReadDataFilePoints(r.dataPath, r.kind, PointLayout{6, true}, r.capacity, r.decimalSeparator, sink,
                         records) != ReadStatus::Ok)
    return false;
  // Every record is checked before any is converted, so a bad coordinate stops the run with
  // result.points untouched.
  for (const PointRecord& rec : records)
    if (!FiniteCoordinates(rec, r.kind, sink)) return false;
  result.points.clear();
  result.points.reserve(records.size());
  // The identifiers are moved out of the records, which are not used afterwards.
  for (PointRecord& rec : records) {
    const auto& v = rec.values;
    result.points.push_back({std::move(rec.id), v[0], v[1], v[2], v[3], v[4], v[5], rec.code});
  }

  // The estimation uses the n of the variant that SpatialVariantByCount gives for r.n, not r.n
  // directly.
  const int n = SpatialVariantByCount(r.n).n;
  if (EstimateSpatialParameters(result.points, n, r.departure, r.arrival, r.decimalSeparator, sink,
                                result.estimate) != EstimateStatus::Ok)
    return false;
  const bool cp1252 = r.kind == FileKind::Ascii;
  result.diagnostics = SpatialDiagnostics(result.points, result.estimate, r.tests, cp1252);
  // Snooping runs before the report input is built, so the files describe the estimate and
  // diagnostics left in `result` after it.
  if (r.snoop) {
    // Every estimation without a removed point is a run of its own over the
    // points left; its messages (none when it succeeds) are not shown.
    SnoopPoints(result.points, result.estimate, result.diagnostics,
                [&](const std::vector<spatial::DoublePoint>& points, SpatialEstimate& estimate,
                    EstimationDiagnostics& next) {
                  // `quiet` keeps each trial's messages from the user; a failed trial gives false
                  // to SnoopPoints.
                  RecordingSink quiet;
                  if (EstimateSpatialParameters(points, n, r.departure, r.arrival, r.decimalSeparator, quiet,
                                                estimate) != EstimateStatus::Ok)
                    return false;
                  next = SpatialDiagnostics(points, estimate, r.tests, cp1252);
                  return true;
                });
  }

  // The writers read the points and estimate through pointers into `result`, the same ones the
  // caller keeps after the run.
  SpatialReportInput input;
  input.dataName = FileBaseName(r.dataPath);
  input.reportName = FileBaseName(r.reportPath);
  input.parameterName = FileBaseName(r.parameterPath);
  input.departure = r.departure;
  input.arrival = r.arrival;
  input.points = &result.points;
  input.estimate = &result.estimate;
  input.decimalSeparator = r.decimalSeparator;
  return WriteEstimationFiles(r, input, result.diagnostics, sink);
}

// Only builds the message; the caller shows it after filling its display. The point count is cast
// to double for NumberText.
Message SpatialEstimationSummary(const SpatialEstimationResult& result) {
  const SpatialEstimate& e = result.estimate;
  return Message{MessageIcon::Information,
                 {},
                 {"PROCEDURA TERMINATA CON SUCCESSO", "CALCOLATI:  " + NumberText(e.n) + "  PARAMETRI",
                  "UTILIZZANDO:  " + NumberText(e.m) + "  VINCOLI",
                  "RELATIVI A :  " + NumberText(static_cast<double>(result.points.size())) + "  PUNTI DOPPI",
                  "RIDONDANZA:  " + NumberText(e.redundancy())}};
}

bool RunSpatialApplication(const SpatialApplicationRequest& r, const std::optional<SpatialParameterSet>& loaded,
                           MessageSink& sink, std::vector<SpatialPoint>& points) {
  // On false the warning is already shown. Past this check `loaded` holds a value, which the next
  // line relies on.
  if (!CheckSpatialApplication(r, loaded.has_value(), sink)) return false;
  const SpatialParameterSet& set = *loaded;

  std::vector<PointRecord> records;
  if (ReadDataFilePoints(r.dataPath, r.kind, PointLayout{3, false}, r.capacity, r.decimalSeparator, sink,
                         records) != ReadStatus::Ok)
    return false;
  // An empty data file is refused here with an error.
  if (records.empty()) {
    sink.Error({"ERRORE NELLA LETTURA DELLE COORDINATE"});
    return false;
  }
  for (const PointRecord& rec : records)
    if (!FiniteCoordinates(rec, r.kind, sink)) return false;
  points.clear();
  points.reserve(records.size());
  for (PointRecord& rec : records) {
    SpatialPoint p;
    p.id = std::move(rec.id);
    p.lat = rec.values[0];
    p.lon = rec.values[1];
    p.h = rec.values[2];
    // The first point ApplySpatialParameters refuses ends the run before any file is opened,
    // though earlier points already sit in `points`.
    if (!ApplySpatialParameters(set, p)) {
      sink.Warning({"IL PUNTO " + Displayed(p.id, r.kind) + " SI TROVA SULL'ASSE DELL'ELLISSOIDE (POLO):",
                    "LA DIFFERENZA DI LONGITUDINE NON E' CALCOLABILE.", "NESSUN FILE E' STATO SCRITTO"});
      return false;
    }
    points.push_back(std::move(p));
  }

  SpatialResultsInput input;
  input.parameterName = FileBaseName(r.parameterPath);
  input.dataName = FileBaseName(r.dataPath);
  input.resultsName = FileBaseName(r.resultsPath);
  input.set = &set;
  input.points = &points;
  input.decimalSeparator = r.decimalSeparator;
  // Plain text is streamed line by line with progress. A creation failure warns before anything is
  // written, and Commit puts the file in place only at the end.
  if (r.kind == FileKind::Ascii) {
    TextFileWriter writer(r.resultsPath);
    if (!writer.ok()) {
      sink.Show(FileErrorMessage(FileAction::Create, writer.path(), writer.error()));
      return false;
    }
    SpatialResultsLines(input, [&](const std::string& line) { writer.WriteLine(line); }, r.progress);
    if (!Commit(writer, sink)) return false;
  } else {
    // A workbook is filled in memory and saved once; SaveWorkbook shows its own failure.
    std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(r.resultsPath);
    WriteSpatialResultsWorkbook(input, *book, r.progress);
    if (!SaveWorkbook(*book, sink)) return false;
  }

  // The count is shown as the parameter file held it, not as the parsed n.
  sink.Information({"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  " + set.countText + "  PARAMETRI",
                    "A:  " + NumberText(static_cast<double>(points.size())) + "  PUNTI"});
  return true;
}

}  // namespace prisk
