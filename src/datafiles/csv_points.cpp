/*
 * Finds where the coordinates of a CSV point file lie from its header line, and reads and writes
 * the fields and numbers of its lines. CsvLayoutFromHeader tries tab, semicolon and comma in turn;
 * for each, LayoutWith splits the header with SplitCsvLine, normalises the names and matches them
 * either against the names the user gave or against the known name lists. ParseCsvNumber reads a
 * number without the C locale and records its decimals and decimal mark, which CsvNumberText can
 * use to write a value back in the same notation. CsvQuoted quotes a field only when it has to.
 */
#include "datafiles/csv_points.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <initializer_list>

#include "datafiles/formatting.hpp"

namespace prisk {
namespace {

// The known header names, lower case (φ and λ in UTF-8, either case).
constexpr std::array kIdNames = {"id", "nome", "name", "punto"};
constexpr std::array kLatitudeNames = {"lat", "latitudine", "\xCF\x86", "\xCE\xA6"};
constexpr std::array kLongitudeNames = {"lon", "long", "longitudine", "\xCE\xBB", "\xCE\x9B"};
// "y" counts as North and "x" as East. Example: the plane header "id;x;y;z" gives first = 2,
// second = 1, height = 3, id = 0.
constexpr std::array kNorthNames = {"n", "nord", "north", "northing", "y"};
constexpr std::array kEastNames = {"e", "est", "east", "easting", "x"};
constexpr std::array kHeightNames = {"h", "q", "quota", "height", "z", "ellh"};

// A header name as compared: blanks around it gone, ASCII letters lower case.
std::string Normalised(std::string_view name) {
  // Only spaces and tabs are trimmed; a name made only of blanks gives an empty string, which
  // matches no known name.
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // find_last_not_of cannot return npos here, because `first` was found.
  name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The outer loop runs over the columns, so the leftmost matching column wins, not the first name
// in the list. Example: for the header "x,e", East is column 0 ("x"), even though "e" comes first
// in kEastNames.
template <std::size_t N>
int FindKnown(const std::vector<std::string>& names, const std::array<const char*, N>& known) {
  for (std::size_t i = 0; i < names.size(); ++i)
    for (const char* k : known)
      if (names[i] == k) return static_cast<int>(i);
  return -1;
}

// An empty given name (id or height left out) gives -1, which means no column; with duplicates,
// the leftmost column wins.
int FindGiven(const std::vector<std::string>& names, std::string_view given) {
  const std::string wanted = Normalised(given);
  if (wanted.empty()) return -1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int>(i);
  return -1;
}

// The layout with `separator`, or nullopt when it lacks a coordinate column.
std::optional<CsvLayout> LayoutWith(std::string_view header, char separator, bool geographic,
                                    const CsvColumnNames& given) {
  CsvLayout layout;
  layout.separator = separator;
  layout.geographic = geographic;
  // A header with an unclosed quote fails for this separator only; the caller tries the next
  // separator.
  if (!SplitCsvLine(header, separator, layout.header)) return std::nullopt;
  std::vector<std::string> names;
  for (const CsvField& f : layout.header) names.push_back(Normalised(f.text));
  // With given names the lookup does not depend on `geographic`, so both kinds tried by
  // CsvHeaderNamesCoordinates give the same answer.
  if (given.given()) {
    layout.first = FindGiven(names, given.first);
    layout.second = FindGiven(names, given.second);
    layout.id = FindGiven(names, given.id);
    layout.height = FindGiven(names, given.height);
    // A name given must be there.
    if ((!given.id.empty() && layout.id < 0) || (!given.height.empty() && layout.height < 0))
      return std::nullopt;
  } else {
    layout.first = geographic ? FindKnown(names, kLatitudeNames) : FindKnown(names, kNorthNames);
    layout.second = geographic ? FindKnown(names, kLongitudeNames) : FindKnown(names, kEastNames);
    layout.id = FindKnown(names, kIdNames);
    layout.height = FindKnown(names, kHeightNames);
  }
  // The known lists for the first and second coordinates share no name, so one column for both can
  // only come from given names, as in "--columns ,N,N".
  if (layout.first < 0 || layout.second < 0 || layout.first == layout.second) return std::nullopt;
  return layout;
}

}  // namespace

// Splits at every comma, with no quoting, and keeps empty parts. Example: "ID,N,E," gives four
// parts and an empty height, which is accepted; "N,E" gives two parts and is refused. The parts
// are stored as typed; they are normalised only when FindGiven compares them.
bool ParseCsvColumnNames(std::string_view text, CsvColumnNames& names) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 3 || parts.size() > 4 || Normalised(parts[1]).empty() || Normalised(parts[2]).empty())
    return false;
  names = CsvColumnNames{parts[0], parts[1], parts[2], parts.size() == 4 ? parts[3] : std::string()};
  return true;
}

// Each `raw` is a view into `line`, so it is valid only while the caller's text lives. An empty
// line gives one empty field, and "a," gives two fields: "a" and "".
bool SplitCsvLine(std::string_view line, char separator, std::vector<CsvField>& fields) {
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = i;
    std::string text;
    // Blanks before an opening quote belong to the field's bytes.
    std::size_t q = i;
    while (q < line.size() && line[q] == ' ') ++q;
    if (q < line.size() && line[q] == '"') {
      i = q + 1;
      for (;;) {
        if (i >= line.size()) return false;  // never closed
        if (line[i] == '"') {
          // Inside quotes a doubled quote stands for one: the field "a""b" has the text a"b.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += line[i++];
      }
      // Whatever stands between the closing quote and the separator is kept.
      while (i < line.size() && line[i] != separator) text += line[i++];
    } else {
      while (i < line.size() && line[i] != separator) ++i;
      // An unquoted field's text keeps its blanks; they are removed later by Normalised or
      // ParseCsvNumber.
      text.assign(line.substr(start, i - start));
    }
    // `raw` runs from the field's start, blanks before an opening quote included, up to the
    // separator.
    fields.push_back({line.substr(start, i - start), std::move(text)});
    if (i >= line.size()) return true;
    ++i;  // the separator
  }
}

std::optional<CsvLayout> CsvLayoutFromHeader(std::string_view header, bool geographic,
                                             const CsvColumnNames& names) {
  // A separator that does not occur in the header is skipped. Example: "id,n,e" has no tab or
  // semicolon, so the comma gives first = 1 and second = 2. A header with none of the three gives
  // nullopt.
  for (const char separator : {'\t', ';', ','}) {
    if (header.find(separator) == std::string_view::npos) continue;
    if (auto layout = LayoutWith(header, separator, geographic, names)) return layout;
  }
  return std::nullopt;
}

bool CsvHeaderNamesCoordinates(std::string_view firstLine, const CsvColumnNames& names) {
  return CsvLayoutFromHeader(firstLine, true, names).has_value() ||
         CsvLayoutFromHeader(firstLine, false, names).has_value();
}

// The text is trimmed, the sign and one mark are checked by hand, the mark is turned into '.', and
// from_chars must then use up the rest. Example: "  -12,345 " with ';' gives -12.345, decimals 3
// and mark ','; "1.5e3" gives 1500 with decimals 1; "1e5x" fails. `decimals` and `mark` are reset
// even when the result is false.
bool ParseCsvNumber(std::string_view text, char separator, double& value, int& decimals, char& mark) {
  std::size_t a = text.find_first_not_of(" \t");
  if (a == std::string_view::npos) return false;
  const std::size_t b = text.find_last_not_of(" \t") + 1;
  std::string t(text.substr(a, b - a));
  mark = '\0';
  decimals = 0;
  const bool commaAllowed = separator != ',';
  std::size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
  bool digits = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (mark != '\0') ++decimals;
    } else if ((c == '.' || (c == ',' && commaAllowed)) && mark == '\0') {
      mark = c;
      t[i] = '.';
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j == t.size() || !std::isdigit(static_cast<unsigned char>(t[j]))) return false;
  } else if (i != t.size()) {
    return false;
  }
  // from_chars accepts no leading '+', so it is stepped over; a '-' is left for from_chars to
  // read.
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  const char* last = t.data() + t.size();
  double v = 0;
  const auto result = std::from_chars(first, last, v, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != last) return false;
  value = v;
  return true;
}

// Any mark other than ',' ('\0' included) writes a point. Example: decimals 3 and mark ',' give
// the mask "#0.000", and 12.3456 is written as "12,346".
std::string CsvNumberText(double value, int decimals, char mark) {
  std::string mask = "#0";
  if (decimals > 0) mask += "." + std::string(static_cast<std::size_t>(decimals), '0');
  return FormatMask(value, mask, mark == ',' ? ',' : '.');
}

std::string CsvQuoted(std::string_view text, char separator) {
  // A field without the separator, a quote, CR or LF is returned unchanged; otherwise quotes are
  // doubled, so SplitCsvLine reads a"b back from "a""b".
  if (text.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace prisk
