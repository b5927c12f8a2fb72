#pragma once
// The diagnostics file of an estimation run, beside its report and in the
// run's kind (plain text or workbook), and the command line's JSON form of
// the same content.
//
// Plain-text lines are Windows-1252 bytes without their CR LF, numbers in the
// user's notation; workbook texts UTF-8 with numbers as number cells; JSON
// lines UTF-8 (RFC 8259) with numbers in the shortest form that reads back.

#include <string>
#include <vector>

#include "adjustment/estimation_diagnostics.hpp"
#include "datafiles/data_files.hpp"
#include "datafiles/file_kind.hpp"
#include "datafiles/workbook.hpp"
#include "shell/messages.hpp"

namespace prisk {

// "<report name>_diagnostica" beside the report: ".txt" for plain text,
// ".xls" when the report is a legacy workbook (its name ends in ".xls", any
// case), ".xlsx" otherwise. DiagnosticsFilePath("C:\\lavori\\rete.xlsx",
// FileKind::Excel) == "C:\\lavori\\rete_diagnostica.xlsx".
std::string DiagnosticsFilePath(const std::string& reportPath, FileKind kind);

// The same-file checks of the diagnostics outputs, made after those of the
// data, report and parameter files: the diagnostics file, and the JSON file
// when one is asked (`json` not empty), must be none of those nor each
// other. The first clash shows its warning ("IL FILE DEI DATI E QUELLO  " /
// "DELLA DIAGNOSTICA SONO LO STESSO", and so on for the report, the
// parameters and the diagnostics file) and gives false.
bool CheckDiagnosticsPaths(const std::string& data, const std::string& report, const std::string& parameters,
                           const std::string& diagnostics, const std::string& json, MessageSink& sink);

// The information shown after a run with data snooping:
// "RICERCA DEGLI ERRORI GROSSOLANI", "PUNTI ESCLUSI:  n", one line per point
// removed ("<id>  COMPONENTE <axis>  W = <w>", TAU for Pope's test), and when
// the search stopped short, the point it stopped at and why.
Message SnoopMessage(const EstimationDiagnostics& diagnostics, char decimalSeparator);

// FileBaseName (UTF-8) of the files a diagnostics file names.
struct DiagnosticsNames {
  std::string data;
  std::string report;
};

// An identifier as messages and windows show it (UTF-8).
std::string DisplayedId(const EstimationDiagnostics& diagnostics, const std::string& id);
// "Nord", "Est" or "Quota" for the component 'N', 'E' or 'U'.
std::string AxisName(char axis);

std::vector<std::string> DiagnosticsLines(const EstimationDiagnostics& diagnostics, const DiagnosticsNames& names,
                                          char decimalSeparator);
void WriteDiagnosticsWorkbook(const EstimationDiagnostics& diagnostics, const DiagnosticsNames& names,
                              WorkbookWriter& book);

// The JSON document: keys "test" ("w" or "tau"), "alpha", "beta", "sigma0",
// "sigma_apriori", "redundancy", "global_test" (null or {"statistic",
// "critical", "passed"}), "critical_value", "points" ({"id", "code",
// "components": [{"axis", "used", "residual", "redundancy_number", "w",
// "mdb", "external_reliability", "uncontrolled", "suspect"}]}),
// "parameters", "covariance", "correlation", "excluded" (the identifiers in
// order of removal) and "exclusions" ({"id", "axis", "w"}). A value that is
// not defined is null.
std::vector<std::string> DiagnosticsJsonLines(const EstimationDiagnostics& diagnostics);

// Adds to the files of an estimation run its diagnostics file beside the
// report, in the run's kind, and the JSON form when `jsonPath` is given.
// `diagnostics` must outlive the writing of `files`.
void AppendDiagnosticsFiles(std::vector<OutputFile>& files, const EstimationDiagnostics& diagnostics,
                            const DiagnosticsNames& names, const std::string& reportPath, FileKind kind,
                            char decimalSeparator, const std::string& jsonPath);

}  // namespace prisk
