/*
 * Reads a plane parameter file, from plain-text lines or workbook cells, into a PlaneParameterSet,
 * transforms points with it and writes the results as plain text or as workbook cells. Both
 * readers fill a local set and copy it into the caller's only after every check passes, so an
 * error leaves the count 0 that the public entry points reset it to. PlaneParameterNames gives
 * each variant's names in file order, and that order drives which values are read, the columns of
 * both results writers and, through Field, the member each name maps to. Texts use the caller's
 * decimal separator, and the plain-text writer converts UTF-8 names and angles to Windows-1252.
 */
#include "plane/plane_application.hpp"

#include <cmath>

#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"

namespace prisk {
namespace {

constexpr const char* kCoordinateMask = "######0.000";
constexpr const char* kDisplayScaleMask = "##0.000000000";
constexpr const char* kResultsScaleMask = "#0.000000000";

// Values beyond a 16-bit integer are out of range anyway; rounding half to
// even (the default rounding mode) as the count and the variant are read.
bool RoundedInteger(double v, long& out) {
  // The negated comparison also rejects NaN, since any comparison with NaN is false, so a number
  // that could not be parsed fails here instead of reaching the cast. Examples: 2.5 gives 2, 3.5
  // gives 4 and -0.5 gives 0.
  if (!(std::fabs(v) < 32768.0)) return false;
  out = static_cast<long>(std::nearbyint(v));
  return true;
}

// The second blank-separated word of a line whose leading blanks are gone;
// a line without blanks gives its only word.
std::string_view SecondWord(std::string_view line) {
  // Example: "Tipo:    4" has its first blank at 5; the rest, "   4", loses its blanks and has no
  // further blank, so "4" is returned. A bare "4" is returned whole, so a line holding only the
  // value also reads.
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return line;
  std::string_view rest = line.substr(blank + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::size_t end = rest.find(' ');
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

// The value of the set named as in the parameter file ("TN" ... "SE").
template <typename Set>
auto& Field(Set& set, const std::string& name) {
  // Returns a reference, so the same mapping serves both writing a value into a set being read and
  // reading one back; any name not matched earlier yields se.
  if (name == "TN") return set.tn;
  if (name == "TE") return set.te;
  if (name == "R") return set.r;
  if (name == "S") return set.s;
  if (name == "SN") return set.sn;
  return set.se;
}

// Instantiating Field on a const set gives a read-only reference, which is copied out as the
// double.
double FieldValue(const PlaneParameterSet& set, const std::string& name) { return Field(set, name); }

void FileError(MessageSink& sink, std::string detail = {}) {
  std::vector<std::string> lines{"ERRORE NEL FILE DEI PARAMETRI"};
  if (!detail.empty()) lines.push_back(std::move(detail));
  sink.Warning(std::move(lines));
}

// Seven lines cover the count, the variant and the five values of the affine variant.
// ReadFirstLines shows its own message when it fails, so only a content error gets the
// parameter-file message here.
bool ReadTextFile(const std::string& path, MessageSink& sink, PlaneParameterSet& set) {
  // Count, variant and at most five values.
  std::vector<std::string> lines;
  if (!ReadFirstLines(path, 7, TextFileRole::Parameters, sink, lines)) return false;
  if (!ParsePlaneParameterLines(lines, set)) {
    FileError(sink);
    return false;
  }
  return true;
}

// The cells are read down column B: B1 the count text, B2 the variant number and B3 onward one
// value per parameter name.
bool ReadCells(const WorkbookReader& book, char sep, MessageSink& sink, PlaneParameterSet& set) {
  PlaneParameterSet read;
  read.countText = book.CellText(2, 1);
  // The variant: an empty B2 is a file that ends early, a text that is no
  // number is named rather than read as variant 0.
  double variantValue = 0;
  // Emptiness is tested before CellNumber so that a file ending early gets the bare message, and
  // only a non-numeric text gets its cell named.
  if (book.CellText(2, 2).empty()) {
    FileError(sink);
    return false;
  }
  if (!book.CellNumber(2, 2, sep, variantValue)) {
    FileError(sink, "LA CELLA " + CellAddress(2, 2) + " NON CONTIENE UN NUMERO");
    return false;
  }
  // The count stays as text in countText for the results heading and is parsed here only to be
  // range-checked. It must lie in 1..5 and is not compared with the variant's parameter count.
  long count = 0, variant = -1;
  if (!RoundedInteger(variantValue, variant) || !PlaneVariantFromNumber(variant, read.variant) ||
      !RoundedInteger(ParseNumber(read.countText), count) || count < 1 || count > 5) {
    FileError(sink);
    return false;
  }
  read.count = static_cast<int>(count);
  int row = 3;
  // Example: the affine variant reads TN, TE, R, SN and SE from B3 to B7.
  for (const std::string& name : PlaneParameterNames(read.variant)) {
    double value = 0;
    if (book.CellText(2, row).empty()) {  // the file ends before its last value
      FileError(sink);
      return false;
    }
    // Infinite and NaN values are rejected, so the transformation never starts from a non-finite
    // parameter.
    if (!book.CellNumber(2, row, sep, value) || !std::isfinite(value)) {
      FileError(sink, "LA CELLA " + CellAddress(2, row) + " NON CONTIENE UN NUMERO");
      return false;
    }
    Field(read, name) = value;
    ++row;
  }
  // Assigned only when every cell has passed, so a failing file never leaves the caller with a
  // partly filled set.
  set = read;
  return true;
}

// The reader is owned by the unique_ptr and released when this function returns.
bool ReadWorkbookFile(const std::string& path, char sep, MessageSink& sink, PlaneParameterSet& set) {
  std::string error;
  std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(path, error);
  if (!book) {
    sink.Show(WorkbookErrorMessage(error));
    return false;
  }
  return ReadCells(*book, sep, sink, set);
}

std::string Heading(PlaneVariant variant) {
  // Indexed by the variant number 0..5, in the order of the enum, so each entry heads the values
  // of the same variant.
  static constexpr const char* kHeading[] = {
      "        R ",
      "       TN              TE",
      "       TN              TE               S",
      "       TN              TE               R",
      "       TN              TE               R               S",
      "       TN              TE               R               SN             SE"};
  return kHeading[static_cast<int>(variant)];
}

// Each width right-aligns one value under its label in Heading; for example, the similarity line
// is 14 + 17 + 17 + 16 = 64 characters.
std::vector<std::size_t> ValueWidths(PlaneVariant variant) {
  switch (variant) {
    case PlaneVariant::Rotation: return {14};
    case PlaneVariant::Translations: return {14, 16};
    case PlaneVariant::TranslationsScale: return {14, 17, 16};
    case PlaneVariant::TranslationsRotation: return {14, 17, 17};
    case PlaneVariant::Similarity: return {14, 17, 17, 16};
    case PlaneVariant::Affine: return {14, 16, 18, 15, 15};
  }
  return {};
}

// A value of the plain-text results file, Windows-1252.
std::string ResultsValueText(const PlaneParameterSet& set, const std::string& name, char sep) {
  const double v = FieldValue(set, name);
  if (name == "R") return Utf8ToCp1252(AngleText(v, "#0°#0'#0.0000''", sep));
  if (name == "TN" || name == "TE") return FormatMask(v, kCoordinateMask, sep);
  return FormatMask(v, kResultsScaleMask, sep);
}

}  // namespace

// Both readers follow this order to consume values, and both results writers follow it to lay out
// their columns.
std::vector<std::string> PlaneParameterNames(PlaneVariant variant) {
  switch (variant) {
    case PlaneVariant::Rotation: return {"R"};
    case PlaneVariant::Translations: return {"TN", "TE"};
    case PlaneVariant::TranslationsScale: return {"TN", "TE", "S"};
    case PlaneVariant::TranslationsRotation: return {"TN", "TE", "R"};
    case PlaneVariant::Similarity: return {"TN", "TE", "R", "S"};
    case PlaneVariant::Affine: return {"TN", "TE", "R", "SN", "SE"};
  }
  return {};
}

bool ParsePlaneParameterLines(const std::vector<std::string>& lines, PlaneParameterSet& set) {
  // Reset first, so that each early return below leaves count 0.
  set = PlaneParameterSet{};
  PlaneParameterSet read;
  std::size_t next = 0;
  // The next line without its leading blanks; false when it is empty or missing.
  auto take = [&](std::string_view& out) {
    if (next >= lines.size()) return false;
    out = WithoutLeadingBlanks(lines[next++]);
    return !out.empty();
  };
  std::string_view line;
  if (!take(line)) return false;
  // Kept as read, in the file's bytes, because the results writers print it unchanged.
  read.countText = std::string(SecondWord(line));
  long count = 0;
  if (!RoundedInteger(ParseNumber(read.countText), count)) return false;
  if (!take(line)) return false;
  long variant = -1;
  if (!RoundedInteger(ParseNumber(SecondWord(line)), variant)) return false;
  // The variant is checked before the count, but both lines must already have been read. The count
  // is only range-checked and need not equal the number of values.
  if (!PlaneVariantFromNumber(variant, read.variant) || count < 1 || count > 5) return false;
  read.count = static_cast<int>(count);
  for (const std::string& name : PlaneParameterNames(read.variant)) {
    if (!take(line)) return false;
    // Commas become points only in the value lines. Example: "TN=    1234,5  m" becomes "TN=
    // 1234.5  m", whose second word is "1234.5".
    std::string withPoints(line);
    for (char& c : withPoints) {
      if (c == ',') c = '.';
    }
    const double value = ParseNumber(SecondWord(withPoints));
    if (!std::isfinite(value)) return false;  // 1E400 is no parameter
    Field(read, name) = value;
  }
  set = read;
  return true;
}

bool ReadPlaneParameters(const std::string& path, FileKind kind, char sep, MessageSink& sink,
                         PlaneParameterSet& set) {
  // Reset here as well as in the readers, so the workbook path, which copies only on success, also
  // leaves an invalid set on every failure.
  set = PlaneParameterSet{};
  return kind == FileKind::Ascii ? ReadTextFile(path, sink, set) : ReadWorkbookFile(path, sep, sink, set);
}

bool ReadPlaneParameterWorkbook(const WorkbookReader& book, char sep, MessageSink& sink, PlaneParameterSet& set) {
  set = PlaneParameterSet{};
  return ReadCells(book, sep, sink, set);
}

// cos and sin are taken even for variants without R. Sets built by these readers keep r = 0 and s
// = sn = se = 1 for parameters that were not read. Example: similarity with tn 100, te 200, r =
// pi/2, s 2 maps (1, 0) to (100, 202).
PlanePoint ApplyPlaneParameters(const PlaneParameterSet& set, double n, double e) {
  const double c = std::cos(set.r);
  const double s = std::sin(set.r);
  switch (set.variant) {
    case PlaneVariant::Rotation: return {n * c - e * s, n * s + e * c};
    case PlaneVariant::Translations: return {n + set.tn, e + set.te};
    case PlaneVariant::TranslationsScale: return {set.tn + set.s * n, set.te + set.s * e};
    case PlaneVariant::TranslationsRotation: return {set.tn + n * c - e * s, set.te + n * s + e * c};
    case PlaneVariant::Similarity:
      return {set.tn + set.s * (n * c - e * s), set.te + set.s * (n * s + e * c)};
    case PlaneVariant::Affine:
      return {set.tn + set.sn * (n * c - e * s), set.te + set.se * (n * s + e * c)};
  }
  return {n, e};
}

// Unlike the results text file, R keeps blanks between degrees, minutes and seconds and stays
// UTF-8 for the window.
std::string PlaneParameterDisplay(const PlaneParameterSet& set, const std::string& name, char sep) {
  const double v = FieldValue(set, name);
  if (name == "R") return AngleText(v, "#0° #0' #0.0000''", sep);
  if (name == "TN" || name == "TE") return FormatMask(v, kCoordinateMask, sep);
  return FormatMask(v, kDisplayScaleMask, sep);
}

bool WritePlaneResultsText(const std::string& path, const PlaneParameterSet& set,
                           const std::vector<PointRecord>& points, const std::vector<PlanePoint>& arrival,
                           const PlaneResultsNames& names, char sep, MessageSink& sink,
                           const ProgressCallback& progress) {
  // The file appears under path only when Commit succeeds, so any early return leaves no partial
  // results file.
  TextFileWriter out(path);
  if (!out.ok()) {
    sink.Show(FileErrorMessage(FileAction::Create, path, out.error()));
    return false;
  }
  out.WriteLine("APPLICAZIONE DEI PARAMETRI PIANI");
  out.WriteLine("File parametri:          " + Utf8ToCp1252(names.parameters));
  out.WriteLine("File dati:               " + Utf8ToCp1252(names.data));
  out.WriteLine("File risultati:          " + Utf8ToCp1252(names.results));
  out.WriteLine("  ");
  out.WriteLine("Numero dei parametri:         " + set.countText);
  out.WriteLine(Heading(set.variant));
  std::string values;
  const std::vector<std::string> params = PlaneParameterNames(set.variant);
  const std::vector<std::size_t> widths = ValueWidths(set.variant);
  // Parameters and widths come from the same variant, so widths[i] always has an entry for
  // params[i].
  for (std::size_t i = 0; i < params.size(); ++i) values += PadLeft(ResultsValueText(set, params[i], sep), widths[i]);
  out.WriteLine(values);
  out.WriteLine("  ");
  out.WriteLine("RISULTATI");
  out.WriteLine("   Punto     Nord part.      Est part.    Nord arrivo    Est arrivo");
  // arrival is indexed alongside points, so it must have at least as many entries.
  const long total = static_cast<long>(points.size());
  std::string line;
  for (std::size_t i = 0; i < points.size(); ++i) {
    line = PadLeft(points[i].id, 8);
    for (double v : {points[i].values[0], points[i].values[1], arrival[i].north, arrival[i].east}) {
      // The leading blank keeps adjacent numbers apart even when a formatted value fills the whole
      // width of 15.
      line += PadLeft(" " + FormatMask(v, kCoordinateMask, sep), 15);
    }
    out.WriteLine(line);
    if (progress) progress(static_cast<long>(i) + 1, total);
  }
  // Write failures surface only at Commit, so they are reported as a write error rather than a
  // create error.
  if (!out.Commit()) {
    sink.Show(FileErrorMessage(FileAction::Write, path, out.error()));
    return false;
  }
  return true;
}

void FillPlaneResultsWorkbook(WorkbookWriter& book, const PlaneParameterSet& set,
                              const std::vector<PointRecord>& points, const std::vector<PlanePoint>& arrival,
                              const PlaneResultsNames& names, char sep, const ProgressCallback& progress) {
  // With a comma separator, the values other than R are written as numeric cells; otherwise they
  // are written as texts formatted with the separator. R is always written as its display text.
  const bool comma = sep == ',';
  book.WriteText(1, 1, "APPLICAZIONE DEI PARAMETRI PIANI");
  book.WriteText(2, 1, "File parametri:");
  book.WriteText(2, 2, names.parameters);
  book.WriteText(3, 1, "File dati:");
  book.WriteText(3, 2, names.data);
  book.WriteText(4, 1, "File risultati:");
  book.WriteText(4, 2, names.results);
  book.WriteText(6, 1, "Parametri: " + set.countText);
  const std::vector<std::string> params = PlaneParameterNames(set.variant);
  for (std::size_t i = 0; i < params.size(); ++i) book.WriteText(6, static_cast<int>(i) + 2, params[i]);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int column = static_cast<int>(i) + 2;
    const std::string& name = params[i];
    if (name == "R") {
      book.WriteText(7, column, PlaneParameterDisplay(set, name, sep));
    } else if (comma) {
      book.WriteNumber(7, column, FieldValue(set, name));
    } else {
      book.WriteText(7, column, PlaneParameterDisplay(set, name, sep));
    }
  }
  book.WriteText(9, 1, "RISULTATI");
  const char* headings[] = {"Punto", "Nord part.", "Est part.", "Nord arrivo", "Est arrivo"};
  for (int c = 0; c < 5; ++c) book.WriteText(10, c + 1, headings[c]);
  const long total = static_cast<long>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Point rows start below the column headings in row 10, one row per point in input order.
    const int row = 11 + static_cast<int>(i);
    book.WriteText(row, 1, points[i].id);
    const double values[] = {points[i].values[0], points[i].values[1], arrival[i].north, arrival[i].east};
    for (int c = 0; c < 4; ++c) {
      if (comma) {
        book.WriteNumber(row, c + 2, values[c]);
      } else {
        book.WriteText(row, c + 2, FormatMask(values[c], kCoordinateMask, sep));
      }
    }
    if (progress) progress(static_cast<long>(i) + 1, total);
  }
}

}  // namespace prisk
