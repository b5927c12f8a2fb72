// Runs over GIS datasets with a mapper whose results are known by hand: every
// vertex moved by (+1000, +2000, +10 on heights), a chosen band refused.
// The fixtures are written with GDAL here; the outputs are read back with it.

#include "gisfiles/gis_run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "../common/file_bytes.hpp"
#include "../common/gis_fixtures.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "geodesy/angles.hpp"

namespace prisk {
namespace {

using testing::FixtureFeature;
using testing::FixtureLayer;
using testing::ReadDataset;
using testing::ReadFeature;
using testing::ReadLayer;
using testing::ScratchFolder;
using testing::WriteDataset;

// x + 1000, y + 2000, z + 10 with heights; a vertex with x in [refuseFrom,
// refuseTo) cannot be computed. Counter 0 for x below 0, 1 otherwise.
class StepMapper : public VertexMapper {
 public:
  std::size_t TallyCount() const override { return 2; }
  bool Map(double& x, double& y, double& z, bool hasZ, int& tally) const override {
    if (x >= refuseFrom && x < refuseTo) return false;
    tally = x < 0 ? 0 : 1;
    x += dx;
    y += dy;
    if (hasZ) z += 10;
    return true;
  }
  double refuseFrom = 1e300, refuseTo = 1e300;
  double dx = 1000, dy = 2000;
};

using testing::ReadAll;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

FixtureLayer Roads() {
  FixtureLayer l;
  l.name = "strade";
  l.type = wkbLineString25D;
  l.crs = "EPSG:6708";
  l.fields = {{"nome", OFTString}, {"corsie", OFTInteger}, {"lunghezza", OFTReal}};
  l.features = {
      {10, {{"nome", "Via Roma"}, {"corsie", "2"}, {"lunghezza", "12.5"}},
       "LINESTRING Z (500000.5 4500000.25 10,500010 4500010 11)"},
      {20, {{"nome", "Via Po"}, {"corsie", "1"}}, "LINESTRING Z (500020 4500020 12,500030.75 4500030 13,500040 4500040 14)"},
      {30, {{"nome", "Vicolo"}, {"corsie", "1"}, {"lunghezza", "3"}}, "LINESTRING Z (-10 4500050 15,0 4500060 16)"},
  };
  return l;
}

// The features of Roads() as the step mapper leaves them.
std::vector<std::string> MovedRoads() {
  return {"LINESTRING Z (501000.5 4502000.25 20,501010 4502010 21)",
          "LINESTRING Z (501020 4502020 22,501030.75 4502030 23,501040 4502040 24)",
          "LINESTRING Z (990 4502050 25,1000 4502060 26)"};
}

GisRunRequest Request(const std::string& data, const std::string& results) {
  GisRunRequest r;
  r.dataPath = data;
  r.resultsPath = results;
  r.inputGeographic = r.outputGeographic = false;
  r.outputSystem = FindSystemDefinition(ReferenceSystem::kEtrf2000, false, ZoneCode::kEstOrUtm33);
  return r;
}

struct FormatCase {
  const char* extension;
  const char* driver;
  bool keepsIds;
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

// Fields, values, order, geometry and CRS come through; the ids where both
// files store them.
TEST_P(EveryFormat, FeaturesComeThroughWithTheirFieldsOrderAndIds) {
  const FormatCase c = GetParam();
  ScratchFolder dir;
  const std::string data = dir.P(std::string("strade.") + c.extension);
  const std::string results = dir.P(std::string("uscita.") + c.extension);
  WriteDataset(data, c.driver, {Roads()});
  RecordingSink sink;
  StepMapper mapper;
  const GisRunResult result = RunGisDataset(Request(data, results), mapper, sink);
  ASSERT_TRUE(result.completed) << (sink.messages.empty() ? "" : sink.messages[0].Text());
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(result.features, 3);
  EXPECT_EQ(result.vertices, 7);
  EXPECT_EQ(result.tallies, (std::vector<long>{1, 6}));

  const std::vector<ReadLayer> layers = ReadDataset(results);
  ASSERT_EQ(layers.size(), 1u);
  const ReadLayer& l = layers[0];
  if (std::string(c.extension) != "shp") {
    EXPECT_EQ(l.name, "strade");
  }
  ASSERT_EQ(l.crs.matches.size(), 1u) << l.crs.name;
  EXPECT_EQ(SystemDescription(l.crs.matches[0]), "ETRF2000 UTM 33");
  const std::vector<FixtureFeature> in = Roads().features;
  const std::vector<std::string> moved = MovedRoads();
  ASSERT_EQ(l.features.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(l.features[i].wkt, moved[i]) << c.extension;
    EXPECT_EQ(l.features[i].fields.at("nome"), in[i].fields.at("nome"));
    EXPECT_EQ(std::stoi(l.features[i].fields.at("corsie")), std::stoi(in[i].fields.at("corsie")));
    if (c.keepsIds) {
      EXPECT_EQ(l.features[i].fid, in[i].fid);
    }
  }
  EXPECT_EQ(std::stod(l.features[0].fields.at("lunghezza")), 12.5);
  // Nothing else was left in the folder (temporary names, side files of another stem).
  for (const std::string& name : dir.Names()) EXPECT_NE(name.rfind(".prisk3k-", 0), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         ::testing::Values(FormatCase{"gpkg", "GPKG", true}, FormatCase{"shp", "ESRI Shapefile", false},
                                           FormatCase{"geojson", "GeoJSON", true},
                                           FormatCase{"fgb", "FlatGeobuf", false}),
                         [](const auto& info) { return std::string(info.param.extension); });

// Every layer of a GeoPackage, in its order; a feature with a vertex that
// cannot be computed is left out and named by layer and id.
TEST(GisRun, EveryLayerOfAGeoPackageAndTheFeaturesLeftOut) {
  ScratchFolder dir;
  FixtureLayer points{"punti", wkbPoint, "EPSG:3003", {{"codice", OFTString}}, {}};
  for (int i = 1; i <= 3; ++i)
    points.features.push_back({i * 100, {{"codice", "P" + std::to_string(i)}}, "POINT (" + std::to_string(1500000 + i) + " 4600000)"});
  FixtureLayer areas{"aree", wkbMultiPolygon, "EPSG:3003", {{"uso", OFTString}}, {}};
  areas.features.push_back({5, {{"uso", "bosco"}}, "MULTIPOLYGON (((0 0,10 0,10 10,0 0)),((20 20,30 20,30 30,20 20)))"});
  areas.features.push_back({6, {{"uso", "prato"}}, "MULTIPOLYGON (((50 0,60 0,55 5,50 0)))"});  // refused
  areas.features.push_back({7, {}, ""});  // no geometry: written as it is
  WriteDataset(dir.P("carta.gpkg"), "GPKG", {points, areas});

  StepMapper mapper;
  mapper.refuseFrom = 50;
  mapper.refuseTo = 51;
  RecordingSink sink;
  GisRunRequest r = Request(dir.P("carta.gpkg"), dir.P("uscita.gpkg"));
  const GisRunResult result = RunGisDataset(r, mapper, sink);
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.features, 5);
  EXPECT_EQ(result.dropped, 1);
  EXPECT_EQ(result.droppedIds, std::vector<std::string>{"aree:6"});
  EXPECT_EQ(result.vertices, 3 + 8);

  const std::vector<ReadLayer> layers = ReadDataset(dir.P("uscita.gpkg"));
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].name, "punti");
  EXPECT_EQ(layers[1].name, "aree");
  EXPECT_EQ(layers[0].type, wkbPoint);
  EXPECT_EQ(layers[1].type, wkbMultiPolygon);
  ASSERT_EQ(layers[0].features.size(), 3u);
  EXPECT_EQ(layers[0].features[1], (ReadFeature{200, {{"codice", "P2"}}, "POINT (1501002 4602000)"}));
  ASSERT_EQ(layers[1].features.size(), 2u);
  EXPECT_EQ(layers[1].features[0].fid, 5);
  EXPECT_EQ(layers[1].features[0].wkt,
            "MULTIPOLYGON (((1000 2000,1010 2000,1010 2010,1000 2000)),((1020 2020,1030 2020,1030 2030,1020 2020)))");
  EXPECT_EQ(layers[1].features[1], (ReadFeature{7, {}, ""}));
  EXPECT_EQ(layers[0].crs.name.rfind("EPSG:6708", 0), 0u);  // the system asked, not the input's
}

TEST(GisRun, TheListOfFeaturesLeftOutStopsAtFifty) {
  GisRunResult result;
  result.dropped = 53;
  for (int i = 1; i <= 50; ++i) result.droppedIds.push_back(std::to_string(i));
  const Message m = DroppedFeaturesMessage(result);
  ASSERT_EQ(m.lines.size(), 7u);
  EXPECT_EQ(m.lines[0], "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:");
  EXPECT_EQ(m.lines[1], "1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
  EXPECT_EQ(m.lines[6], "... E ALTRI 3");
}

// The output's format is the results path's: a GeoPackage's features into
// each other format, a Shapefile's into a GeoPackage (which numbers them).
TEST(GisRun, AnyFormatIntoAnyOther) {
  ScratchFolder dir;
  FixtureLayer points{"punti", wkbPoint25D, "EPSG:6708", {{"Layer", OFTString}, {"quota_rif", OFTReal}}, {}};
  points.features = {{3, {{"Layer", "CAPISALDI"}, {"quota_rif", "101.5"}}, "POINT Z (500000 4500000 100)"},
                     {9, {{"Layer", "SPIGOLI"}}, "POINT Z (500001.125 4500002.5 101.25)"}};
  WriteDataset(dir.P("punti.gpkg"), "GPKG", {points});
  StepMapper mapper;
  for (const char* out : {"punti.shp", "punti.geojson", "punti.fgb", "punti.dxf"}) {
    RecordingSink sink;
    const GisRunResult result = RunGisDataset(Request(dir.P("punti.gpkg"), dir.P(out)), mapper, sink);
    ASSERT_TRUE(result.completed) << out << ": " << (sink.messages.empty() ? "" : sink.messages[0].Text());
    const std::vector<ReadLayer> layers = ReadDataset(dir.P(out));
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].features.size(), 2u) << out;
    EXPECT_EQ(layers[0].features[1].wkt, "POINT Z (501001.125 4502002.5 111.25)") << out;
    // DXF keeps its "Layer" field, every other format every field.
    EXPECT_EQ(layers[0].features[0].fields.at("Layer"), "CAPISALDI") << out;
    if (std::string(out) != "punti.dxf") {
      EXPECT_EQ(std::stod(layers[0].features[0].fields.at("quota_rif")), 101.5);
    }
  }
  EXPECT_EQ(ReadDataset(dir.P("punti.geojson"))[0].features[1].fid, 9);  // "id" from the GeoPackage
  for (const std::string& name : dir.Names()) EXPECT_NE(name.rfind(".prisk3k-", 0), 0u) << name;

  // A Shapefile's record numbers are no ids: the GeoPackage numbers the features.
  RecordingSink sink;
  ASSERT_TRUE(RunGisDataset(Request(dir.P("punti.shp"), dir.P("di_nuovo.gpkg")), mapper, sink).completed);
  const std::vector<ReadLayer> again = ReadDataset(dir.P("di_nuovo.gpkg"));
  ASSERT_EQ(again[0].features.size(), 2u);
  EXPECT_EQ(again[0].features[0].fid, 1);
  EXPECT_EQ(again[0].features[1].wkt, "POINT Z (502001.125 4504002.5 121.25)");
}

// A GeoJSON file's "id" members are kept; a file without them gets none.
TEST(GisRun, GeoJsonIdsOnlyWhereTheFileHasThem) {
  ScratchFolder dir;
  WriteBytes(dir.P("con.geojson"),
             "{\"type\":\"FeatureCollection\",\"features\":[\n"
             "{\"type\":\"Feature\",\"id\":7,\"properties\":{\"nome\":\"a\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}},\n"
             "{\"type\":\"Feature\",\"properties\":{\"nome\":\"b\",\"id\":\"x\"},\"id\":0,\"geometry\":{\"type\":\"Point\",\"coordinates\":[3,4]}}]}\n");
  WriteBytes(dir.P("senza.geojson"),
             "{\"type\":\"FeatureCollection\",\"features\":[\n"
             "{\"type\":\"Feature\",\"properties\":{\"nome\":\"a\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}},\n"
             "{\"type\":\"Feature\",\"properties\":{\"nome\":\"b\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[3,4]}}]}\n");
  StepMapper mapper;
  RecordingSink sink;
  GisRunRequest r = Request(dir.P("con.geojson"), dir.P("con_out.geojson"));
  ASSERT_TRUE(RunGisDataset(r, mapper, sink).completed);
  r = Request(dir.P("senza.geojson"), dir.P("senza_out.geojson"));
  ASSERT_TRUE(RunGisDataset(r, mapper, sink).completed);
  const std::vector<ReadLayer> with = ReadDataset(dir.P("con_out.geojson"));
  ASSERT_EQ(with[0].features.size(), 2u);
  EXPECT_EQ(with[0].features[0].fid, 7);
  EXPECT_EQ(with[0].features[1].fid, 0);
  EXPECT_EQ(ReadAll(dir.P("senza_out.geojson")).find("\"id\""), std::string::npos);
}

// The same output for any number of threads, over many chunks.
TEST(GisRun, TheOutputIsTheSameForAnyThreadCount) {
  ScratchFolder dir;
  FixtureLayer points{"punti", wkbPoint, "EPSG:6708", {{"n", OFTInteger}}, {}};
  for (int i = 0; i < 5000; ++i)
    points.features.push_back({OGRNullFID, {{"n", std::to_string(i)}}, "POINT (" + std::to_string(i * 7 % 1000) + ".5 " + std::to_string(i) + ")"});
  WriteDataset(dir.P("punti.gpkg"), "GPKG", {points});
  StepMapper mapper;
  mapper.refuseFrom = 100;
  mapper.refuseTo = 101;
  std::vector<std::vector<ReadLayer>> outputs;
  std::vector<GisRunResult> results;
  for (unsigned threads : {1U, 4U}) {
    RecordingSink sink;
    GisRunRequest r = Request(dir.P("punti.gpkg"), dir.P("uscita" + std::to_string(threads) + ".gpkg"));
    r.threads = threads;
    long last = 0;
    r.progress = [&](long done, long total) {
      EXPECT_EQ(done, last + 1);
      EXPECT_EQ(total, 5000);
      last = done;
    };
    results.push_back(RunGisDataset(r, mapper, sink));
    ASSERT_TRUE(results.back().completed);
    EXPECT_EQ(last, results.back().features);
    outputs.push_back(ReadDataset(r.resultsPath));
  }
  EXPECT_EQ(outputs[0][0].features, outputs[1][0].features);
  EXPECT_EQ(results[0].droppedIds, results[1].droppedIds);
  EXPECT_EQ(results[0].dropped, 5);  // i * 7 % 1000 == 100: i = 300, 1300, ...
  EXPECT_EQ(results[0].droppedIds.front(), "301");
}

// A CSV stays a CSV of the same separator, decimal mark and notation: the
// other columns byte for byte, the coordinates with at least the batch's
// decimals; a faulty row is reported with its line and skipped.
TEST(GisRun, ACsvKeepsItsSeparatorDecimalMarkAndColumns) {
  ScratchFolder dir;
  WriteBytes(dir.P("punti.csv"),
             "\xEF\xBB\xBFPunto;Nord;Est;Quota;Note\r\n"
             "P1;4500000,5;500000,25;100,0;\"a;b\"\r\n"
             "P2;4500001;500001;101;\r\n"
             "\r\n"
             "P3;abc;500002;102;x\n"
             "P4;4500003,123456;500003,1;103,25;y\r\n"
             "P5;4500004;50,5;104;fuori\r\n");
  StepMapper mapper;
  mapper.refuseFrom = 50;
  mapper.refuseTo = 51;
  RecordingSink sink;
  const GisRunResult result = RunGisDataset(Request(dir.P("punti.csv"), dir.P("uscita.csv")), mapper, sink);
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(ReadAll(dir.P("uscita.csv")),
            "Punto;Nord;Est;Quota;Note\r\n"
            "P1;4502000,500;501000,250;110,000;\"a;b\"\r\n"
            "P2;4502001,000;501001,000;111,000;\r\n"
            "P4;4502003,123456;501003,100;113,250;y\r\n");
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].lines, FaultyLineMessage("ERRORE NELLA LETTURA NELLA COORD. NORD", 5).lines);
  EXPECT_EQ(result.droppedIds, std::vector<std::string>{"P5"});
  EXPECT_EQ(result.inputFormat, GisFormat::Csv);
}

// Packed angles read as the point files hold them (ROMA40 longitudes from
// the Rome meridian) reach the mapper as decimal degrees east of Greenwich.
TEST(GisRun, PackedAnglesOfACsvInTheProgramsNotation) {
  ScratchFolder dir;
  WriteBytes(dir.P("roma40.csv"), "id,lat,lon,h\nA,41.5512345,-0.30155,12.5\nB,42,0.1,7\n");
  StepMapper mapper;
  mapper.dx = 1;  // one degree east
  mapper.dy = 0;
  GisRunRequest r = Request(dir.P("roma40.csv"), dir.P("uscita.csv"));
  r.inputGeographic = r.outputGeographic = true;
  r.anglesPacked = true;
  r.inputRomeLongitudes = r.outputRomeLongitudes = true;
  RecordingSink sink;
  ASSERT_TRUE(RunGisDataset(r, mapper, sink).completed);
  EXPECT_EQ(ReadAll(dir.P("uscita.csv")),
            "id,lat,lon,h\r\nA,41.55123450,0.29445000,22.500\r\nB,42.00000000,1.10000000,17.000\r\n");
  // A mapper that keeps heights leaves the height column as it was.
  struct Still : StepMapper {
    bool MapsHeights() const override { return false; }
  } still;
  still.dx = still.dy = 0;
  ASSERT_TRUE(RunGisDataset(r, still, sink).completed);
  EXPECT_EQ(ReadAll(dir.P("uscita.csv")),
            "id,lat,lon,h\r\nA,41.55123450,-0.30155000,12.5\r\nB,42.00000000,0.10000000,7\r\n");
}

// Between a CSV and the other formats: the CSV's other columns become text
// fields, and the points of a GIS layer become CSV rows.
TEST(GisRun, CsvRowsAndGisPointsCrossOver) {
  ScratchFolder dir;
  WriteBytes(dir.P("punti.csv"), "nome,n,e,quota,classe\r\nC1,4500000.5,500000.25,10,A\r\nC2,4500001,500001,11,\"B,1\"\r\n");
  StepMapper mapper;
  RecordingSink sink;
  ASSERT_TRUE(RunGisDataset(Request(dir.P("punti.csv"), dir.P("punti.gpkg")), mapper, sink).completed);
  const std::vector<ReadLayer> layers = ReadDataset(dir.P("punti.gpkg"));
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].name, "punti");
  ASSERT_EQ(layers[0].features.size(), 2u);
  EXPECT_EQ(layers[0].features[1],
            (ReadFeature{2, {{"nome", "C2"}, {"classe", "B,1"}}, "POINT Z (501001 4502001 21)"}));

  ASSERT_TRUE(RunGisDataset(Request(dir.P("punti.gpkg"), dir.P("ritorno.csv")), mapper, sink).completed);
  EXPECT_EQ(ReadAll(dir.P("ritorno.csv")),
            "nome,classe,nord,est,quota\r\n"
            "C1,A,4504000.500,502000.250,30.000\r\n"
            "C2,\"B,1\",4504001.000,502001.000,31.000\r\n");
  EXPECT_TRUE(sink.messages.empty());
}

// Points of a layer of any geometry type (a DXF's, a GeoPackage's GEOMETRY)
// into a CSV: a height column, filled for the 3D points, empty for the 2D.
TEST(GisRun, PointsOfALayerOfAnyTypeKeepTheirHeightsInACsv) {
  ScratchFolder dir;
  FixtureLayer any{"punti", wkbUnknown, "EPSG:6708", {{"Layer", OFTString}}, {}};
  any.features = {{OGRNullFID, {{"Layer", "CAPISALDI"}}, "POINT Z (500000 4500000 100.5)"},
                  {OGRNullFID, {{"Layer", "SPIGOLI"}}, "POINT (500001 4500001)"}};
  WriteDataset(dir.P("punti.gpkg"), "GPKG", {any});
  StepMapper mapper;
  RecordingSink sink;
  ASSERT_TRUE(RunGisDataset(Request(dir.P("punti.gpkg"), dir.P("punti.dxf")), mapper, sink).completed);
  ASSERT_TRUE(RunGisDataset(Request(dir.P("punti.gpkg"), dir.P("punti.csv")), mapper, sink).completed);
  ASSERT_TRUE(RunGisDataset(Request(dir.P("punti.dxf"), dir.P("da_dxf.csv")), mapper, sink).completed);
  EXPECT_EQ(ReadAll(dir.P("punti.csv")),
            "Layer,nord,est,quota\r\n"
            "CAPISALDI,4502000.000,501000.000,110.500\r\n"
            "SPIGOLI,4502001.000,501001.000,\r\n");
  // The DXF's fields are GDAL's (Layer, SubClasses, ...): its points and heights.
  const std::string fromDxf = ReadAll(dir.P("da_dxf.csv"));
  EXPECT_NE(fromDxf.find(",4504000.000,502000.000,120.500\r\n"), std::string::npos) << fromDxf;
  EXPECT_NE(fromDxf.find("CAPISALDI"), std::string::npos) << fromDxf;
}

// Refusals before anything is written, each with its message; no file of a
// refused run is left under any name.
TEST(GisRun, RefusedRunsWriteNothing) {
  ScratchFolder dir;
  WriteDataset(dir.P("strade.gpkg"), "GPKG", {Roads(), FixtureLayer{"vuoto", wkbPoint, "", {}, {}}});
  WriteDataset(dir.P("tabella.gpkg"), "GPKG", {FixtureLayer{"elenco", wkbNone, "", {{"a", OFTString}}, {}}});
  WriteBytes(dir.P("finto.gpkg"), "non sono un geopackage\n");
  WriteBytes(dir.P("senza.csv"), "a,b,c\n1,2,3\n");
  WriteBytes(dir.P("vecchio.shp"), "vecchio");
  const std::vector<std::string> before = dir.Names();
  StepMapper mapper;
  const auto etrf89Italia = FindSystemDefinition(ReferenceSystem::kEtrf89, false, ZoneCode::kFusoItalia);
  const struct {
    std::string data, results, layer;
    std::optional<SystemDefinition> system;
    std::string firstLine;  // of the message
  } cases[] = {
      {"strade.gpkg", "vecchio.shp", "", {}, "IL FILE DI INPUT CONTIENE 2 STRATI:"},
      {"strade.gpkg", "uscita.txt", "", {}, "IL FILE DI OUTPUT"},
      {"strade.gpkg", "uscita.geojson", "strade", etrf89Italia, "IL FORMATO GEOJSON DICHIARA SOLO CODICI EPSG:"},
      {"strade.gpkg", "./strade.gpkg", "", {}, "IL FILE DI INPUT E QUELLO  "},
      {"strade.gpkg", "uscita.gpkg", "ponti", {}, "IL FILE"},
      {"tabella.gpkg", "uscita.gpkg", "", {}, "LO STRATO elenco DEL FILE"},
      {"finto.gpkg", "uscita.gpkg", "", {}, "IL FILE"},
      {"manca.gpkg", "uscita.gpkg", "", {}, "IMPOSSIBILE APRIRE IL FILE"},
      {"senza.csv", "uscita.csv", "", {}, "IL FILE"},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    GisRunRequest r = Request(dir.P(c.data), dir.P(c.results));
    r.layer = c.layer;
    if (c.system) r.outputSystem = c.system;
    const GisRunResult result = RunGisDataset(r, mapper, sink);
    EXPECT_FALSE(result.completed) << c.data << " -> " << c.results;
    ASSERT_EQ(sink.messages.size(), 1u) << c.data << " -> " << c.results;
    EXPECT_EQ(sink.messages[0].lines[0], c.firstLine) << c.data << " -> " << c.results;
    EXPECT_EQ(dir.Names(), before) << c.data << " -> " << c.results;
  }
  EXPECT_EQ(ReadAll(dir.P("vecchio.shp")), "vecchio");
}

// A feature the output cannot hold, met after thousands were written: the
// run stops with a message naming it, and the previous output stays.
TEST(GisRun, AGeometryTheFormatCannotHoldStopsTheRun) {
  ScratchFolder dir;
  FixtureLayer mixed{"misto", wkbUnknown, "EPSG:6708", {}, {}};
  for (int i = 0; i < 3000; ++i) mixed.features.push_back({OGRNullFID, {}, "POINT (1 2)"});
  mixed.features.push_back({OGRNullFID, {}, "GEOMETRYCOLLECTION (POINT (1 2),LINESTRING (0 0,1 1))"});
  mixed.features.push_back({OGRNullFID, {}, "MULTIPOINT (1 2,3 4)"});
  WriteDataset(dir.P("misto.gpkg"), "GPKG", {mixed});
  WriteDataset(dir.P("uscita.shp"), "ESRI Shapefile", {Roads()});
  const std::string old = ReadAll(dir.P("uscita.shp"));
  const std::vector<std::string> before = dir.Names();
  StepMapper mapper;
  const std::pair<const char*, const char*> cases[] = {
      {"uscita.shp", "LA GEOMETRIA GEOMETRYCOLLECTION DELL'ELEMENTO 3001"},
      {"uscita.csv", "LA GEOMETRIA GEOMETRYCOLLECTION DELL'ELEMENTO 3001"},
      {"uscita.dxf", "LA GEOMETRIA MULTIPOINT DELL'ELEMENTO 3002"},  // a collection of a point and a line it can
  };
  for (const auto& [out, line] : cases) {
    RecordingSink sink;
    const GisRunResult result = RunGisDataset(Request(dir.P("misto.gpkg"), dir.P(out)), mapper, sink);
    EXPECT_FALSE(result.completed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].lines[1], line) << out;
    EXPECT_EQ(dir.Names(), before);
  }
  EXPECT_EQ(ReadAll(dir.P("uscita.shp")), old);
}

// A folder that cannot be written (read-only; a file where the folder
// should be, which stops the administrator too) is named with the file.
TEST(GisRun, AFolderThatCannotBeWrittenIsNamed) {
  ScratchFolder dir;
  WriteDataset(dir.P("strade.gpkg"), "GPKG", {Roads()});
  WriteBytes(dir.P("non_cartella"), "x");
  std::filesystem::create_directory(dir.dir() / "cartella.gpkg");  // an output that cannot be replaced
  std::filesystem::create_directory(dir.dir() / "cartella.csv");
  std::filesystem::create_directory(dir.dir() / "chiusa");
  std::filesystem::permissions(dir.dir() / "chiusa", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::vector<const char*> outputs{"non_cartella/uscita.gpkg", "non_cartella/uscita.csv", "cartella.gpkg",
                                   "cartella.csv"};
  if (geteuid() != 0) outputs.insert(outputs.end(), {"chiusa/uscita.shp", "chiusa/uscita.csv"});
  StepMapper mapper;
  for (const char* out : outputs) {
    RecordingSink sink;
    EXPECT_FALSE(RunGisDataset(Request(dir.P("strade.gpkg"), dir.P(out)), mapper, sink).completed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].lines[0], "IMPOSSIBILE CREARE IL FILE");
    EXPECT_EQ(sink.messages[0].lines[1], dir.P(out));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.dir() / "chiusa"));
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"cartella.csv", "cartella.gpkg", "chiusa", "non_cartella", "strade.gpkg"}));
}

TEST(GisRun, TheLayersCrsIsCheckedBeforeAnythingIsWritten) {
  ScratchFolder dir;
  WriteDataset(dir.P("strade.gpkg"), "GPKG", {Roads()});
  StepMapper mapper;
  GisRunRequest r = Request(dir.P("strade.gpkg"), dir.P("uscita.gpkg"));
  std::vector<std::string> seen;
  r.checkCrs = [&](const DeclaredCrs& crs, MessageSink& sink) {
    seen.push_back(DeclaredCrsText(crs));
    sink.Warning({"NO"});
    return false;
  };
  RecordingSink sink;
  EXPECT_FALSE(RunGisDataset(r, mapper, sink).completed);
  EXPECT_EQ(seen, std::vector<std::string>{"ETRF2000 UTM 33 (EPSG:6708)"});
  EXPECT_FALSE(std::filesystem::exists(r.resultsPath));
}

TEST(GisRun, ACsvIsAGisDatasetOnlyWithAHeaderOfCoordinates) {
  ScratchFolder dir;
  WriteBytes(dir.P("gis.csv"), "\xEF\xBB\xBFid;lat;lon\r\nA;45;12\r\n");
  WriteBytes(dir.P("punti.csv"), "P1 45.1 12.3 100\r\n");
  WriteBytes(dir.P("nomi.csv"), "cod,yy,xx\r\n");
  EXPECT_TRUE(IsGisDataset(dir.P("gis.csv")));
  EXPECT_FALSE(IsGisDataset(dir.P("punti.csv")));
  EXPECT_FALSE(IsGisDataset(dir.P("nomi.csv")));
  EXPECT_TRUE(IsGisDataset(dir.P("nomi.csv"), CsvColumnNames{"cod", "yy", "xx", ""}));
  EXPECT_TRUE(IsGisDataset(dir.P("qualsiasi.gpkg")));
  EXPECT_FALSE(IsGisDataset(dir.P("punti.txt")));
}

}  // namespace
}  // namespace prisk
