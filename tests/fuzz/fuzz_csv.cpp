// Fuzz target: the bytes as a CSV file with a header row. The first line is
// read as a header for both kinds of coordinates (by the known names and by
// names given), every other line is split at the separator found and each
// field read as a number and written back as the GIS runs write coordinates.
//
// Promises checked: a split line is its fields' bytes joined by the
// separator; a field quoted as the runs quote it splits back to its text; a
// number read is finite, and its decimals and mark are those of its text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "datafiles/csv_points.hpp"

namespace {

using namespace prisk;

void Fields(std::string_view line, char separator) {
  std::vector<CsvField> fields;
  if (!SplitCsvLine(line, separator, fields)) return;
  std::string joined;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) joined += separator;
    joined += fields[i].raw;
  }
  PRISK_FUZZ_CHECK(joined == line);
  for (const CsvField& f : fields) {
    std::vector<CsvField> again;
    PRISK_FUZZ_CHECK(SplitCsvLine(CsvQuoted(f.text, separator), separator, again));
    PRISK_FUZZ_CHECK(again.size() == 1 && again[0].text == f.text);
    double value = 0;
    int decimals = -1;
    char mark = 'x';
    if (!ParseCsvNumber(f.text, separator, value, decimals, mark)) continue;
    PRISK_FUZZ_CHECK(std::isfinite(value));
    PRISK_FUZZ_CHECK(decimals >= 0 && (mark == '\0' || mark == '.' || (mark == ',' && separator != ',')));
    PRISK_FUZZ_CHECK(mark != '\0' || decimals == 0);
    (void)CsvNumberText(value, decimals > 12 ? 12 : decimals, mark);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view header = text.substr(0, end);
  const CsvColumnNames given{"cod", "y", "x", "quota"};
  char separator = ',';
  for (const bool geographic : {true, false}) {
    for (const CsvColumnNames& names : {CsvColumnNames{}, given}) {
      if (const auto layout = CsvLayoutFromHeader(header, geographic, names)) {
        PRISK_FUZZ_CHECK(layout->first >= 0 && layout->second >= 0 && layout->first != layout->second);
        PRISK_FUZZ_CHECK(static_cast<std::size_t>(layout->first) < layout->header.size());
        separator = layout->separator;
      }
    }
  }
  (void)CsvHeaderNamesCoordinates(header, given);
  std::size_t start = end == std::string_view::npos ? text.size() : end + 1;
  while (start < text.size()) {
    const std::size_t stop = text.find_first_of("\r\n", start);
    const std::string_view line = text.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
    for (const char s : {separator, ';', '\t'}) Fields(line, s);
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  return 0;
}
