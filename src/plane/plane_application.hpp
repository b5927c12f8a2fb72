#pragma once
// Application of a plane parameter file to points given by North and East in
// the departure system: the parameter set, its readers (plain text and
// workbook), the transformation of one point and the results writers.

#include <functional>
#include <string>
#include <vector>

#include "datafiles/file_kind.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/workbook.hpp"
#include "plane/plane_adjustment.hpp"
#include "shell/messages.hpp"

namespace prisk {

// The parameters of one parameter file. count 0 is the state of no valid
// parameters (a window that has read none, or a file in error).
struct PlaneParameterSet {
  std::string countText;  // as read: Windows-1252 from a text file, UTF-8 from a workbook
  int count = 0;          // countText rounded half to even, valid 1..5
  PlaneVariant variant = PlaneVariant::Rotation;
  double tn = 0, te = 0;  // metres
  double r = 0;           // radians
  double s = 1;           // variants 2 and 4
  double sn = 1, se = 1;  // variant 5

  bool Valid() const { return count >= 1 && count <= 5; }
};

// The parameters a variant reads, in file order: "R"; "TN", "TE"; ...
std::vector<std::string> PlaneParameterNames(PlaneVariant variant);

// The lines of a plain-text parameter file: count, variant and one value per
// parameter of the variant, each the second blank-separated word of its
// line (commas taken as decimal points in the value lines). An empty line, a
// file that ends early, a variant outside 0..5 or a count outside 1..5 is an
// error. Pure: returns false and leaves `set` invalid on error.
bool ParsePlaneParameterLines(const std::vector<std::string>& lines, PlaneParameterSet& set);

// Reads a parameter file of the given kind. On any error shows
// "ERRORE NEL FILE DEI PARAMETRI" (a workbook cell that holds no number is
// named on a second line) and leaves `set` invalid; a plain-text file that
// cannot be opened or read (a folder, a line over 16 MB, a NUL byte) gets
// instead the file error of the data files (ReadFirstLines), a workbook that
// cannot be opened the workbook's. Lines may end with CR LF, LF or CR.
bool ReadPlaneParameters(const std::string& path, FileKind kind, char decimalSeparator, MessageSink& sink,
                         PlaneParameterSet& set);
// The workbook kind read from a workbook already open: the same checks and
// messages as ReadPlaneParameters.
bool ReadPlaneParameterWorkbook(const WorkbookReader& book, char decimalSeparator, MessageSink& sink,
                                PlaneParameterSet& set);

// Arrival coordinates of one point by the model of the set's variant.
struct PlanePoint {
  double north = 0;
  double east = 0;
};
PlanePoint ApplyPlaneParameters(const PlaneParameterSet& set, double north, double east);

// The window's display texts of the parameters (UTF-8): TN, TE "######0.000",
// R as "#0° #0' #0.0000''", S, SN, SE "##0.000000000".
std::string PlaneParameterDisplay(const PlaneParameterSet& set, const std::string& name, char decimalSeparator);

// Called after each point line/row written: done runs 1..total.
using ProgressCallback = std::function<void(long done, long total)>;

struct PlaneResultsNames {
  std::string parameters;  // FileBaseName of each path, UTF-8
  std::string data;
  std::string results;
};

// Writes the results file of the points (values[0] North, values[1] East)
// and their transforms, plain text or workbook. The file appears under
// `path` only when complete; on failure shows the file error and returns
// false.
bool WritePlaneResultsText(const std::string& path, const PlaneParameterSet& set,
                           const std::vector<PointRecord>& points, const std::vector<PlanePoint>& arrival,
                           const PlaneResultsNames& names, char decimalSeparator, MessageSink& sink,
                           const ProgressCallback& progress = {});
void FillPlaneResultsWorkbook(WorkbookWriter& book, const PlaneParameterSet& set,
                              const std::vector<PointRecord>& points, const std::vector<PlanePoint>& arrival,
                              const PlaneResultsNames& names, char decimalSeparator,
                              const ProgressCallback& progress = {});

}  // namespace prisk
