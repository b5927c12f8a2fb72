/*
 * Moves points from the departure to the arrival system with a spatial parameter set and writes
 * the results file. ApplySpatialParameters unpacks a point's packed angles to decimal degrees and
 * hands them to ApplySpatialParametersDegrees, which works in radians through ApplyLocalFrameModel
 * and adds the returned differences. SpatialResultsLines and WriteSpatialResultsWorkbook read the
 * same SpatialResultsInput, whose set and points pointers must be non-null. Each emits a header,
 * the parameters, both ellipsoids and one row per point in vector order, calling progress after
 * each point. The arrival fields are printed as stored, so a point never moved shows them as 0.
 */
#include "spatial/spatial_application.hpp"

#include <cmath>

#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/local_frame.hpp"

namespace prisk {
namespace {

constexpr double kPi = 3.14159265358979323846;  // equals 4·atan(1) in double

// Rotation mask of both writers. Its degree sign is UTF-8, so the text writer passes AngleText
// output through W before padding, while the workbook cell receives the UTF-8 text unconverted.
const char kResultAngleMask[] = "#0\u00B0 00' 00.0000''";

// Literals and file names are UTF-8, while the plain-text results file is written as Windows-1252
// bytes, so every such text goes through this before it joins a line.
std::string W(std::string_view utf8) { return Utf8ToCp1252(utf8); }

std::string InverseFlatteningText(const Ellipsoid& e, const char* mask, char sep) {
  // An ellipsoid whose invF is not finite gets an empty 1/f column instead of a formatted infinity
  // or NaN.
  return std::isfinite(e.invF) ? FormatMask(e.invF, mask, sep) : std::string();
}

// A longitude cell: " " + the value, with one more blank below 10° so that the
// following column stays aligned.
std::string LongitudeCell(double packed, char sep) {
  std::string t = " " + FormatMask(packed, "#0.00000000", sep);
  // "#0" gives a single integer digit below 10°: 9.5 formats as 9.50000000 (10 characters), 11
  // with the leading blank, and the extra blank brings it to the 12 of a two-digit longitude such
  // as 12.50000000.
  if (t.size() == 11) t.insert(0, " ");
  return t;
}


}  // namespace

// The differences come back in radians and metres and are added in radians before converting back.
// On failure it returns before any assignment, so all three in/out values keep the departure
// values.
bool ApplySpatialParametersDegrees(const SpatialParameterSet& set, double& latDeg, double& lonDeg, double& h) {
  const double lat = latDeg * kPi / 180.0;
  const double lon = lonDeg * kPi / 180.0;
  const std::optional<GeodeticDifference> d = ApplyLocalFrameModel(set.departure, set.arrival, set.parameters, lat, lon, h);
  if (!d) return false;
  latDeg = (lat + d->dLatRad) * 180.0 / kPi;
  lonDeg = (lon + d->dLonRad) * 180.0 / kPi;
  h += d->dh;
  return true;
}

// Only the arrival fields are written, and only on success; lat, lon and h keep the values read.
bool ApplySpatialParameters(const SpatialParameterSet& set, SpatialPoint& point) {
  double lat = SexagesimalToDecimal(point.lat);
  double lon = SexagesimalToDecimal(point.lon);
  double h = point.h;
  if (!ApplySpatialParametersDegrees(set, lat, lon, h)) return false;
  point.latArr = DecimalToSexagesimal(lat);
  point.lonArr = DecimalToSexagesimal(lon);
  point.hArr = h;
  return true;
}

// Lines go out one at a time through `line` in output order; nothing is collected here.
void SpatialResultsLines(const SpatialResultsInput& in, const std::function<void(const std::string&)>& line,
                         const ProgressFunction& progress) {
  const char sep = in.decimalSeparator;
  const SpatialParameterSet& set = *in.set;
  const SpatialParameters& x = set.parameters;
  line("APPLICAZIONE DEI PARAMETRI SPAZIALI");
  line("  ");
  line("File parametri:          " + W(in.parameterName));
  line("File dati:               " + W(in.dataName));
  line("File risultati:          " + W(in.resultsName));
  line("  ");
  line("Numero dei parametri:         " + set.countText);
  line("Tx=      " + PadLeft(FormatMask(x[kTx], "####0.000", sep), 21) + " m");
  line("Ty=      " + PadLeft(FormatMask(x[kTy], "####0.000", sep), 21) + " m");
  line("Tz=      " + PadLeft(FormatMask(x[kTz], "####0.000", sep), 21) + " m");
  // S is a pure number shown in ppm: S = 1.5e-6 prints as 1.5000 ppm.
  const std::string s = PadLeft(FormatMask(x[kS] * 1e6, "####0.0000", sep), 20) + " ppm";
  auto r = [&](int p) { return PadLeft(W(AngleText(x[p], kResultAngleMask, sep)), 23); };
  // The parameter lines follow ParametersAfterTranslations; n = 3, or any count outside 4..7,
  // prints the translations only. The label padding differs per count.
  switch (set.n) {
    case 4:
      line("S=       " + s);
      break;
    case 5:
      line("Rz=       " + r(kRz));
      line("S=        " + s);
      break;
    case 6:
    case 7:
      line("Rx=       " + r(kRx));
      line("Ry=       " + r(kRy));
      line("Rz=       " + r(kRz));
      if (set.n == 7) line("S=         " + s);
      break;
    default:
      break;
  }
  // Column heads over the ellipsoid lines: the 50 blanks place "a" above the semi-major axis
  // column.
  line(std::string(50, ' ') + "a" + std::string(12, ' ') + "1/f ");
  auto ellipsoid = [&](const char* label, const Ellipsoid& e) {
    line(std::string(label) + PadRight(e.name, 20) + "  " + FormatMask(e.a, "######0.000", sep) + "  " +
         InverseFlatteningText(e, "##0.000000000", sep));
  };
  ellipsoid("Ellissoide di partenza: ", set.departure);
  ellipsoid("Ellissoide d'arrivo:    ", set.arrival);
  line("  ");
  line("  ");
  line(std::string(" Punto  ") + " Lat. part.  " + " Lon. part. " + "H part. " + "  Lat.  arr.  " + " Lon. arr. " +
       " H  arr. ");
  // Total handed to progress with each point, so a caller can show done/total.
  const long total = static_cast<long>(in.points->size());
  long done = 0;
  for (const SpatialPoint& p : *in.points) {
    line(PadRight(p.id, 8) + " " + FormatMask(p.lat, "00.00000000", sep) + LongitudeCell(p.lon, sep) +
         PadRight(" " + FormatMask(p.h, "###0.000", sep), 10) + " " + FormatMask(p.latArr, "00.00000000", sep) +
         LongitudeCell(p.lonArr, sep) + PadRight(" " + FormatMask(p.hArr, "###0.000", sep), 10));
    if (progress) progress(++done, total);
  }
}

// Cell layout: rows 1-5 title, file names and count; from row 6 one row per parameter, then the
// "a"/"1/f" head row, two ellipsoid rows, a blank row, the column heads and one row per point.
// With n = 5: Tx..Tz rows 6-8, Rz 9, S 10, heads 11, ellipsoids 12-13, column heads 15, first
// point 16.
void WriteSpatialResultsWorkbook(const SpatialResultsInput& in, WorkbookWriter& book,
                                 const ProgressFunction& progress) {
  const char sep = in.decimalSeparator;
  const bool comma = sep == ',';
  const SpatialParameterSet& set = *in.set;
  const SpatialParameters& x = set.parameters;
  book.WriteText(1, 1, "APPLICAZIONE DEI PARAMETRI SPAZIALI");
  book.WriteText(2, 1, "File parametri:");
  book.WriteText(2, 2, in.parameterName);
  book.WriteText(3, 1, "File dati:");
  book.WriteText(3, 2, in.dataName);
  book.WriteText(4, 1, "File risultati:");
  book.WriteText(4, 2, in.resultsName);
  book.WriteText(5, 1, "Parametri:");
  book.WriteText(5, 2, set.countText);
  // With a decimal point the values are numbers; with a decimal comma they
  // are texts cut after 3 (4 for S in ppm) decimals, and the labels take "=".
  const char* labels[] = {"Tx", "Ty", "Tz", "Rx", "Ry", "Rz", "S"};
  // With a decimal comma each label gets a trailing "=".
  auto label = [&](int p) { return std::string(labels[p]) + (comma ? "=" : ""); };
  int row = 6;
  for (int p = kTx; p <= kTz; ++p, ++row) {
    book.WriteText(row, 1, label(p));
    if (comma) {
      // CutNumberText truncates rather than rounds: 12.34567 becomes "12.345".
      book.WriteText(row, 2, CutNumberText(x[p], 3));
    } else {
      book.WriteNumber(row, 2, x[p]);
    }
    book.WriteText(row, 3, "m");
  }
  for (int p : ParametersAfterTranslations(set.n)) {
    book.WriteText(row, 1, label(p));
    if (p == kS) {
      if (comma) {
        book.WriteText(row, 2, CutNumberText(x[p] * 1e6, 4));
      } else {
        book.WriteNumber(row, 2, x[p] * 1e6);
      }
      book.WriteText(row, 3, "ppm");
    } else {
      // Rotations are always texts, whichever separator is in use.
      book.WriteText(row, 2, AngleText(x[p], kResultAngleMask, sep));
    }
    ++row;
  }
  book.WriteText(row, 4, "a");
  book.WriteText(row, 5, "1/f");
  ++row;
  book.WriteText(row, 1, "Ellissoide di partenza:");
  book.WriteText(row, 2, set.departure.name);
  book.WriteNumber(row, 4, set.departure.a);
  // A non-finite inverse flattening leaves its cell empty.
  if (std::isfinite(set.departure.invF)) book.WriteNumber(row, 5, set.departure.invF);
  ++row;
  book.WriteText(row, 1, "Ellissoide di arrivo:");
  book.WriteText(row, 2, set.arrival.name);
  book.WriteNumber(row, 4, set.arrival.a);
  if (std::isfinite(set.arrival.invF)) book.WriteNumber(row, 5, set.arrival.invF);
  // Skips one row, leaving a blank line before the column heads.
  row += 2;
  const char* heads[] = {"Punto",       "Lat. part.",  "Lon. part.",  "Quota part.",
                         "Lat. arrivo", "Lon. arrivo", "Quota arrivo"};
  for (int c = 0; c < 7; ++c) book.WriteText(row, c + 1, heads[c]);
  ++row;
  const long total = static_cast<long>(in.points->size());
  long done = 0;
  for (const SpatialPoint& p : *in.points) {
    book.WriteText(row, 1, p.id);
    const double values[] = {p.lat, p.lon, p.h, p.latArr, p.lonArr, p.hArr};
    // Coordinates are always numeric cells, the angles still in packed gg.ppssdddd form, whatever
    // the separator.
    for (int c = 0; c < 6; ++c) book.WriteNumber(row, c + 2, values[c]);
    ++row;
    if (progress) progress(++done, total);
  }
}

}  // namespace prisk
