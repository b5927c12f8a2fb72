/*
 * Turns a finished PlaneEstimate into the estimation report, as plain-text lines in Windows-1252
 * or as workbook cells, and into the parameter file read back by plane_application.cpp. The report
 * takes its values and mean square errors from the UTF-8 result texts, indexed as in ResultTexts,
 * except that a workbook with a comma separator gets numeric cells and R in packed sexagesimal
 * form. Param and FileOrder give the parameter-file order and map each parameter to its field, its
 * e.q.m., its text indices and its label. When the estimate is isodetermined, the e.q.m. cells,
 * sigma0 and residuals are skipped, and the plain-text residual columns are left blank.
 */
#include "plane/plane_report.hpp"

#include <algorithm>
#include <cmath>

#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"
#include "geodesy/angles.hpp"

namespace prisk {
namespace {

// pi is derived as four times atan(1).
const double kPi = 4.0 * std::atan(1.0);

constexpr const char* kCoordinateMask = "######0.000";

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// A result text in the bytes of the plain-text files.
std::string T(const PlaneEstimate& est, int index) { return Utf8ToCp1252(est.texts[index]); }

std::string Count(long n) { return NumberText(static_cast<double>(n)); }

// The TN and TE lines that variants 1 to 4 share.
void TranslationLines(const PlaneEstimate& est, std::vector<std::string>& out) {
  // TN uses result texts 2 and 12 and TE texts 1 and 11, following the ResultTexts indexing where
  // Te is 1 and Tn is 2. The counts column shows the table entries and the equations.
  out.push_back("TN= " + PadLeft(T(est, 2) + " m", 20) + "     +/-  " + PadLeft(T(est, 12), 20) +
                "         Punti doppi: " + Count(est.nRead));
  out.push_back("TE= " + PadLeft(T(est, 1) + " m", 20) + "     +/-  " + PadLeft(T(est, 11), 20) +
                "         Vincoli:     " + Count(est.nEq));
}

// The parameter lines of the report; the separators and pad widths differ
// from variant to variant.
void ParameterLines(const PlaneEstimate& est, std::vector<std::string>& out) {
  // nEq - nPar. For example, a similarity estimate from 3 used points has 6 equations, 4
  // parameters and a redundancy of 2.
  const std::string redundancy = Count(est.Redundancy());
  switch (est.variant) {
    case PlaneVariant::Rotation:
      out.push_back("R = " + PadLeft(T(est, 3), 20) + "     +/-" + PadLeft(T(est, 13), 20) +
                    "         Punti doppi: " + Count(est.nRead));
      // The rotation has a single parameter line, so the equation and redundancy counts go on
      // lines of their own, indented to the counts column.
      out.push_back(Blanks(61) + "Vincoli:     " + Count(est.nEq));
      out.push_back(Blanks(61) + "Ridondanza:  " + redundancy);
      break;
    case PlaneVariant::Translations:
      TranslationLines(est, out);
      out.push_back(Blanks(63) + "Ridondanza:  " + redundancy);
      break;
    case PlaneVariant::TranslationsScale:
      TranslationLines(est, out);
      out.push_back("S = " + PadLeft(T(est, 4), 18) + "       +/-  " + PadLeft(T(est, 14), 20) +
                    "         Ridondanza:  " + redundancy);
      break;
    case PlaneVariant::TranslationsRotation:
      TranslationLines(est, out);
      out.push_back("R = " + PadLeft(T(est, 3), 20) + "     +/-  " + PadLeft(T(est, 13), 22) +
                    "       Ridondanza:  " + redundancy);
      break;
    case PlaneVariant::Similarity:
      TranslationLines(est, out);
      out.push_back("R = " + PadLeft(T(est, 3), 20) + "     +/-" + PadLeft(T(est, 13), 24) +
                    "       Ridondanza:  " + redundancy);
      out.push_back("S =  " + PadLeft(T(est, 4), 17) + "       +/-  " + PadLeft(T(est, 14), 20));
      break;
    // The affine variant writes its own translation lines, with separators one blank shorter than
    // TranslationLines.
    case PlaneVariant::Affine:
      out.push_back("TN= " + PadLeft(T(est, 2) + " m", 20) + "    +/-  " + PadLeft(T(est, 12), 20) +
                    "       Punti doppi: " + Count(est.nRead));
      out.push_back("TE= " + PadLeft(T(est, 1) + " m", 20) + "    +/-  " + PadLeft(T(est, 11), 20) +
                    "       Vincoli:     " + Count(est.nEq));
      out.push_back("R = " + PadLeft(T(est, 3), 20) + "    +/-" + PadLeft(T(est, 13), 24) +
                    "     Ridondanza:  " + redundancy);
      // SN comes before SE, using texts 6/16 and then 5/15, because ResultTexts numbers Se before
      // Sn.
      out.push_back("SN=  " + PadLeft(T(est, 6), 17) + "      +/-  " + PadLeft(T(est, 16), 20));
      out.push_back("SE=  " + PadLeft(T(est, 5), 17) + "      +/-  " + PadLeft(T(est, 15), 20));
      break;
  }
}

// The parameters of a variant, in the order of the parameter file.
enum class Param { TN, TE, R, S, SN, SE };

std::vector<Param> FileOrder(PlaneVariant variant) {
  switch (variant) {
    case PlaneVariant::Rotation: return {Param::R};
    case PlaneVariant::Translations: return {Param::TN, Param::TE};
    case PlaneVariant::TranslationsScale: return {Param::TN, Param::TE, Param::S};
    case PlaneVariant::TranslationsRotation: return {Param::TN, Param::TE, Param::R};
    case PlaneVariant::Similarity: return {Param::TN, Param::TE, Param::R, Param::S};
    case PlaneVariant::Affine: return {Param::TN, Param::TE, Param::R, Param::SN, Param::SE};
  }
  return {};
}

double Value(const PlaneEstimate& est, Param p) {
  switch (p) {
    case Param::TN: return est.tn;
    case Param::TE: return est.te;
    case Param::R: return est.r;
    case Param::S: return est.s;
    case Param::SN: return est.sn;
    case Param::SE: return est.se;
  }
  return 0;
}

double Error(const PlaneEstimate& est, Param p) {
  switch (p) {
    case Param::TN: return est.eqmTn;
    case Param::TE: return est.eqmTe;
    case Param::R: return est.eqmR;
    case Param::S: return est.eqmS;
    case Param::SN: return est.eqmSn;
    case Param::SE: return est.eqmSe;
  }
  return 0;
}

// Index of the value's and of the e.q.m.'s result text.
int ValueText(Param p) {
  // Follows the order of Param (TN, TE, R, S, SN, SE). ErrorText adds 10, so TN maps to 2 and 12
  // and SE to 5 and 15, matching ResultTexts.
  static constexpr int kIndex[] = {2, 1, 3, 4, 6, 5};
  return kIndex[static_cast<int>(p)];
}
int ErrorText(Param p) { return ValueText(p) + 10; }

const char* FileLabel(Param p) {
  static constexpr const char* kLabel[] = {"TN", "TE", "R", "S", "SN", "SE"};
  return kLabel[static_cast<int>(p)];
}

// Radians -> packed gg.ppssdddd.
double PackedFromRadians(double r) { return DecimalToSexagesimal(r * 180.0 / kPi); }

}  // namespace

std::vector<std::string> PlaneReportLines(const std::vector<PlaneDoublePoint>& table, const PlaneEstimate& est,
                                          const PlaneFileNames& names, char sep) {
  std::vector<std::string> out;
  // Reserves room for two lines per entry, one among the data and one among the residuals, plus
  // the fixed header lines.
  out.reserve(table.size() * 2 + 40);
  out.push_back("RISULTATI DELLA TRASFORMAZIONE PIANA");
  out.push_back("");
  out.push_back("File dati:               " + Utf8ToCp1252(names.data));
  out.push_back("File report:             " + Utf8ToCp1252(names.report));
  out.push_back("File parametri:          " + Utf8ToCp1252(names.parameters));
  out.push_back("");
  out.push_back("DATI");
  out.push_back(std::string("   Punto  ") + "   Nord part.  " + "   Est  part.   " + " Nord arrivo  " +
                "  Est  arrivo  " + " in cal.");
  for (const PlaneDoublePoint& p : table) {
    std::string line = PadLeft(p.id, 8);
    for (double v : {p.north, p.east, p.arrivalNorth, p.arrivalEast}) {
      line += PadLeft(" " + FormatMask(v, kCoordinateMask, sep), 15);
    }
    line += "     " + Count(p.flag);
    out.push_back(std::move(line));
  }
  out.push_back("");
  out.push_back("");
  out.push_back(PlaneReportHeading(est.variant));
  out.push_back("");
  out.push_back("Parametri ed errori quadratici medi:");
  ParameterLines(est, out);
  out.push_back("");
  // \xE0 is the Windows-1252 byte for "à", because these lines are written as plain-text bytes;
  // the workbook writes the same word in UTF-8.
  out.push_back("Errore medio dell'unit\xE0 di peso:       " + T(est, 10) + " m");
  out.push_back("");
  out.push_back("");
  out.push_back("RESIDUI DEI PUNTI NEI SISTEMI EULERIANI (metri):");
  out.push_back("");
  out.push_back(std::string(" Punto   ") + "  Delta Nord  " + "  Delta  Est  " + " in cal.");
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::string line = PadLeft(table[i].id, 8);
    // Blanks of the two residual widths (14 + 14) keep the flag column aligned when there are no
    // residuals.
    if (est.isodetermined || i >= est.residuals.size()) {
      line += Blanks(28);
    } else {
      line += PadLeft(" " + FormatMask(est.residuals[i].north, "#####0.000", sep) + "  ", 14);
      line += PadLeft(" " + FormatMask(est.residuals[i].east, "#####0.000", sep) + "  ", 14);
    }
    line += "     " + Count(table[i].flag);
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::string> PlaneParameterLines(const PlaneEstimate& est, char sep) {
  std::vector<std::string> out;
  // These are the lines ParsePlaneParameterLines reads back, each value as the second word of its
  // line. Since that parser turns commas into points, values written with a comma separator read
  // back correctly.
  out.push_back("Parametri:    " + std::to_string(est.nPar));
  out.push_back("Tipo:    " + std::to_string(static_cast<int>(est.variant)));
  for (Param p : FileOrder(est.variant)) {
    const std::string v = GeneralNumberText(Value(est, p), sep);
    switch (p) {
      case Param::TN: out.push_back("TN=    " + v + "  m"); break;
      case Param::TE: out.push_back("TE=    " + v + "  m"); break;
      case Param::R: out.push_back("R=     " + v + "  radianti"); break;
      case Param::S: out.push_back("S=     " + v); break;
      case Param::SN: out.push_back("SN=    " + v); break;
      case Param::SE: out.push_back("SE=    " + v); break;
    }
  }
  return out;
}

void FillPlaneReportWorkbook(WorkbookWriter& book, const std::vector<PlaneDoublePoint>& table,
                             const PlaneEstimate& est, const PlaneFileNames& names, char sep) {
  const bool comma = sep == ',';
  // The data rows occupy rows 8 to n + 7. The heading at n + 9 leaves row n + 8 blank.
  const int n = static_cast<int>(table.size());
  book.WriteText(1, 1, "RISULTATI DELLA TRASFORMAZIONE PIANA");
  book.WriteText(2, 1, "File dati:");
  book.WriteText(2, 3, names.data);
  book.WriteText(3, 1, "File report:");
  book.WriteText(3, 3, names.report);
  book.WriteText(4, 1, "File parametri:");
  book.WriteText(4, 3, names.parameters);
  book.WriteText(6, 1, "DATI");
  const char* headings[] = {"Punto", "Nord part.", "Est part.", "Nord arrivo", "Est arrivo", "In calcolo"};
  for (int c = 0; c < 6; ++c) book.WriteText(7, c + 1, headings[c]);
  for (int i = 0; i < n; ++i) {
    const PlaneDoublePoint& p = table[static_cast<std::size_t>(i)];
    const int row = 8 + i;
    book.WriteText(row, 1, p.id);
    const double values[] = {p.north, p.east, p.arrivalNorth, p.arrivalEast};
    for (int c = 0; c < 4; ++c) {
      if (comma) {
        book.WriteNumber(row, c + 2, values[c]);
      } else {
        book.WriteText(row, c + 2, FormatMask(values[c], kCoordinateMask, sep));
      }
    }
    book.WriteNumber(row, 6, p.flag);
  }
  book.WriteText(n + 9, 1, PlaneReportHeading(est.variant));
  const int r0 = n + 10;
  book.WriteText(r0, 2, "Parametri");
  book.WriteText(r0, 4, "e.q.m.");

  const std::vector<Param> params = FileOrder(est.variant);
  const int lastParameterRow = r0 + static_cast<int>(params.size());
  // At least three rows are used so that all three count labels fit. For example, the rotation
  // uses r0+1 to r0+3 with one parameter row, and the affine variant uses r0+1 to r0+5.
  const int lastRow = std::max(r0 + 3, lastParameterRow);
  static constexpr const char* kCountLabel[] = {"Punti doppi:", "Vincoli:", "Ridondanza:"};
  const long counts[] = {est.nRead, est.nEq, est.Redundancy()};
  for (int row = r0 + 1; row <= lastRow; ++row) {
    const int k = row - r0 - 1;
    if (k < static_cast<int>(params.size())) {
      const Param p = params[static_cast<std::size_t>(k)];
      book.WriteText(row, 1, std::string(FileLabel(p)) + " =");
      const bool angle = p == Param::R;
      // A comma separator gives numeric cells, with R and its e.q.m. packed sexagesimal and marked
      // "DMS". Otherwise the result texts are copied as they are.
      if (comma) {
        book.WriteNumber(row, 2, angle ? PackedFromRadians(est.r) : Value(est, p));
      } else {
        book.WriteText(row, 2, est.texts[ValueText(p)]);
      }
      if (p == Param::TN || p == Param::TE) {
        book.WriteText(row, 3, "m");
      } else if (angle && comma) {
        book.WriteText(row, 3, "DMS");
      }
      if (!est.isodetermined) {
        if (comma) {
          book.WriteNumber(row, 4, angle ? PackedFromRadians(est.eqmR) : Error(est, p));
        } else {
          book.WriteText(row, 4, est.texts[ErrorText(p)]);
        }
      }
    }
    if (k < 3) {
      book.WriteText(row, 6, kCountLabel[k]);
      book.WriteNumber(row, 7, static_cast<double>(counts[k]));
    }
  }
  // An isodetermined estimate has no sigma0 and an empty residuals vector, so the sheet ends after
  // the parameters.
  if (est.isodetermined) return;

  // Leaves one blank row after the parameter and count rows.
  const int s = lastRow + 2;
  book.WriteText(s, 1, "Errore medio dell'unità di peso:");
  book.WriteText(s, 4, est.texts[10]);
  book.WriteText(s, 5, "m");
  book.WriteText(s + 2, 1, "RESIDUI DEI PUNTI  NEI SISTEMI EULERIANI (metri)");
  book.WriteText(s + 3, 1, "Punto");
  book.WriteText(s + 3, 2, "Delta Nord");
  book.WriteText(s + 3, 3, "Delta Est");
  book.WriteText(s + 3, 4, "In calcolo");
  for (int i = 0; i < n; ++i) {
    const auto idx = static_cast<std::size_t>(i);
    const int row = s + 4 + i;
    book.WriteText(row, 1, table[idx].id);
    // residuals holds one entry per table entry whenever the estimate is not isodetermined, which
    // the return above ensures.
    book.WriteText(row, 2, FormatMask(est.residuals[idx].north, "###0.000", sep));
    book.WriteText(row, 3, FormatMask(est.residuals[idx].east, "###0.000", sep));
    book.WriteNumber(row, 4, table[idx].flag);
  }
}

// Writes the layout that ReadCells reads: the count as text in B1, the variant number in B2 and
// the values from B3 down, in FileOrder, with R in radians.
void FillPlaneParameterWorkbook(WorkbookWriter& book, const PlaneEstimate& est) {
  book.WriteText(1, 1, "Parametri");
  book.WriteText(1, 2, std::to_string(est.nPar));
  book.WriteText(2, 1, "Tipo");
  book.WriteNumber(2, 2, static_cast<int>(est.variant));
  int row = 3;
  for (Param p : FileOrder(est.variant)) {
    book.WriteText(row, 1, FileLabel(p));
    book.WriteNumber(row, 2, Value(est, p));
    if (p == Param::TN || p == Param::TE) book.WriteText(row, 3, "m");
    if (p == Param::R) book.WriteText(row, 3, "radianti");
    ++row;
  }
}

}  // namespace prisk
