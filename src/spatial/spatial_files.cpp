/*
 * Writes the spatial estimation report and the parameter file, each as plain text or workbook, and
 * reads a parameter file back. The report writers take a SpatialReportInput whose estimate and
 * points pointers must be set and use the texts FormatTexts left in the estimate; for an
 * isodetermined estimate the e.q.m., sigma0 and residuals are blank or left out. The parameter
 * writers produce the layout ReadPlainText and ReadCells expect: the ellipsoid names with a and f,
 * the count, then Tx..Tz and ParametersAfterTranslations(n). Both readers fill a
 * SpatialParameterSet and pass it through Complete, which rejects unusable values and resolves the
 * ellipsoids by name.
 */
#include "spatial/spatial_files.hpp"

#include <cmath>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"

namespace prisk {
namespace {

// Shown alone for a plain-text fault or a set rejected by Complete, and as the first line of the
// warning for a non-numeric cell.
const char kParameterFileError[] = "ERRORE NEL FILE DEI PARAMETRI";

// UTF-8 literal text to the bytes of a written line.
std::string W(std::string_view utf8) { return Utf8ToCp1252(utf8); }

std::string Str(double x) { return NumberText(x); }

// Clamped like any n, so an out-of-range n reports as the 7-parameter variant.
const SpatialVariant& VariantOf(const SpatialReportInput& in) {
  return SpatialVariantByCount(in.estimate->n);
}


// Indexed by parameter position, so p must lie in kTx..kS.
const char* ParameterLabel(int p) {
  static const char* labels[] = {"Tx", "Ty", "Tz", "Rx", "Ry", "Rz", "S"};
  return labels[p];
}

// --- plain-text report ------------------------------------------------------

std::string EllipsoidLine(const char* label, const Ellipsoid& e, char sep) {
  return std::string(label) + PadRight(e.name, 20) + "  " + FormatMask(e.a, "0000000.000", sep) + "  " +
         FormatMask(e.invF, "0.000000000", sep);
}

// Id padded to 8, the packed departure and arrival coordinates, then the use code.
std::string DataLine(const spatial::DoublePoint& p, char sep) {
  return PadRight(p.id, 8) + " " + FormatMask(p.lat, "00.00000000", sep) + " " +
         PadRight(" " + FormatMask(p.lon, "#0.00000000", sep), 12) +
         PadRight(" " + FormatMask(p.h, "###0.000", sep), 10) + " " +
         FormatMask(p.latArr, "00.00000000", sep) + " " +
         PadRight(" " + FormatMask(p.lonArr, "#0.00000000", sep), 12) +
         PadRight(" " + FormatMask(p.hArr, "###0.000", sep), 10) + "  " + Str(p.code);
}

std::string ResidualCell(double residual, bool blank, char sep) {
  // A blank cell keeps the 12-character width, so the code column stays aligned.
  if (blank) return PadLeft("", 12);
  return PadLeft(" " + FormatMask(residual, "#####0.000", sep) + "  ", 12);
}

}  // namespace

// Truncates, not rounds: 0.12345678 cut at 4 gives "0.1234". Leading blanks of NumberText are
// dropped first; a text with no point, or with no more decimals than asked, comes back whole.
std::string CutNumberText(double x, int decimals) {
  std::string t = NumberText(x);
  t.erase(0, t.find_first_not_of(' '));
  if (t.find_first_of("Ee") != std::string::npos) {
    // The exponent form of NumberText: below 1e-4 the cut leaves only zeros,
    // from 1e15 on the value has no decimals to cut.
    if (std::fabs(x) < 1.0) return std::string(x < 0 ? "-0." : "0.") + std::string(decimals, '0');
    return t;
  }
  const std::size_t point = t.find('.');
  if (point == std::string::npos || t.size() - point - 1 <= static_cast<std::size_t>(decimals)) return t;
  return t.substr(0, point + 1 + decimals);
}

std::vector<std::string> SpatialReportLines(const SpatialReportInput& in) {
  const char sep = in.decimalSeparator;
  const SpatialEstimate& e = *in.estimate;
  const SpatialVariant& variant = VariantOf(in);
  const std::vector<spatial::DoublePoint>& points = *in.points;
  const bool iso = e.isodetermined;
  std::vector<std::string> lines;
  lines.reserve(points.size() * 2 + 40);

  lines.push_back("RISULTATI DELLA TRASFORMAZIONE SPAZIALE");
  lines.push_back("  ");
  lines.push_back("File dati:               " + W(in.dataName));
  lines.push_back("File report:             " + W(in.reportName));
  lines.push_back("File parametri:          " + W(in.parameterName));
  // Heads over the ellipsoid lines, "a" above the semi-major axis column.
  lines.push_back(std::string(52, ' ') + "a" + std::string(13, ' ') + "1/f ");
  lines.push_back(EllipsoidLine("Ellissoide di partenza:   ", in.departure, sep));
  lines.push_back(EllipsoidLine("Ellissoide d'arrivo:      ", in.arrival, sep));
  lines.push_back("  ");
  lines.push_back("DATI");
  lines.push_back(std::string(" Punto  ") + "  Lat. part. " + " Lon.  part. " + " H part." + "  Lat. arrivo " +
                  " Lon. arrivo " + " H arr.  " + "in cal.");
  for (const spatial::DoublePoint& p : points) lines.push_back(DataLine(p, sep));
  lines.push_back("  ");
  lines.push_back("  ");
  lines.push_back(variant.reportHeading);
  lines.push_back("  ");
  lines.push_back("Parametri ed errori quadratici medi:");

  // Texts with a degree sign are made bytes before padding, so widths count
  // one byte per character.
  auto value = [&](int p) { return W(e.valueText[p]); };
  auto eqm = [&](int p) { return W(e.eqmText[p]); };
  const char* translationLabel[] = {"Tx = ", "Ty = ", "Tz = "};
  // Appended to the Tx, Ty and Tz lines in this order.
  const std::string counts[] = {"         Punti doppi: " + Str(static_cast<double>(points.size())),
                                "         Vincoli:     " + Str(e.m),
                                "         Ridondanza:  " + Str(e.redundancy())};
  for (int p = kTx; p <= kTz; ++p) {
    lines.push_back(translationLabel[p] + PadLeft(value(p) + " m", 18) + "     +/-  " +
                    PadLeft(eqm(p) + "  ", 17) + counts[p]);
  }
  for (int p : ParametersAfterTranslations(variant.n)) {
    if (p == kS) {
      // S is shown in ppm from its value text; rotations come from their angle texts.
      lines.push_back("S  =  " + PadLeft(value(p) + " ppm", 20) + "  +/-  " + PadLeft(eqm(p) + " ", 17));
    } else {
      lines.push_back(std::string(ParameterLabel(p)) + " =  " + PadLeft(value(p), 18) + "    +/-  " +
                      PadLeft(eqm(p), 18));
    }
  }
  lines.push_back("  ");
  // sigma0Text is empty when isodetermined, so the line then shows only " m".
  lines.push_back(W("Errore medio dell'unità di peso:       ") + W(e.sigma0Text) + " m");
  lines.push_back("  ");
  lines.push_back("  ");
  lines.push_back("RESIDUI DEI PUNTI NEI SISTEMI EULERIANI (metri):");
  lines.push_back("  ");
  lines.push_back(std::string(" Punto  ") + " Delta Nord " + "  Delta Est " + " Delta Quota" + " in cal.");
  for (std::size_t k = 0; k < points.size(); ++k) {
    // residuals stays empty when isodetermined, so it is not indexed then and all three cells are
    // blank.
    const SpatialResiduals r = iso ? SpatialResiduals{} : e.residuals[k];
    lines.push_back(PadRight(points[k].id, 8) + ResidualCell(r.north, iso, sep) +
                    ResidualCell(r.east, iso, sep) + ResidualCell(r.up, iso, sep) + "  " +
                    Str(points[k].code));
  }
  return lines;
}

// The text read by ReadPlainText: name lines with a label then the name, a and f alone on their
// lines, the count after its label, then "label=" lines. GeneralNumberText keeps full precision;
// rotations are in radians and S a pure number.
std::vector<std::string> SpatialParameterLines(const SpatialReportInput& in) {
  const char sep = in.decimalSeparator;
  const SpatialEstimate& e = *in.estimate;
  std::vector<std::string> lines;
  lines.push_back("Partenza:     " + PadRight(in.departure.name, 20));
  lines.push_back(PrintedNumberText(in.departure.a, sep));
  // The flattening itself, as ReadPlainText reads back into departureF.
  lines.push_back(PrintedNumberText(in.departure.f, sep));
  lines.push_back("Arrivo:       " + PadRight(in.arrival.name, 20));
  lines.push_back(PrintedNumberText(in.arrival.a, sep));
  lines.push_back(PrintedNumberText(in.arrival.f, sep));
  lines.push_back("Parametri:    " + std::to_string(e.n));
  for (int p = kTx; p <= kTz; ++p)
    lines.push_back(std::string(ParameterLabel(p)) + "=    " + GeneralNumberText(e.parameters[p], sep));
  for (int p : ParametersAfterTranslations(e.n))
    lines.push_back(std::string(ParameterLabel(p)) + "=    " + GeneralNumberText(e.parameters[p], sep));
  return lines;
}

void WriteSpatialReportWorkbook(const SpatialReportInput& in, WorkbookWriter& book) {
  const char sep = in.decimalSeparator;
  const bool comma = sep == ',';
  const SpatialEstimate& e = *in.estimate;
  const SpatialVariant& variant = VariantOf(in);
  const std::vector<spatial::DoublePoint>& points = *in.points;

  book.WriteText(1, 1, "RISULTATI DELLA TRASFORMAZIONE SPAZIALE");
  book.WriteText(2, 1, "File dati:");
  book.WriteText(2, 3, in.dataName);
  book.WriteText(2, 7, "a");
  book.WriteText(2, 8, "1/f");
  book.WriteText(3, 1, "File report:");
  book.WriteText(3, 3, in.reportName);
  book.WriteText(3, 5, "Ellissoide di partenza:");
  book.WriteText(3, 6, in.departure.name);
  book.WriteNumber(3, 7, in.departure.a);
  book.WriteNumber(3, 8, in.departure.invF);
  book.WriteText(4, 1, "File parametri:");
  book.WriteText(4, 3, in.parameterName);
  book.WriteText(4, 5, "Ellissoide d'arrivo:");
  book.WriteText(4, 6, in.arrival.name);
  book.WriteNumber(4, 7, in.arrival.a);
  book.WriteNumber(4, 8, in.arrival.invF);
  book.WriteText(6, 1, "DATI");
  const char* heads[] = {"Punto",       "Lat. part.",  "Lon. part.",   "Quota part.",
                         "Lat. arrivo", "Lon. arrivo", "Quota arrivo", "In calcolo"};
  for (int c = 0; c < 8; ++c) book.WriteText(7, c + 1, heads[c]);
  int row = 8;
  for (const spatial::DoublePoint& p : points) {
    book.WriteText(row, 1, p.id);
    const double values[] = {p.lat, p.lon, p.h, p.latArr, p.lonArr, p.hArr, static_cast<double>(p.code)};
    for (int c = 0; c < 7; ++c) book.WriteNumber(row, c + 2, values[c]);
    ++row;
  }

  // Data rows run from 8 to 7 + count, one row stays blank, then the heading: with 5 points, data
  // in rows 8-12 and the heading in row 14.
  const int r0 = 9 + static_cast<int>(points.size());
  book.WriteText(r0, 1, variant.reportHeading);
  book.WriteText(r0 + 1, 2, "Parametri");
  book.WriteText(r0 + 1, 4, "e.q.m.");
  // Tx, Ty, Tz and S as texts: the result texts with a decimal point, the
  // value cut after 3 (4 for S in ppm) decimals with a decimal comma.
  auto translation = [&](double v, const std::string& text) { return comma ? CutNumberText(v, 3) : text; };
  auto scale = [&](double ppm, const std::string& text) { return comma ? CutNumberText(ppm, 4) : text; };
  const char* countLabels[] = {"Punti doppi:", "Vincoli:", "Ridondanza:"};
  const double countValues[] = {static_cast<double>(points.size()), static_cast<double>(e.m),
                                static_cast<double>(e.redundancy())};
  row = r0 + 2;
  for (int p = kTx; p <= kTz; ++p, ++row) {
    book.WriteText(row, 1, std::string(ParameterLabel(p)) + " =");
    book.WriteText(row, 2, translation(e.parameters[p], e.valueText[p]));
    book.WriteText(row, 3, "m");
    // No e.q.m. cell when isodetermined.
    if (!e.isodetermined) book.WriteText(row, 4, translation(e.eqm[p], e.eqmText[p]));
    book.WriteText(row, 6, countLabels[p]);
    book.WriteNumber(row, 7, countValues[p]);
  }
  for (int p : ParametersAfterTranslations(variant.n)) {
    book.WriteText(row, 1, std::string(ParameterLabel(p)) + " =");
    if (p == kS) {
      book.WriteText(row, 2, scale(e.parameters[p] * 1e6, e.valueText[p]));
      book.WriteText(row, 3, "ppm");
      if (!e.isodetermined) book.WriteText(row, 4, scale(e.eqm[p] * 1e6, e.eqmText[p]));
    } else {
      book.WriteText(row, 2, e.valueText[p]);
      if (!e.isodetermined) book.WriteText(row, 4, e.eqmText[p]);
    }
    ++row;
  }
  // An isodetermined estimate stops here: no sigma0 and no residual table.
  if (e.isodetermined) return;

  // One blank row between the parameters and sigma0.
  const int s = row + 1;
  book.WriteText(s, 1, "Errore medio dell'unità di peso:");
  book.WriteText(s, 4, FormatMask(e.sigma0, "###0.000", sep));
  book.WriteText(s, 5, "m");
  book.WriteText(s + 2, 1, "RESIDUI DEI PUNTI  NEI SISTEMI EULERIANI (metri)");
  const char* residualHeads[] = {"Punto", "Delta Nord", "Delta Est", "Delta Quota", "In calcolo"};
  for (int c = 0; c < 5; ++c) book.WriteText(s + 3, c + 1, residualHeads[c]);
  row = s + 4;
  for (std::size_t k = 0; k < points.size(); ++k, ++row) {
    const SpatialResiduals& r = e.residuals[k];
    book.WriteText(row, 1, points[k].id);
    book.WriteText(row, 2, FormatMask(r.north, "###0.000", sep));
    book.WriteText(row, 3, FormatMask(r.east, "###0.000", sep));
    book.WriteText(row, 4, FormatMask(r.up, "###0.000", sep));
    book.WriteNumber(row, 5, points[k].code);
  }
}

// The cells ReadCells reads: names in column 2 of rows 1 and 2, a in column 3, f in column 4, the
// count at row 3 column 2, parameters in column 2 from row 4 on.
void WriteSpatialParameterWorkbook(const SpatialReportInput& in, WorkbookWriter& book) {
  const SpatialEstimate& e = *in.estimate;
  book.WriteText(1, 1, "Partenza");
  book.WriteText(1, 2, in.departure.name);
  book.WriteNumber(1, 3, in.departure.a);
  book.WriteNumber(1, 4, in.departure.f);
  book.WriteText(2, 1, "Arrivo");
  book.WriteText(2, 2, in.arrival.name);
  book.WriteNumber(2, 3, in.arrival.a);
  book.WriteNumber(2, 4, in.arrival.f);
  book.WriteText(3, 1, "Parametri");
  book.WriteNumber(3, 2, e.n);
  int row = 4;
  for (int p = kTx; p <= kTz; ++p, ++row) {
    book.WriteText(row, 1, ParameterLabel(p));
    book.WriteNumber(row, 2, e.parameters[p]);
    book.WriteText(row, 3, "m");
  }
  for (int p : ParametersAfterTranslations(e.n)) {
    book.WriteText(row, 1, ParameterLabel(p));
    book.WriteNumber(row, 2, e.parameters[p]);
    // Rotations get the "radianti" unit, S no unit cell.
    if (p != kS) book.WriteText(row, 3, "radianti");
    ++row;
  }
}

// --- reading the parameter file --------------------------------------------

namespace {

std::string LeftTrim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// Both decimal separators parse, since commas become points before ParseNumber.
std::string CommasToPoints(std::string s) {
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

// The word after the leading label of a line.
std::string SecondWord(const std::string& line) {
  // The first token is the label, skipped.
  return std::string(SplitToken(SplitToken(line).rest).token);
}

// The most lines a plain-text parameter file is read for: the two
// ellipsoids (name, a, f), the count, and seven parameters.
constexpr std::size_t kMostParameterLines = 14;

// Lines of a plain-text parameter file, without their leading blanks; a
// missing or empty line is a fault.
class ParameterLines {
 public:
  // Holds a reference, so the vector must outlive this object.
  explicit ParameterLines(const std::vector<std::string>& lines) : lines_(lines) {}
  bool Next(std::string& line) {
    if (next_ == lines_.size()) return false;
    // Returns false at the end and for a blank line; the reader treats both as a fault.
    line = LeftTrim(lines_[next_++]);
    return !line.empty();
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

// Validation and ellipsoid resolution shared by both kinds.
bool Complete(SpatialParameterSet& set) {
  // Both names are required and n must be 3..7.
  if (set.departureName.empty() || set.arrivalName.empty()) return false;
  if (set.n < 3 || set.n > 7) return false;
  // A translation of exactly 0 rejects the set.
  if (set.parameters[kTx] == 0.0 || set.parameters[kTy] == 0.0 || set.parameters[kTz] == 0.0) return false;
  // A value beyond the range of a double (1E400 reads as infinite) is no
  // parameter: it would move every point to infinity or NaN.
  for (double v : set.parameters)
    if (!std::isfinite(v)) return false;
  for (double v : {set.departureA, set.departureF, set.arrivalA, set.arrivalF})
    if (!std::isfinite(v)) return false;
  // The user ellipsoid is built from the a and f read; for any other name the stored ellipsoid is
  // taken and those values are only checked for being finite.
  auto resolve = [](const std::string& name, double a, double f, Ellipsoid& out) {
    const std::optional<int> index = EllipsoidByName(name);
    if (!index) return false;
    if (*index == kUserEllipsoidIndex) {
      out = UserEllipsoidFromFlattening(a, f);
    } else {
      out = *EllipsoidByIndex(*index);
    }
    return true;
  };
  return resolve(set.departureName, set.departureA, set.departureF, set.departure) &&
         resolve(set.arrivalName, set.arrivalA, set.arrivalF, set.arrival);
}

int CountValue(const std::string& countText) {
  // "7,0" gives 7, 6.6 rounds to 7; anything beyond ±1000 becomes 0, which Complete rejects.
  const double v = std::nearbyint(ParseNumber(CommasToPoints(countText)));
  return (v >= -1000 && v <= 1000) ? static_cast<int>(v) : 0;
}

std::optional<SpatialParameterSet> ReadPlainText(const std::string& path, MessageSink& sink) {
  std::vector<std::string> fileLines;
  // At most 14 lines are read; a failed read has shown its own message.
  if (!ReadFirstLines(path, kMostParameterLines, TextFileRole::Parameters, sink, fileLines)) return std::nullopt;
  auto fail = [&]() -> std::optional<SpatialParameterSet> {
    sink.Warning({kParameterFileError});
    return std::nullopt;
  };
  ParameterLines lines(fileLines);
  SpatialParameterSet set;
  std::string line;
  // number takes the first token of a line, labelled the word after its label.
  auto number = [&](double& out) {
    if (!lines.Next(line)) return false;
    out = ParseNumber(SplitToken(CommasToPoints(line)).token);
    return true;
  };
  auto labelled = [&](double& out) {
    if (!lines.Next(line)) return false;
    out = ParseNumber(SecondWord(CommasToPoints(line)));
    return true;
  };
  if (!lines.Next(line)) return fail();
  // The name comes from the line before comma conversion, so a comma in it is kept.
  set.departureName = SecondWord(line);
  if (!number(set.departureA) || !number(set.departureF)) return fail();
  if (!lines.Next(line)) return fail();
  set.arrivalName = SecondWord(line);
  if (!number(set.arrivalA) || !number(set.arrivalF)) return fail();
  if (!lines.Next(line)) return fail();
  set.countText = SecondWord(line);
  set.n = CountValue(set.countText);
  for (int p = kTx; p <= kTz; ++p)
    if (!labelled(set.parameters[p])) return fail();
  // For n outside 4..7 only Tx..Tz are read; such an n then fails Complete unless it is 3.
  for (int p : ParametersAfterTranslations(set.n))
    if (!labelled(set.parameters[p])) return fail();
  if (!Complete(set)) return fail();
  return set;
}

std::optional<SpatialParameterSet> ReadCells(const WorkbookReader& book, char sep, MessageSink& sink) {
  bool cellsOk = true;
  // After the first non-numeric cell, cellsOk stays false, later cells are not read and give 0, so
  // only one warning is shown.
  auto number = [&](int column, int row) {
    double v = 0.0;
    if (cellsOk && !book.CellNumber(column, row, sep, v)) {
      sink.Warning({kParameterFileError, "LA CELLA " + CellAddress(column, row) + " NON CONTIENE UN NUMERO"});
      cellsOk = false;
    }
    return v;
  };
  SpatialParameterSet set;
  set.departureName = book.CellText(2, 1);
  set.arrivalName = book.CellText(2, 2);
  set.countText = book.CellText(2, 3);
  // n decides how many parameter rows below Tz are read.
  set.n = CountValue(set.countText);
  set.departureA = number(3, 1);
  set.departureF = number(4, 1);
  set.arrivalA = number(3, 2);
  set.arrivalF = number(4, 2);
  int row = 4;
  for (int p = kTx; p <= kTz; ++p) set.parameters[p] = number(2, row++);
  for (int p : ParametersAfterTranslations(set.n)) set.parameters[p] = number(2, row++);
  // The failing cell was already reported, so no second message.
  if (!cellsOk) return std::nullopt;
  if (!Complete(set)) {
    sink.Warning({kParameterFileError});
    return std::nullopt;
  }
  return set;
}

std::optional<SpatialParameterSet> ReadWorkbook(const std::string& path, char sep, MessageSink& sink) {
  std::string error;
  std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(path, error);
  if (!book) {
    // The reader's error text becomes the message.
    sink.Show(WorkbookErrorMessage(error));
    return std::nullopt;
  }
  return ReadCells(*book, sep, sink);
}

}  // namespace

std::optional<SpatialParameterSet> ReadSpatialParameterWorkbook(const WorkbookReader& book, char decimalSeparator,
                                                                MessageSink& sink) {
  return ReadCells(book, decimalSeparator, sink);
}

std::optional<SpatialParameterSet> ReadSpatialParameterFile(FileKind kind, const std::string& path,
                                                            char decimalSeparator, MessageSink& sink) {
  // Any kind other than Ascii is read as a workbook.
  if (kind == FileKind::Ascii) return ReadPlainText(path, sink);
  return ReadWorkbook(path, decimalSeparator, sink);
}

}  // namespace prisk
