#pragma once
// Points in CSV files with a header row (the exports of GNSS controllers and
// spreadsheets): the separator and the coordinate columns found from the
// header, the fields of a line, and the numbers in them. Pure text: the GIS
// runs (gisfiles/gis_run.hpp) read and write the files.
//
// Columns are found by their header names, compared without regard to the
// letter case of ASCII letters, blanks and quotes around them removed:
//   identifier  id, nome, name, punto
//   latitude    lat, latitudine, φ          longitude  lon, long, longitudine, λ
//   North       n, nord, north, northing, y East       e, est, east, easting, x
//   height      h, q, quota, height, z, ellh
// or named by the user (--columns ID,N,E[,H] or ID,LAT,LON[,H]).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prisk {

// The columns a user names: identifier (may be empty: none), the first and
// second coordinate (latitude and longitude, or North and East) and the
// height (may be empty: none). Names as in the header, compared like the
// known names.
struct CsvColumnNames {
  std::string id, first, second, height;
  bool given() const { return !first.empty(); }
};

// "ID,N,E" or "ID,N,E,H" (comma-separated; ID and H may be empty): false
// when there are not three or four names or a coordinate's is empty.
bool ParseCsvColumnNames(std::string_view text, CsvColumnNames& names);

// One field of a line: its bytes as they stand (quotes included) and its
// text (the quotes of a quoted field removed, "" read as ").
struct CsvField {
  std::string_view raw;
  std::string text;
};

// Splits a line (without its line end) at `separator`, outside double
// quotes. False for a quote that is never closed (a field over more than one
// line is not read).
bool SplitCsvLine(std::string_view line, char separator, std::vector<CsvField>& fields);

// Where the coordinates of a file are.
struct CsvLayout {
  char separator = ',';
  bool geographic = true;  // latitude and longitude columns; else North and East
  // Column indexes, -1 for none.
  int id = -1;
  int first = -1;   // latitude or North
  int second = -1;  // longitude or East
  int height = -1;
  std::vector<CsvField> header;  // the header's fields
};

// The layout of a file from its first line (without its line end and byte
// order mark) for coordinates of the kind wanted: the separator is the
// first of tab, semicolon and comma that gives both coordinate columns of
// that kind (by the names given, else by the known names). nullopt when
// none does.
std::optional<CsvLayout> CsvLayoutFromHeader(std::string_view header, bool geographic,
                                             const CsvColumnNames& names);

// Whether a first line is a header naming coordinate columns of either kind
// (or the names given): a .csv file that opens with one is a GIS dataset,
// any other a plain-text point file.
bool CsvHeaderNamesCoordinates(std::string_view firstLine, const CsvColumnNames& names);

// The number a field holds: blanks around it allowed, an optional sign,
// digits with at most one decimal mark, an optional exponent. The mark is a
// point, or with a semicolon or tab separator a comma too. decimals: the
// digits after the mark (0 without one); mark: the mark found ('\0' for
// none). Never through the C library's locale.
bool ParseCsvNumber(std::string_view text, char separator, double& value, int& decimals, char& mark);

// A coordinate written back: `decimals` decimals after `mark`, halves away
// from zero on the shortest text of the value (FormatMask), no grouping.
std::string CsvNumberText(double value, int decimals, char mark);

// A field as written into a CSV file: quoted (its quotes doubled) when it
// holds the separator, a quote or a line end, else as it is.
std::string CsvQuoted(std::string_view text, char separator);

}  // namespace prisk
