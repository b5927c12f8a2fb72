// CSV files with a header row: the separator and the coordinate columns
// found from the header, the fields of a line, the numbers in them.

#include "datafiles/csv_points.hpp"

#include <gtest/gtest.h>

#include "datafiles/gis_format.hpp"

namespace prisk {
namespace {

TEST(CsvLayout, ColumnsAreFoundByTheirNamesInEitherNotation) {
  const struct {
    const char* header;
    bool geographic;
    char separator;
    // Zero-based column indexes, -1 where the header has no such column; first is the latitude or
    // north column and second the longitude or east one, so "NOME\tLON\tLAT" expects first 2 and
    // second 1.
    int id, first, second, height;
  } cases[] = {
      {"id,lat,lon,h", true, ',', 0, 1, 2, 3},
      {"Punto;Latitudine;Longitudine;Quota", true, ';', 0, 1, 2, 3},
      {"NOME\tLON\tLAT", true, '\t', 0, 2, 1, -1},
      {"\xCF\x86,\xCE\xBB,name", true, ',', 2, 0, 1, -1},  // φ, λ
      {" \"Name\" , \"Northing\" , \"Easting\" , \"ellh\"", false, ',', 0, 1, 2, 3},
      {"x;y;z;codice", false, ';', -1, 1, 0, 2},  // x East, y North
      {"punto,nord,est,long", false, ',', 0, 1, 2, -1},
      // The separator that gives the columns wins: commas inside the names
      // of a semicolon file do not.
      {"id;n,e;n;e", false, ';', 0, 2, 3, -1},
  };
  for (const auto& c : cases) {
    // The empty braces give no column names of the user's, so only the names the program knows are
    // matched.
    const auto layout = CsvLayoutFromHeader(c.header, c.geographic, {});
    ASSERT_TRUE(layout.has_value()) << c.header;
    EXPECT_EQ(layout->separator, c.separator) << c.header;
    EXPECT_EQ(layout->id, c.id) << c.header;
    EXPECT_EQ(layout->first, c.first) << c.header;
    EXPECT_EQ(layout->second, c.second) << c.header;
    EXPECT_EQ(layout->height, c.height) << c.header;
  }
  // No columns of the kind wanted, or no header at all.
  for (const auto& [header, geographic] : std::vector<std::pair<const char*, bool>>{
           {"id,n,e", true}, {"id,lat,lon", false}, {"P1 4500000.000 500000.000", false}, {"", true}}) {
    // Projected names when geographic ones are wanted, the reverse, a line of data split by
    // spaces, and an empty header all give no layout.
    EXPECT_FALSE(CsvLayoutFromHeader(header, geographic, {}).has_value()) << header;
  }
  // No notation is asked here: latitude/longitude and north/east headers both pass, while a line
  // that starts with a point's values does not.
  EXPECT_TRUE(CsvHeaderNamesCoordinates("id,lat,lon", {}));
  EXPECT_TRUE(CsvHeaderNamesCoordinates("id;N;E", {}));
  EXPECT_FALSE(CsvHeaderNamesCoordinates("P1,45.1,12.3", {}));
  EXPECT_FALSE(CsvHeaderNamesCoordinates("P1 45.1 12.3 100", {}));
}

TEST(CsvLayout, NamedColumnsReplaceTheKnownNames) {
  CsvColumnNames names;
  // The names come in the order id, north, east, height. In the header below, Quota_orto sits at
  // 0, X_rdn at 1, Codice at 2 and Y_rdn at 3, which gives the indexes checked next.
  ASSERT_TRUE(ParseCsvColumnNames("Codice,Y_rdn,X_rdn,Quota_orto", names));
  const auto layout = CsvLayoutFromHeader("Quota_orto;X_rdn;Codice;Y_rdn", false, names);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->id, 2);
  EXPECT_EQ(layout->first, 3);
  EXPECT_EQ(layout->second, 1);
  EXPECT_EQ(layout->height, 0);
  EXPECT_TRUE(CsvHeaderNamesCoordinates("codice,y_rdn,x_rdn,QUOTA_ORTO", names));  // letter case ignored
  // Once a height name is given, a header without that column yields no layout.
  EXPECT_FALSE(CsvLayoutFromHeader("Codice;X_rdn;Y_rdn", false, names).has_value());  // no Quota_orto

  // An empty first name leaves the id unnamed, and three names leave the height unnamed.
  ASSERT_TRUE(ParseCsvColumnNames(",lat,lon", names));
  EXPECT_TRUE(names.id.empty());
  EXPECT_TRUE(names.height.empty());
  // Two names, five names, an empty coordinate name and an empty list are all refused.
  for (const char* bad : {"id,n", "id,n,e,h,x", "id,,e", ""}) EXPECT_FALSE(ParseCsvColumnNames(bad, names)) << bad;
}

TEST(CsvLine, QuotedFieldsKeepTheirBytesAndLoseTheirQuotes) {
  std::vector<CsvField> f;
  // The fields are a plain value, a quoted comma, doubled quotes inside quotes, an empty field and
  // a number.
  ASSERT_TRUE(SplitCsvLine("P1,\"Via Roma, 3\",\"detto \"\"il ponte\"\"\",,12.5", ',', f));
  ASSERT_EQ(f.size(), 5u);
  // raw keeps the field's bytes with their quotes, text holds the value without them.
  EXPECT_EQ(f[1].raw, "\"Via Roma, 3\"");
  EXPECT_EQ(f[1].text, "Via Roma, 3");
  EXPECT_EQ(f[2].text, "detto \"il ponte\"");
  EXPECT_EQ(f[3].raw, "");
  EXPECT_EQ(f[4].text, "12.5");
  // A separator at the end of the line adds an empty last field.
  ASSERT_TRUE(SplitCsvLine("a;b;", ';', f));
  EXPECT_EQ(f.size(), 3u);
  // A quote left open to the end of the line fails the split.
  EXPECT_FALSE(SplitCsvLine("P1,\"aperto,12", ',', f));
  // Quoting happens only for text holding the separator or a quote; the second case has ';' as
  // separator, and its quotes alone force quoting.
  EXPECT_EQ(CsvQuoted("Via Roma, 3", ','), "\"Via Roma, 3\"");
  EXPECT_EQ(CsvQuoted("detto \"x\"", ';'), "\"detto \"\"x\"\"\"");
  EXPECT_EQ(CsvQuoted("semplice", ','), "semplice");
}

TEST(CsvNumber, DecimalCommaOnlyBesideAnotherSeparator) {
  const struct {
    const char* text;
    char separator;
    bool ok;
    double value;
    int decimals;
    // decimals counts the digits after the mark; mark is the '.' or ',' found, '\0' when there is
    // none, so "1.5E3" gives 1500 with 1 decimal.
    char mark;
  } cases[] = {
      {"45.123456789", ',', true, 45.123456789, 9, '.'},
      {" -12,5 ", ';', true, -12.5, 1, ','},
      {"4500000,125", '\t', true, 4500000.125, 3, ','},
      {"+7", ',', true, 7, 0, '\0'},
      {"1.5E3", ',', true, 1500, 1, '.'},
      {"12,5", ',', false, 0, 0, '\0'},  // a comma in a comma-separated file is no decimal mark
      {"1.234,5", ';', false, 0, 0, '\0'},
      {"abc", ',', false, 0, 0, '\0'},
      {"", ',', false, 0, 0, '\0'},
      {"inf", ',', false, 0, 0, '\0'},
      {"nan", ',', false, 0, 0, '\0'},
      {"12.5m", ',', false, 0, 0, '\0'},
  };
  for (const auto& c : cases) {
    double v = 0;
    int d = -1;
    // The starting values match none of the expected ones.
    char m = 'x';
    EXPECT_EQ(ParseCsvNumber(c.text, c.separator, v, d, m), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(d, c.decimals) << c.text;
    EXPECT_EQ(m, c.mark) << c.text;
  }
  // 4500000.1234567 at 3 decimals with a comma mark prints as 4500000,123.
  EXPECT_EQ(CsvNumberText(4500000.1234567, 3, ','), "4500000,123");
  // -1e-10 rounded to 8 decimals prints without a minus sign.
  EXPECT_EQ(CsvNumberText(-0.0000000001, 8, '.'), "0.00000000");
  EXPECT_EQ(CsvNumberText(1540.7575, 3, '.'), "1540.758");  // halves away from zero, as the batch
  EXPECT_EQ(CsvNumberText(12, 0, '.'), "12");
}

TEST(GisFormats, KnownByTheExtensionInAnyLetterCase) {
  const struct {
    const char* path;
    std::optional<GisFormat> format;
  } cases[] = {
      {"/dati/strade.gpkg", GisFormat::GeoPackage}, {"C:\\dati\\LIMITI.SHP", GisFormat::Shapefile},
      {"a.geojson", GisFormat::GeoJson},           {"a.JSON", GisFormat::GeoJson},
      {"a.fgb", GisFormat::FlatGeobuf},            {"rilievo.dxf", GisFormat::Dxf},
      {"punti.Csv", GisFormat::Csv},               {"punti.txt", std::nullopt},
      {"cartella.gpkg/punti", std::nullopt},       {"gpkg", std::nullopt},
  };
  // The path must end in a known extension; one inside a folder name, or a bare "gpkg", gives no
  // format.
  for (const auto& c : cases) EXPECT_EQ(GisFormatForPath(c.path), c.format) << c.path;
  // A Shapefile's second side file is its .DBF in the same letter case, and a GeoPackage's first
  // is its -journal; a FlatGeobuf has none.
  EXPECT_EQ(DatasetSideFiles("/d/LIMITI.SHP", GisFormat::Shapefile)[1], "/d/LIMITI.DBF");
  EXPECT_EQ(DatasetSideFiles("/d/a.gpkg", GisFormat::GeoPackage)[0], "/d/a.gpkg-journal");
  EXPECT_TRUE(DatasetSideFiles("/d/a.fgb", GisFormat::FlatGeobuf).empty());
}

}  // namespace
}  // namespace prisk
