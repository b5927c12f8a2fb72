#pragma once
// The files of a spatial estimation: the report (for people) and the
// parameter file (read back by the application), each as plain text or as a
// workbook, and the reader of the parameter file.
//
// Plain-text lines are Windows-1252 bytes without their CR LF; identifiers are
// copied as they were read. Workbook texts are UTF-8.

#include <optional>
#include <string>
#include <vector>

#include "datafiles/file_kind.hpp"
#include "datafiles/workbook.hpp"
#include "geodesy/ellipsoid.hpp"
#include "shell/messages.hpp"
#include "spatial/spatial_estimation.hpp"

namespace prisk {

// What the writers of a successful estimation run need.
struct SpatialReportInput {
  std::string dataName;       // FileBaseName of the data path
  std::string reportName;     // FileBaseName of the report path
  std::string parameterName;  // FileBaseName of the parameter path
  Ellipsoid departure;
  Ellipsoid arrival;
  const std::vector<spatial::DoublePoint>* points = nullptr;
  const SpatialEstimate* estimate = nullptr;
  char decimalSeparator = '.';  // the user's
};

// The plain-text report, line by line.
std::vector<std::string> SpatialReportLines(const SpatialReportInput& input);
// The plain-text parameter file, line by line (10 lines for n = 3, 14 for n = 7).
std::vector<std::string> SpatialParameterLines(const SpatialReportInput& input);

// The workbook report and parameter file, cell by cell (the caller saves).
void WriteSpatialReportWorkbook(const SpatialReportInput& input, WorkbookWriter& book);
void WriteSpatialParameterWorkbook(const SpatialReportInput& input, WorkbookWriter& book);

// A value handed to a workbook as text in a decimal-comma locale: NumberText
// without its leading blank (always a point), cut (not rounded) after
// `decimals` decimals; integer digits and a value without decimals are kept
// whole. CutNumberText(87.12399, 3) == "87.123".
std::string CutNumberText(double x, int decimals);

// A parameter file read back.
struct SpatialParameterSet {
  std::string departureName;   // as read (plain text: the first word only)
  std::string arrivalName;
  double departureA = 0.0;     // a and f as the file holds them (metres, flattening)
  double departureF = 0.0;
  double arrivalA = 0.0;
  double arrivalF = 0.0;
  Ellipsoid departure;         // resolved: a named entry's own values, or the file's for
  Ellipsoid arrival;           // "Definito_dall'utente"
  std::string countText;       // the count as read
  int n = 0;                   // 3..7
  SpatialParameters parameters{};  // Tx, Ty, Tz (m), Rx, Ry, Rz (rad), S (pure); absent ones 0
};

// Reads a parameter file of the given kind. Any fault (a line missing or
// empty, a name that does not resolve, n outside 3..7, Tx, Ty or Tz equal to
// 0) shows "ERRORE NEL FILE DEI PARAMETRI" and gives nullopt; a workbook cell
// holding text where a number is due is named in the message; a plain-text
// file that cannot be opened or read (a folder, a line over 16 MB, a NUL
// byte) gives the file-error warning of the data files (ReadFirstLines), a
// workbook that cannot be opened the workbook's. Lines may end with CR LF,
// LF or CR. `decimalSeparator` is the user's, for numbers held as text in
// workbook cells.
std::optional<SpatialParameterSet> ReadSpatialParameterFile(FileKind kind, const std::string& path,
                                                            char decimalSeparator, MessageSink& sink);

// The workbook kind read from a workbook already open: the same checks and
// messages as ReadSpatialParameterFile.
std::optional<SpatialParameterSet> ReadSpatialParameterWorkbook(const WorkbookReader& book, char decimalSeparator,
                                                                MessageSink& sink);

}  // namespace prisk
