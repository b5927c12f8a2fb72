#pragma once
// The report and the parameter file of a plane estimation, in both kinds:
// plain text (Windows-1252, CR LF, through TextFileWriter) and workbook.

#include <string>
#include <vector>

#include "datafiles/workbook.hpp"
#include "plane/plane_adjustment.hpp"
#include "shell/messages.hpp"

namespace prisk {

// FileBaseName of the three chosen paths (UTF-8), written as labels.
struct PlaneFileNames {
  std::string data;
  std::string report;
  std::string parameters;
};

// The lines of the plain-text report, Windows-1252 bytes without line ends,
// numbers in the user's notation (decimalSeparator). Identifiers are copied
// as read. When the system is isodetermined the
// places of sigma0, the e.q.m. and the residuals are left blank.
std::vector<std::string> PlaneReportLines(const std::vector<PlaneDoublePoint>& table, const PlaneEstimate& est,
                                          const PlaneFileNames& names, char decimalSeparator);

// The lines of the plain-text parameter file: "Parametri:    n", "Tipo:    v"
// and one line per parameter with GeneralNumberText of the full double in the
// user's notation (decimalSeparator).
std::vector<std::string> PlaneParameterLines(const PlaneEstimate& est, char decimalSeparator);

// The cells of the workbook report. With a decimal comma the coordinates,
// parameter values and e.q.m. are numbers (R as packed gg.ppssdddd), else the
// formatted texts. An isodetermined system leaves out sigma0 and the
// residual table.
void FillPlaneReportWorkbook(WorkbookWriter& book, const std::vector<PlaneDoublePoint>& table,
                             const PlaneEstimate& est, const PlaneFileNames& names, char decimalSeparator);

// The cells of the workbook parameter file: B1 the count (text), B2 the
// variant, B3 down the values at full precision (R in radians).
void FillPlaneParameterWorkbook(WorkbookWriter& book, const PlaneEstimate& est);

}  // namespace prisk
