// The GIS runs of the conversion and of the applications against the runs
// over plain-text point files: the same points, given as vertices of a
// dataset, come out with the values the results files print, byte for byte.
// The sample grids and data files of data/ are the points.

#include "gisruns/gis_runs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "../common/file_bytes.hpp"
#include "../common/gis_fixtures.hpp"
#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"
#include "gridconv/grid_mosaic.hpp"
#include "plane/plane_runs.hpp"
#include "spatial/spatial_runs.hpp"

namespace prisk {
namespace {

using testing::CrLfLines;
using testing::FixtureFeature;
using testing::FixtureLayer;
using testing::ReadAll;
using testing::ScratchFolder;
using testing::WriteDataset;

// Root of the sample grids and point files; every path in these tests is built from it, so the
// tests need the source tree present at run time.
const std::string kData = std::string(PRISK_SOURCE_DIR) + "/data";

// Splits on any run of whitespace, so padded columns collapse: "A01   41.5 12.3" gives three
// tokens, and a blank line gives none.
std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

// The point lines of a results file by identifier: their fields.
std::map<std::string, std::vector<std::string>> ResultsFields(const std::string& path) {
  // Keyed by the first token, the point identifier; if an identifier repeats, the later line
  // replaces the earlier one.
  std::map<std::string, std::vector<std::string>> fields;
  for (const std::string& line : CrLfLines(ReadAll(path))) {
    // Blank lines and lines starting with '/' are not point lines and are skipped.
    if (line.empty() || line[0] == '/') continue;
    const std::vector<std::string> t = Tokens(line);
    // The whole token list is kept with the identifier at index 0, so the input values start at 1
    // and the output values at the index the tests call first.
    fields[t[0]] = t;
  }
  return fields;
}

// One point read back from an output dataset; hasZ tells a 2D point from a 3D one, since z alone
// is 0 for both a 2D point and a 3D point at height 0.
struct Vertex {
  std::string id;
  double x = 0, y = 0, z = 0;
  bool hasZ = false;
};

// The points of a dataset's first layer, by their "id" field.
std::vector<Vertex> ReadPoints(const std::string& path) {
  std::vector<Vertex> points;
  GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  // EXPECT rather than ASSERT because the function returns a value; a failed open is still
  // recorded, and the empty list then fails the caller's size check.
  EXPECT_TRUE(ds) << path;
  if (!ds) return points;
  for (const auto& f : ds->GetLayer(0)) {
    const OGRGeometry* g = f->GetGeometryRef();
    // Lines and other non-point geometries are passed over; wkbFlatten folds the Z variants into
    // wkbPoint, so 3D points are kept.
    if (g == nullptr || wkbFlatten(g->getGeometryType()) != wkbPoint) continue;
    const OGRPoint* p = g->toPoint();
    points.push_back({f->GetFieldAsString("id"), p->getX(), p->getY(), p->getZ(), p->Is3D() != 0});
  }
  return points;
}

// One sample run: a grid, a points file converted with it, the systems chosen, and the CRS written
// into the GeoPackage; an empty declared string writes no CRS.
struct ConversionCase {
  const char* name;
  const char* grid;    // under data/grids
  const char* points;  // under data/
  ConversionSelection selection;
  const char* declared;  // the CRS the input dataset declares
};

class VertexEqualsBatchPoint : public ::testing::TestWithParam<ConversionCase> {};

// Each point of a sample file, converted by the batch and as the vertex of
// a GeoPackage: the batch's results line prints exactly the vertex's
// output; the points out of every grid are the features left out.
TEST_P(VertexEqualsBatchPoint, TheResultsLineValuesAreTheVertexs) {
  const ConversionCase& c = GetParam();
  const ConversionSelection& s = c.selection;
  ScratchFolder dir;
  RecordingSink sink;
  // A mosaic of a single grid file; a grid that fails to load stops the case before any
  // conversion.
  const GridMosaic grids = LoadGridMosaic({kData + "/grids/" + c.grid}, sink);
  ASSERT_TRUE(grids.loaded());

  BatchRequest batch;
  batch.selection = s;
  batch.mosaic = &grids;
  batch.dataPath = kData + "/" + c.points;
  batch.resultsPath = dir.P("risultati.txt");
  // Capacity 0 takes the streamed reading path rather than reading the whole file at once.
  batch.capacity = 0;
  const BatchSummary summary = RunBatch(batch, sink);
  ASSERT_TRUE(summary.completed);
  const auto lines = ResultsFields(batch.resultsPath);

  // The same points as vertices: decimal degrees east of Greenwich, or North and East.
  std::vector<PointRecord> records;
  PointLayout layout;
  // Three numeric fields when heights are converted (north or latitude, east or longitude,
  // height), two otherwise.
  layout.numericFields = HeightsConverted(s) ? 3 : 2;
  ASSERT_EQ(ReadPlainTextPoints(batch.dataPath, layout, 100000, sink, records), ReadStatus::Ok);
  const double rome = RomeMeridianDegrees();
  FixtureLayer points{"punti", HeightsConverted(s) ? wkbPoint25D : wkbPoint, c.declared, {{"id", OFTString}}, {}};
  for (const PointRecord& p : records) {
    // The point files give north or latitude first, so values[0] is y and values[1] is x.
    double x = p.values[1], y = p.values[0];
    // Geographic input is sexagesimal and must become decimal degrees. For input system 0 the
    // longitude is counted from Rome's meridian, so that meridian's offset is added to count it
    // from Greenwich.
    if (s.inputKind == kKindGeographic) {
      y = SexagesimalToDecimal(p.values[0]);
      x = SexagesimalToDecimal(p.values[1]) + (s.inputSystem == 0 ? rome : 0.0);
    }
    std::ostringstream wkt;
    // With 17 significant digits each double is written and read back exactly; the default of 6
    // would move the vertex and break the byte-for-byte comparison.
    wkt.precision(17);
    wkt << (HeightsConverted(s) ? "POINT Z (" : "POINT (") << x << ' ' << y;
    if (HeightsConverted(s)) wkt << ' ' << p.values[2];
    wkt << ')';
    // OGRNullFID lets the driver number the features, from 1 in file order, which the dropped-id
    // check at the end relies on.
    points.features.push_back({OGRNullFID, {{"id", p.id}}, wkt.str()});
  }
  WriteDataset(dir.P("punti.gpkg"), "GPKG", {points});

  // A copy of the batch request, so the GIS run uses the same selection and mosaic; only the
  // paths, the kind and the thread count change.
  BatchRequest gis = batch;
  gis.dataPath = dir.P("punti.gpkg");
  gis.resultsPath = dir.P("uscita.gpkg");
  gis.kind = FileKind::Gis;
  gis.threads = 3;
  RecordingSink gisSink;
  const GisRunResult run = RunGisConversion(gis, {}, gisSink);
  ASSERT_TRUE(run.completed) << (gisSink.messages.empty() ? "" : gisSink.messages[0].Text());
  // Every point is either written as a feature or dropped as out of every grid, so the two GIS
  // counts split the batch's total.
  EXPECT_EQ(run.features, summary.points - summary.outOfGrid);
  EXPECT_EQ(run.dropped, summary.outOfGrid);

  const std::vector<Vertex> out = ReadPoints(gis.resultsPath);
  ASSERT_EQ(static_cast<long>(out.size()), run.features);
  const bool heights = HeightsConverted(s);
  // A results line holds the identifier, then the input values, then the output values. With
  // heights the outputs start at 4 (id, N, E, h before them); without heights they start at 3.
  const std::size_t first = heights ? 4 : 3;  // the first output field of a results line
  // Each vertex is matched to its results line by id, so the order in which the threaded run
  // writes features does not matter.
  for (const Vertex& v : out) {
    SCOPED_TRACE(v.id);
    const std::vector<std::string>& line = lines.at(v.id);
    if (s.outputKind == kKindGeographic) {
      // Geographic output is compared in the batch's own print form: sexagesimal with eight
      // decimals.
      EXPECT_EQ(FormatMask(DecimalToSexagesimal(v.y), "#0.00000000", '.'), line[first]);
      // Output system 0 prints longitudes from Rome, so the offset is taken back off the Greenwich
      // value before formatting.
      EXPECT_EQ(FormatMask(DecimalToSexagesimal(s.outputSystem == 0 ? v.x - rome : v.x), "#0.00000000", '.'),
                line[first + 1]);
    } else {
      EXPECT_EQ(FormatMask(v.y, "######0.000", '.'), line[first]);
      EXPECT_EQ(FormatMask(v.x, "######0.000", '.'), line[first + 1]);
    }
    // The input is 3D only when heights are converted, and the output keeps that dimension.
    EXPECT_EQ(v.hasZ, heights);
    if (heights) {
      EXPECT_EQ(FormatMask(v.z, "###0.000", '.'), line[first + 2]);
    }
  }
  // Left out: the GeoPackage's feature ids, 1 for the first point.
  for (const std::string& fid : run.droppedIds) EXPECT_EQ(lines.at(records.at(std::stoul(fid) - 1).id).at(first), "Fuori");
}

const ConversionSelection kMosaicToRoma40{2, kKindGeographic, 1, 0, kKindGeographic, 0, true};
const ConversionSelection kGaussBoagaToUtm33{0, kKindPlane, 0, 3, kKindPlane, 2, true};
const ConversionSelection kUtm33ToRoma40{2, kKindPlane, 2, 0, kKindGeographic, 0, true};
const ConversionSelection kToFusoItalia{2, kKindGeographic, 1, 3, kKindPlane, 4, false};
const ConversionSelection kRoma40ToEd50{0, kKindPlane, 2, 1, kKindGeographic, 0, false};

// Each case's name becomes the test's name suffix, e.g. the "mosaic" instance of this suite.
INSTANTIATE_TEST_SUITE_P(
    Samples, VertexEqualsBatchPoint,
    ::testing::Values(
        ConversionCase{"mosaic", "mosaico", "grids/punti_mosaico_etrf89_geo.txt", kMosaicToRoma40, "EPSG:4670"},
        ConversionCase{"gauss_boaga", "F900.GK1", "grids/punti_roma40_gauss_boaga_est.txt", kGaussBoagaToUtm33,
                       "EPSG:3004"},
        ConversionCase{"utm33", "900001.GK1", "grids/punti_etrf89_utm33.txt", kUtm33ToRoma40, "EPSG:3065"},
        ConversionCase{"fuso_italia", "F900.GK1", "examples/esempio_conversione.txt", kToFusoItalia, "EPSG:4670"},
        ConversionCase{"roma40_ed50", "F900.GK1", "grids/punti_roma40_gauss_boaga_est.txt", kRoma40ToEd50, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A CSV in the point files' notation (packed angles, ROMA40 longitudes from
// Rome) gives back the very texts of the results file.
TEST(GisConversion, APackedCsvPrintsTheResultsFilesValues) {
  ScratchFolder dir;
  RecordingSink sink;
  const GridMosaic grids = LoadGridMosaic({kData + "/grids/mosaico"}, sink);
  BatchRequest batch;
  batch.selection = kMosaicToRoma40;
  batch.mosaic = &grids;
  batch.dataPath = kData + "/grids/punti_mosaico_etrf89_geo.txt";
  batch.resultsPath = dir.P("risultati.txt");
  batch.capacity = 0;
  ASSERT_TRUE(RunBatch(batch, sink).completed);
  const auto lines = ResultsFields(batch.resultsPath);

  std::vector<PointRecord> records;
  PointLayout layout;
  // Latitude, longitude and height for each point.
  layout.numericFields = 3;
  ASSERT_EQ(ReadPlainTextPoints(batch.dataPath, layout, 100, sink, records), ReadStatus::Ok);
  std::string csv = "punto;latitudine;longitudine;quota\r\n";
  for (const PointRecord& p : records) {
    const auto& t = lines.at(p.id);
    // The CSV carries the results file's own input texts, so the angles come in the packed
    // notation the batch printed, with CRLF line ends.
    csv += p.id + ";" + t[1] + ";" + t[2] + ";" + t[3] + "\r\n";
  }
  // Binary mode, so the "\r\n" bytes are written unchanged on every platform.
  std::ofstream(dir.P("punti.csv"), std::ios::binary) << csv;
  BatchRequest gis = batch;
  gis.dataPath = dir.P("punti.csv");
  gis.resultsPath = dir.P("uscita.csv");
  GisOptions options;
  options.anglesPacked = true;
  ASSERT_TRUE(RunGisConversion(gis, options, sink).completed);
  std::istringstream out(ReadAll(gis.resultsPath));
  std::string line;
  // Skips the header row of the output CSV.
  std::getline(out, line);
  long rows = 0;
  while (std::getline(out, line)) {
    // Each output row ends in CR LF; getline drops the LF and this drops the CR.
    line.pop_back();  // CR
    std::vector<std::string> f;
    // Splits on ';' keeping empty fields. When no ';' is left, find gives npos and substr takes
    // the rest of the line, which ends the loop.
    for (std::size_t start = 0;;) {
      const std::size_t semicolon = line.find(';', start);
      f.push_back(line.substr(start, semicolon - start));
      if (semicolon == std::string::npos) break;
      start = semicolon + 1;
    }
    const auto& t = lines.at(f[0]);
    // The output columns are compared with the batch's output texts, fields 4 to 6 because this
    // selection converts heights.
    EXPECT_EQ(f[1], t[4]) << f[0];
    EXPECT_EQ(f[2], t[5]) << f[0];
    EXPECT_EQ(f[3], t[6]) << f[0];
    ++rows;
  }
  EXPECT_EQ(rows, static_cast<long>(records.size()) - 1);  // M09 is out of every portion
}

class GisConversionChecks : public ::testing::Test {
 protected:
  // Every test in this fixture converts with the F900.GK1 grid; Request stores a pointer to
  // grids_, so the fixture must outlive each run.
  void SetUp() override {
    RecordingSink sink;
    grids_ = LoadGridMosaic({kData + "/grids/F900.GK1"}, sink);
    ASSERT_TRUE(grids_.loaded());
  }
  // ROMA40 Gauss-Boaga Est points of the sample file, two with a line
  // between them, declaring `crs`.
  void WriteInput(const std::string& path, const std::string& crs, const std::string& driver = "GPKG") {
    // wkbUnknown as the layer type lets points and lines share the one layer.
    FixtureLayer l{"rilievo", wkbUnknown, crs, {{"id", OFTString}}, {}};
    l.features = {{OGRNullFID, {{"id", "R01"}}, "POINT Z (2310108.845 4638445.792 22.54)"},
                  {OGRNullFID, {{"id", "L1"}}, "LINESTRING Z (2310108.845 4638445.792 22.54,2312692.24 4640776.302 39.12)"},
                  // the second vertex far outside the grid
                  {OGRNullFID, {{"id", "L2"}}, "LINESTRING Z (2310108.845 4638445.792 22.54,2412692.24 4740776.302 39.12)"}};
    WriteDataset(path, driver, {l});
  }
  // A GIS conversion request from ROMA40 Gauss-Boaga to UTM 33 with the fixture's grid; tests
  // change single fields of it.
  BatchRequest Request(const std::string& data, const std::string& results) {
    BatchRequest r;
    r.selection = kGaussBoagaToUtm33;
    r.mosaic = &grids_;
    r.dataPath = data;
    r.resultsPath = results;
    r.kind = FileKind::Gis;
    return r;
  }
  GridMosaic grids_;
};

TEST_F(GisConversionChecks, TheSummaryNamesTheSystemTheFileDeclares) {
  ScratchFolder dir;
  WriteInput(dir.P("rilievo.gpkg"), "EPSG:3004");
  RecordingSink sink;
  const GisRunResult run = RunGisConversion(Request(dir.P("rilievo.gpkg"), dir.P("uscita.gpkg")), {}, sink);
  ASSERT_TRUE(run.completed);
  // Two messages. The summary counts 2 features written (R01 and L1), 3 vertices (R01 plus L1's
  // two) and 1 left out; the second message lists the left-out feature ids, here 3, since L2 is
  // the third feature.
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_EQ(sink.messages[0].lines,
            (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO:", "ELEMENTI SCRITTI:   2",
                                      "VERTICI CALCOLATI:   3",
                                      "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:  1",
                                      "SISTEMA DICHIARATO NEL FILE: ETRF2000 UTM 33 (EPSG:6708)"}));
  EXPECT_EQ(sink.messages[1].lines,
            (std::vector<std::string>{"ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:", "3"}));
  const auto layers = testing::ReadDataset(dir.P("uscita.gpkg"));
  ASSERT_EQ(layers.size(), 1u);
  // rfind with position 0 tests that the CRS name starts with the EPSG code.
  EXPECT_EQ(layers[0].crs.name.rfind("EPSG:6708", 0), 0u);

  // DXF declares nothing: the summary says the system.
  RecordingSink dxf;
  ASSERT_TRUE(RunGisConversion(Request(dir.P("rilievo.gpkg"), dir.P("uscita.dxf")), {}, dxf).completed);
  EXPECT_EQ(dxf.messages[0].lines[4], "IL FILE NON DICHIARA IL SISTEMA DI RIFERIMENTO:");
  EXPECT_EQ(dxf.messages[0].lines[5], "LE COORDINATE SONO IN ETRF2000 UTM 33");

  // A system without an EPSG code is declared by its definition, and known
  // again when read.
  BatchRequest italia = Request(dir.P("rilievo.gpkg"), dir.P("italia.gpkg"));
  // System 2 with zone 4 is ETRF89 Fuso Italia, which has no EPSG code, so the file carries its
  // PROJ definition.
  italia.selection.outputSystem = 2;
  italia.selection.outputZone = 4;
  RecordingSink fuso;
  ASSERT_TRUE(RunGisConversion(italia, {}, fuso).completed);
  EXPECT_EQ(fuso.messages[0].lines[4], "SISTEMA DICHIARATO NEL FILE: ETRF89 FUSO ITALIA (DEFINIZIONE PROJ)");
  const auto read = testing::ReadDataset(dir.P("italia.gpkg"));
  // Reading the definition back matches exactly one system the program knows.
  ASSERT_EQ(read[0].crs.matches.size(), 1u);
  EXPECT_EQ(SystemDescription(read[0].crs.matches[0]), "ETRF89 FUSO ITALIA");
}

TEST_F(GisConversionChecks, ADeclaredCrsOfAnotherSystemOrZoneStopsTheRun) {
  ScratchFolder dir;
  const struct {
    std::string crs;
    int inputZone;
    std::string warning;  // the third line, or empty when the run goes on
    bool completed;
  } cases[] = {
      {"EPSG:3004", 2, "", true},                                  // Gauss-Boaga Est, as chosen
      {"EPSG:3004", 1, "ROMA40 GAUSS-BOAGA EST (EPSG:3004)", false},  // chosen Ovest
      {"EPSG:23033", 0, "ED50 UTM 33 (EPSG:23033)", false},          // another system
      {"", 0, "NON DICHIARA IL SISTEMA DI RIFERIMENTO:", true},
      {"EPSG:32633", 0, "(EPSG:32633 WGS 84 / UTM zone 33N)", true},  // a system the program does not know
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.crs + " zone " + std::to_string(c.inputZone));
    WriteInput(dir.P("rilievo.gpkg"), c.crs);
    // Removes the previous case's output, so the existence check reflects this case's run only.
    std::filesystem::remove(dir.P("uscita.gpkg"));
    BatchRequest r = Request(dir.P("rilievo.gpkg"), dir.P("uscita.gpkg"));
    r.selection.inputZone = c.inputZone;
    RecordingSink sink;
    EXPECT_EQ(RunGisConversion(r, {}, sink).completed, c.completed);
    // A results file exists exactly when the run completes; a stopped run leaves none.
    EXPECT_EQ(std::filesystem::exists(r.resultsPath), c.completed);
    if (c.warning.empty()) {
      EXPECT_EQ(sink.messages[0].lines[0], "PROCEDURA TERMINATA CON SUCCESSO:");
      continue;
    }
    // Each non-empty warning case shows a warning with the input path and the declared system. A
    // mismatch also stops the run, while an undeclared or unknown CRS only warns and the run goes
    // on.
    ASSERT_GE(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].lines[1], dir.P("rilievo.gpkg"));
    EXPECT_EQ(sink.messages[0].lines[2], c.warning);
    if (!c.completed) {
      EXPECT_EQ(sink.messages[0].lines[3], "E' DIVERSO DA QUELLO SCELTO PER I DATI:");
      // The fourth line names the system chosen for the data; zone 1 is the Ovest variant.
      EXPECT_EQ(sink.messages[0].lines[4], c.inputZone == 1 ? "ROMA40 GAUSS-BOAGA OVEST" : "ROMA40 GAUSS-BOAGA");
    }
  }
}

// 2D stays 2D; a 3D vertex's height is converted only with heights ticked,
// else kept as it was; its position is the same either way.
TEST_F(GisConversionChecks, HeightsAreConvertedOnlyWhenTicked) {
  ScratchFolder dir;
  FixtureLayer l{"rilievo", wkbUnknown, "EPSG:3004", {{"id", OFTString}}, {}};
  l.features = {{OGRNullFID, {{"id", "R01"}}, "POINT Z (2310108.845 4638445.792 22.54)"},
                {OGRNullFID, {{"id", "R02"}}, "POINT (2312692.24 4640776.302)"}};
  WriteDataset(dir.P("rilievo.gpkg"), "GPKG", {l});
  std::vector<std::vector<Vertex>> outputs;
  // The same input converted twice, with heights and without, into two files.
  for (bool heights : {true, false}) {
    BatchRequest r = Request(dir.P("rilievo.gpkg"), dir.P(heights ? "con.gpkg" : "senza.gpkg"));
    r.selection.convertHeights = heights;
    RecordingSink sink;
    ASSERT_TRUE(RunGisConversion(r, {}, sink).completed);
    outputs.push_back(ReadPoints(r.resultsPath));
    ASSERT_EQ(outputs.back().size(), 2u);
    // The 3D point stays 3D and the 2D point stays 2D in both runs.
    EXPECT_TRUE(outputs.back()[0].hasZ);
    EXPECT_FALSE(outputs.back()[1].hasZ);
  }
  EXPECT_NE(outputs[0][0].z, 22.54);  // a geoid height made ellipsoidal
  EXPECT_GT(std::abs(outputs[0][0].z - 22.54), 1.0);
  // Without heights the input height passes through bit for bit.
  EXPECT_EQ(outputs[1][0].z, 22.54);
  for (std::size_t i = 0; i < 2; ++i) {
    // The horizontal position does not depend on the heights choice, down to the last bit.
    EXPECT_EQ(outputs[0][i].x, outputs[1][i].x);
    EXPECT_EQ(outputs[0][i].y, outputs[1][i].y);
    EXPECT_GT(std::abs(outputs[0][i].x - 2310108.845), 1e5);  // moved into UTM 33
  }
}

TEST_F(GisConversionChecks, OneFileOneSystemAndTheBatchsChecks) {
  ScratchFolder dir;
  WriteInput(dir.P("rilievo.gpkg"), "EPSG:3004");
  const struct {
    std::function<void(BatchRequest&)> change;
    std::vector<std::string> message;
  } cases[] = {
      {[](BatchRequest& r) { r.selection.outputZone = 0; },
       {"PER UN FILE GIS O CAD DI OUTPUT", "SCEGLIERE IL FUSO DELLE COORDINATE PIANE:",
        "IL FUSO AUTOMATICO NON E' AMMESSO"}},
      {[&](BatchRequest& r) { r.resultsPath = kData + "/grids/F900.GK1"; }, SameGridAndResultsLines()},
      {[](BatchRequest& r) { r.resultsPath = r.dataPath; }, SameDataAndResultsLines()},
      {[](BatchRequest& r) { r.resultsPath.clear(); }, {"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"}},
  };
  for (const auto& c : cases) {
    BatchRequest r = Request(dir.P("rilievo.gpkg"), dir.P("uscita.gpkg"));
    c.change(r);
    RecordingSink sink;
    EXPECT_FALSE(RunGisConversion(r, {}, sink).completed);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].lines, c.message);
  }
  // Every refused case wrote nothing, not even a temporary file: only the input remains.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"rilievo.gpkg"});
}

// The applications: each vertex gets the arrival values of the point
// applied alone; a dataset of the other kind of coordinates is refused.
TEST(GisApplications, VerticesGetThePointsArrivalValues) {
  ScratchFolder dir;
  RecordingSink sink;
  SpatialEstimationRequest estimate;
  estimate.dataPath = kData + "/examples/esempio_calcolo_spaziale.txt";
  estimate.reportPath = dir.P("report.txt");
  estimate.parameterPath = dir.P("parametri.txt");
  estimate.kind = FileKind::Ascii;
  // Seven parameters, which the application summary reports back as "APPLICATI:  7".
  estimate.n = 7;
  estimate.departure = *EllipsoidByIndex(kHayfordIndex);
  estimate.arrival = *EllipsoidByIndex(kGrs80Index);
  SpatialEstimationResult estimated;
  ASSERT_TRUE(RunSpatialEstimation(estimate, sink, estimated));
  // Reads back the parameter file the estimation just wrote, with '.' as decimal separator.
  const auto set = ReadSpatialParameterFile(FileKind::Ascii, estimate.parameterPath, '.', sink);
  ASSERT_TRUE(set.has_value());

  std::vector<PointRecord> records;
  ASSERT_EQ(ReadPlainTextPoints(kData + "/examples/esempio_applicazione_spaziale.txt", PointLayout{3, false}, 100,
                                sink, records),
            ReadStatus::Ok);
  FixtureLayer geo{"punti", wkbPoint25D, "EPSG:4230", {{"id", OFTString}}, {}};
  for (const PointRecord& p : records) {
    std::ostringstream wkt;
    wkt.precision(17);
    // x is the longitude and y the latitude, both turned from sexagesimal into decimal degrees.
    wkt << "POINT Z (" << SexagesimalToDecimal(p.values[1]) << ' ' << SexagesimalToDecimal(p.values[0]) << ' '
        << p.values[2] << ')';
    geo.features.push_back({OGRNullFID, {{"id", p.id}}, wkt.str()});
  }
  WriteDataset(dir.P("punti.gpkg"), "GPKG", {geo});
  SpatialApplicationRequest apply;
  apply.parameterPath = estimate.parameterPath;
  apply.dataPath = dir.P("punti.gpkg");
  // A FlatGeobuf output, another driver than the GeoPackage input.
  apply.resultsPath = dir.P("uscita.fgb");
  apply.kind = FileKind::Gis;
  RecordingSink applied;
  const GisRunResult run = RunGisSpatialApplication(apply, set, {}, applied);
  ASSERT_TRUE(run.completed);
  EXPECT_EQ(applied.messages[0].lines,
            (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  7  PARAMETRI",
                                      "A:   " + std::to_string(records.size()) + "  VERTICI",
                                      "ELEMENTI SCRITTI:   " + std::to_string(records.size()),
                                      "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:  0",
                                      "IL FILE NON DICHIARA IL SISTEMA DI RIFERIMENTO"}));
  const std::vector<Vertex> out = ReadPoints(apply.resultsPath);
  ASSERT_EQ(out.size(), records.size());
  // Features are matched by position, so this relies on the output keeping the input order.
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Applies the parameters to the point alone from the text values; each vertex must give the
    // same arrival values, compared exactly after converting back to sexagesimal.
    SpatialPoint p{records[i].id, records[i].values[0], records[i].values[1], records[i].values[2]};
    ASSERT_TRUE(ApplySpatialParameters(*set, p));
    EXPECT_EQ(DecimalToSexagesimal(out[i].y), p.latArr) << p.id;
    EXPECT_EQ(DecimalToSexagesimal(out[i].x), p.lonArr) << p.id;
    EXPECT_EQ(out[i].z, p.hArr) << p.id;
  }
  // Plane coordinates are refused by the spatial application.
  FixtureLayer plane{"piane", wkbPoint, "EPSG:3003", {}, {{OGRNullFID, {}, "POINT (1515230.845 5035011.402)"}}};
  WriteDataset(dir.P("piane.gpkg"), "GPKG", {plane});
  apply.dataPath = dir.P("piane.gpkg");
  apply.resultsPath = dir.P("piane_uscita.gpkg");
  RecordingSink refused;
  EXPECT_FALSE(RunGisSpatialApplication(apply, set, {}, refused).completed);
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_EQ(refused.messages[0].lines[2], "HA COORDINATE PIANE:");
  // A CSV by the columns its header names.
  std::ofstream(dir.P("piane.csv"), std::ios::binary) << "punto;nord;est\r\nP1;5035011,402;1515230,845\r\n";
  std::ofstream(dir.P("geo.csv"), std::ios::binary) << "nome,lat,lon\r\nG1,45.1,12.3\r\n";
  apply.dataPath = dir.P("piane.csv");
  apply.resultsPath = dir.P("piane_uscita.csv");
  RecordingSink refusedCsv;
  EXPECT_FALSE(RunGisSpatialApplication(apply, set, {}, refusedCsv).completed);
  ASSERT_EQ(refusedCsv.messages.size(), 1u);
  EXPECT_EQ(refusedCsv.messages[0].lines,
            (std::vector<std::string>{"IL FILE", apply.dataPath, "HA COORDINATE PIANE:",
                                      "I PARAMETRI SPAZIALI SI APPLICANO", "A COORDINATE GEOGRAFICHE"}));

  // The plane application, the other way round.
  PlaneEstimationRequest planeEstimate;
  planeEstimate.dataPath = kData + "/examples/esempio_calcolo_piano.txt";
  planeEstimate.reportPath = dir.P("report_piano.txt");
  planeEstimate.parameterPath = dir.P("parametri_piano.txt");
  planeEstimate.kind = FileKind::Ascii;
  std::vector<PlaneDoublePoint> table;
  PlaneEstimate planeEstimated;
  ASSERT_TRUE(RunPlaneEstimation(planeEstimate, table, planeEstimated, sink));
  PlaneParameterSet planeSet;
  ASSERT_TRUE(ReadPlaneParameters(planeEstimate.parameterPath, FileKind::Ascii, '.', sink, planeSet));
  PlaneApplicationRequest planeApply;
  planeApply.parameterPath = planeEstimate.parameterPath;
  planeApply.dataPath = dir.P("piane.gpkg");
  planeApply.resultsPath = dir.P("piane.shp");
  RecordingSink planeSink;
  ASSERT_TRUE(RunGisPlaneApplication(planeApply, planeSet, true, {}, planeSink).completed);
  const auto moved = testing::ReadDataset(planeApply.resultsPath);
  // The arguments are north, then east, the same point as the plane GeoPackage.
  const PlanePoint expected = ApplyPlaneParameters(planeSet, 5035011.402, 1515230.845);
  std::ostringstream wkt;
  wkt.precision(17);
  wkt << "POINT (" << expected.east << ' ' << expected.north << ')';
  // Both sides go through FullWkt, so the comparison does not depend on how the two WKT texts are
  // formatted.
  EXPECT_EQ(moved[0].features[0].wkt, testing::FullWkt(*[&] {
              OGRGeometry* g = nullptr;
              OGRGeometryFactory::createFromWkt(wkt.str().c_str(), nullptr, &g);
              return std::unique_ptr<OGRGeometry>(g);
            }()));
  // The geographic GeoPackage and the geographic CSV are refused by the plane application.
  planeApply.dataPath = dir.P("punti.gpkg");
  planeApply.resultsPath = dir.P("punti_piane.gpkg");
  RecordingSink planeRefused;
  EXPECT_FALSE(RunGisPlaneApplication(planeApply, planeSet, true, {}, planeRefused).completed);
  EXPECT_EQ(planeRefused.messages.at(0).lines[2], "HA COORDINATE GEOGRAFICHE:");
  planeApply.dataPath = dir.P("geo.csv");
  planeApply.resultsPath = dir.P("geo_uscita.csv");
  RecordingSink planeRefusedCsv;
  EXPECT_FALSE(RunGisPlaneApplication(planeApply, planeSet, true, {}, planeRefusedCsv).completed);
  EXPECT_EQ(planeRefusedCsv.messages.at(0).lines[2], "HA COORDINATE GEOGRAFICHE:");
  // Both kinds of columns in one header: the application's kind is read.
  std::ofstream(dir.P("entrambe.csv"), std::ios::binary) << "id,lat,lon,n,e\r\nB1,45.1,12.3,5035011.402,1515230.845\r\n";
  planeApply.dataPath = dir.P("entrambe.csv");
  planeApply.resultsPath = dir.P("entrambe_uscita.csv");
  RecordingSink both;
  EXPECT_TRUE(RunGisPlaneApplication(planeApply, planeSet, true, {}, both).completed);
  // The refused CSV runs left no output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.P("geo_uscita.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.P("piane_uscita.csv")));
}

}  // namespace
}  // namespace prisk
