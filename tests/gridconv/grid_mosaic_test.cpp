// Mosaics of grid portions: the choice of portion per point (against each
// portion alone and against a plain scan of the list), the loading of folders
// and lists of files, the batch summary and the global-geoid note.
//
// The portions are written by the test from one common synthetic field (the
// shape of data/grids/make_sample_grids.py), their nodes on one lattice, so
// that overlapping portions hold the same value at every node they share.

#include "gridconv/grid_mosaic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "datafiles/formatting.hpp"
#include "geodesy/angles.hpp"
#include "gridconv/batch.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/results_writer.hpp"
#include "../common/file_bytes.hpp"

namespace prisk {
namespace {

using testing::ReadAll;

namespace fs = std::filesystem;

// Steps of the lattice in degrees: 5' of latitude and 7.5' of longitude between planimetric nodes,
// 2' between geoid nodes. A PUNTO portion's 4 nodes span 3 steps, so 15' by 22.5'. Its 8 by 10
// geoid nodes span 14' by 18'.
constexpr double kStepLat = 5.0 / 60, kStepLon = 7.5 / 60, kStepGeoid = 2.0 / 60;
// Every portion's corners sit a whole number of steps from this corner. That is what makes
// overlapping portions share nodes, and so share values.
constexpr double kLat0 = 41.75, kLon0 = 12.25;  // corner of the lattice

// The common field (seconds of arc, metres for heights and N).
double RoEdLat(double x, double y) { return 4.90 + 0.8 * x - 0.5 * y + 0.3 * x * y; }
double RoEdLon(double x, double y) { return 2.50 - 0.6 * x + 0.7 * y; }
double RoE89Lat(double x, double y) { return 2.35 + 0.9 * x + 0.4 * y + 0.2 * std::sin(3 * x + 2 * y); }
double RoE89Lon(double x, double y) { return -0.65 + 0.5 * x - 0.8 * y + 0.1 * std::cos(4 * x - y); }
double E89Lat(double x, double y) { return 0.0040 + 0.004 * x - 0.002 * y; }
double E89Lon(double x, double y) { return 0.0060 - 0.003 * x + 0.005 * y; }
double E89H(double x, double y) { return 0.045 + 0.02 * x + 0.01 * y; }
double Geoid(double x, double y) { return 48.9 + 9.0 * x + 6.0 * y + 0.4 * std::sin(9 * x) * std::cos(7 * y); }

// Fixed-point text with exactly `decimals` digits, built by to_chars so the locale plays no part.
// For example, Fixed(41.75, 10) gives "41.7500000000".
std::string Fixed(double v, int decimals) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals).ptr;
  return std::string(buffer, end);
}

// Where a portion sits, as whole steps from kLat0/kLon0. Negative rows put it south of that
// corner, as for C1.
struct PortionSpec {
  std::string name;
  // true writes a FOGLIO file of 6 by 6 planimetric and 10 by 14 geoid nodes; false writes a PUNTO
  // file of 4 by 4 and 8 by 10.
  bool foglio = false;
  int planRow = 0, planColumn = 0;    // SW planimetric node, in lattice steps
  int geoidRow = 0, geoidColumn = 0;  // SW geoid node, in geoid steps
  // Written as the portion's next-to-last line, which the loader reads as its global-geoid flag.
  int globalGeoid = 0;
  // Written under each block's title, and read back as the portion's epoch and geoid labels.
  std::string label = "CAMPIONE";
};

// The text of a portion file (CR LF) sampled from the common field.
std::string PortionText(const PortionSpec& p) {
  // One count serves as both rows and columns of the square planimetric arrays.
  const int columns = p.foglio ? 6 : 4, geoidRows = p.foglio ? 10 : 8, geoidColumns = p.foglio ? 14 : 10;
  // South-west planimetric node. For B1, planColumn 2 gives lon0 = 12.25 + 2 * 0.125 = 12.5.
  const double lat0 = kLat0 + p.planRow * kStepLat, lon0 = kLon0 + p.planColumn * kStepLon;
  const double glat0 = kLat0 + p.geoidRow * kStepGeoid, glon0 = kLon0 + p.geoidColumn * kStepGeoid;
  std::ostringstream out;
  auto line = [&](const std::string& text) { out << text << "\r\n"; };
  // Writes one array row by row from the southern row up, west to east in each row, so the nodes
  // run row-major from the south-west corner.
  auto plan = [&](double (*f)(double, double), int decimals) {
    for (int r = 0; r < columns; ++r) {
      std::string row;
      for (int c = 0; c < columns; ++c) {
        const double lat = lat0 + r * kStepLat, lon = lon0 + c * kStepLon;
        // The field takes degrees from 41.9 N, 12.45 E. Nodes shared by two portions therefore
        // print the same text in both.
        row += (c ? " " : "") + Fixed(f(lat - 41.9, lon - 12.45), decimals);
      }
      line(row);
    }
  };
  // The planimetric corner, repeated after the ROMA40-ETRF89 block and after the ETRF89-ETRF2000
  // block in the order the loader expects.
  const std::string corner = Fixed(lat0, 10) + " " + Fixed(lon0, 10);
  line(p.foglio ? "FOGLIO" : "PUNTO");
  line("K");
  line("ROMA40-ED50 prova");
  line(p.label);
  plan(RoEdLat, 4);
  plan(RoEdLon, 4);
  line("ROMA40-ETRF89 prova");
  line(p.label);
  plan(RoE89Lat, 4);
  plan(RoE89Lon, 4);
  line(corner);
  line("ETRF89-ETRF2000 prova");
  line(p.label);
  plan(E89Lat, 5);
  plan(E89Lon, 5);
  plan(E89H, 4);
  line(corner);
  line("GEOIDE prova");
  line("GEOIDE " + p.label);
  // The geoid block starts at the northern row: row r lies (geoidRows - 1 - r) steps above glat0.
  // For PUNTO, row 0 is at glat0 + 14'.
  for (int r = 0; r < geoidRows; ++r) {  // from the northern row down
    std::string row;
    const double lat = glat0 + (geoidRows - 1 - r) * kStepGeoid;
    for (int c = 0; c < geoidColumns; ++c)
      row += (c ? " " : "") + Fixed(Geoid(lat - 41.9, glon0 + c * kStepGeoid - 12.45), 3);
    line(row);
  }
  // The geoid corner is its south-west node, although the rows above were written north first.
  line(Fixed(glat0, 10) + " " + Fixed(glon0, 10));
  line(std::to_string(p.globalGeoid));
  // The end mark that closes a portion file.
  line("-11.99");
  return out.str();
}

// Packed gg.ppssdddd of decimal degrees.
double Packed(double degrees) { return DecimalToSexagesimal(degrees); }

// A1, B1 side by side, C1 (FOGLIO) south of both overlapping them, D1 north
// of A1 overlapping it.
const std::vector<PortionSpec> kPortions = {
    {"A1.GK1", false, 0, 0, 1, 1},
    {"B1.GK1", false, 0, 2, 1, 9},
    {"C1.GK2", true, -4, 0, -5, 1},
    {"D1.GK1", false, 2, 0, 6, 1},
};

// Each run writes its portions into a folder of its own, named by process id. SetUp clears
// anything left there before recreating it.
class MosaicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("prisk_mosaic_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    // Binary mode keeps the CR LF line ends byte for byte.
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  void WriteAll(const std::vector<PortionSpec>& specs, const std::string& folder = "") const {
    for (const PortionSpec& p : specs) Write(folder.empty() ? p.name : folder + "/" + p.name, PortionText(p));
  }
  // A folder given as the only entry: its grid files are read in name order.
  GridMosaic LoadFolder(RecordingSink& sink) const { return LoadGridMosaic({dir_.string()}, sink); }

  fs::path dir_;
};

// Geographic input in system 2 to geographic output in system 0. `heights` toggles the height
// conversion.
ConversionSelection Etrf89ToRoma40(bool heights) {
  ConversionSelection s;
  s.inputSystem = 2;
  s.inputKind = kKindGeographic;
  s.outputSystem = 0;
  s.outputKind = kKindGeographic;
  s.convertHeights = heights;
  return s;
}

// Every result is rendered with the layout of an empty GridPortion. Two results then compare by
// their printed text, whatever portion produced them.
std::string Line(const ConversionSelection& s, const PointRecord& p, const PointResult& r) {
  const ResultsLayout layout = MakeResultsLayout(s, GridPortion{});
  std::string text;
  for (const std::string& l : TextResultsPointLines(layout, p, r, '.')) text += l + "\n";
  return text;
}

// Each point must land in the first portion by name that carries it, and must give exactly what
// that portion alone gives.
TEST_F(MosaicTest, EachPointGoesToTheFirstPortionInNameOrderThatCarriesIt) {
  WriteAll(kPortions);
  RecordingSink sink;
  const GridMosaic mosaic = LoadFolder(sink);
  ASSERT_TRUE(sink.messages.empty());
  ASSERT_EQ(mosaic.size(), 4U);
  // Copies of each portion, to convert through one grid at a time as the reference.
  std::vector<GridPortion> alone;
  for (const MosaicPortion& p : mosaic.portions()) alone.push_back(p.grid);

  struct Case {
    const char* where;
    double lat, lon;
    int portion;  // expected index (name order A1, B1, C1, D1), -1 out of grid
  };
  // Worked limits: A1's zone ends east at its geoid edge 12.25 + 10 * 2' less 5", about 12.582.
  // B1's starts at 12.55 + 5", about 12.551. So 12.565 lies in both, and 12.59 in B1 only.
  const Case cases[] = {
      {"A1 only", 41.88, 12.40, 0},
      {"B1 only", 41.90, 12.75, 1},
      {"A1 and B1 overlap", 41.90, 12.565, 0},
      {"A1 and D1 overlap", 41.97, 12.45, 0},
      {"D1 only", 42.10, 12.40, 3},
      {"C1 only", 41.65, 12.50, 2},
      {"A1 and C1 overlap", 41.81, 12.40, 0},
      {"B1 and C1 overlap", 41.81, 12.70, 1},
      {"across the A1-B1 border, B1 side", 41.92, 12.59, 1},
      {"across the A1-B1 border, A1 side", 41.92, 12.575, 0},
      {"south of C1, outside all", 41.50, 12.40, -1},
      {"between B1 and C1, outside all", 41.70, 12.80, -1},
  };
  // The portion choice must not depend on whether heights are converted.
  for (const bool heights : {false, true}) {
    const ConversionSelection s = Etrf89ToRoma40(heights);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      PointRecord p;
      p.id = "P";
      p.values = {Packed(c.lat), Packed(c.lon), 123.456};
      const PointResult r = ConvertPoint(s, mosaic, p.values[0], p.values[1], p.values[2]);
      EXPECT_EQ(r.portion, c.portion);
      // The portion index and the out-of-grid flag must agree: -1 exactly when outOfGrid.
      EXPECT_EQ(r.outOfGrid, c.portion < 0);
      if (c.portion < 0) {
        // An out-of-grid point must be refused by each portion alone, not only by the mosaic.
        for (const GridPortion& g : alone) EXPECT_TRUE(ConvertPoint(s, g, p.values[0], p.values[1], 0).outOfGrid);
        continue;
      }
      // The same bytes as through that portion alone.
      const PointResult single =
          ConvertPoint(s, alone[static_cast<std::size_t>(c.portion)], p.values[0], p.values[1], p.values[2]);
      // Compared as printed text, so rounding differences that do not show are ignored.
      EXPECT_EQ(Line(s, p, r), Line(s, p, single));
      // Portions earlier in name order do not carry the point.
      for (int i = 0; i < c.portion; ++i) {
        // The chosen portion must be the first that carries the point: every earlier portion must
        // refuse it.
        EXPECT_TRUE(ConvertPoint(s, alone[static_cast<std::size_t>(i)], p.values[0], p.values[1], 0).outOfGrid);
      }
    }
  }
}

// Names sort regardless of list order: Y1.GK1 comes first in the mosaic although it is listed
// second.
TEST_F(MosaicTest, NameOrderNotListOrderDecidesAndLetterCaseDoesNotCount) {
  // The content of A1 under a name that sorts after B1's: the overlap point
  // goes to B1's content now.
  std::vector<PortionSpec> specs = {kPortions[0], kPortions[1]};
  // A1's content under a name that sorts last.
  specs[0].name = "z9.gk1";
  specs[1].name = "Y1.GK1";
  WriteAll(specs);
  RecordingSink sink;
  const GridMosaic mosaic = LoadGridMosaic({Path("z9.gk1"), Path("Y1.GK1")}, sink);
  ASSERT_EQ(mosaic.size(), 2U);
  EXPECT_EQ(mosaic.portions()[0].fileName, "Y1.GK1");
  EXPECT_EQ(mosaic.portions()[1].fileName, "z9.gk1");
  // The A1/B1 overlap point now goes to index 0, which holds B1's content.
  const PointResult r = ConvertPoint(Etrf89ToRoma40(true), mosaic, Packed(41.90), Packed(12.565), 10);
  EXPECT_EQ(r.portion, 0);
  // B1's western corner, 12.5, proves that index 0 holds B1's content.
  EXPECT_EQ(mosaic.portions()[0].grid.roLon0, kLon0 + 2 * kStepLon);
}

// The index finds what a plain scan of every portion in order finds, for
// every input system, over many portions of differing sizes.
TEST_F(MosaicTest, IndexAgreesWithAScanOfEveryPortion) {
  // 30 portions on a 6 by 5 plan. Planimetric corners are 2 steps apart while a PUNTO spans 3 and
  // a FOGLIO 5, so neighbours overlap. Geoid corners are 5 and 8 geoid steps apart.
  std::vector<PortionSpec> specs;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 5; ++j) {
      PortionSpec p;
      // Names in an order unlike the places: 7 and 30 are coprime.
      p.name = "P" + std::to_string((i * 5 + j) * 7 % 30 + 10) + ".GK1";
      // Every fourth diagonal holds a FOGLIO, mixing portion sizes within the mosaic.
      p.foglio = (i + j) % 4 == 0;
      p.planRow = 2 * i;
      p.planColumn = 2 * j;
      p.geoidRow = 5 * i + 1;
      p.geoidColumn = 8 * j + 1;
      specs.push_back(p);
    }
  }
  WriteAll(specs);
  RecordingSink sink;
  const GridMosaic mosaic = LoadFolder(sink);
  ASSERT_EQ(mosaic.size(), specs.size());
  // A fixed seed, so a failing point recurs on each run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lat(41.6, 43.0), lon(12.1, 13.7);
  for (int system = 0; system < 4; ++system) {
    // Output system 3 for input system 2, otherwise 2.
    const int out = system == 2 ? 3 : 2;
    int carried = 0;
    for (int n = 0; n < 3000; ++n) {
      const double la = lat(random), lo = lon(random);
      int expected = -1;
      // Reference scan: the first portion in mosaic order whose zone holds the point and whose
      // TRASFO does not refuse it.
      for (std::size_t i = 0; i < mosaic.size() && expected < 0; ++i) {
        TrasfoResult t;
        const GridPortion& g = mosaic.portions()[i].grid;
        if (InsideZone(g, system, la, lo) && TRASFO(g, system, out, la, lo, 100, t) == GridRefusal::None)
          expected = static_cast<int>(i);
      }
      TrasfoResult t;
      // Compute returns the index of the portion used, or -1, and must match the scan point for
      // point.
      ASSERT_EQ(mosaic.Compute(system, out, la, lo, 100, t), expected) << system << " " << la << " " << lo;
      carried += expected >= 0;
    }
    // Guards against a sample that mostly misses the mosaic and so proves little.
    EXPECT_GT(carried, 1000) << "the points should mostly fall in the mosaic";
  }
  TrasfoResult t;
  // NaN and huge coordinates must fall outside every portion rather than reach a lookup.
  EXPECT_EQ(mosaic.Compute(2, 0, std::nan(""), 12.5, 0, t), -1);
  EXPECT_EQ(mosaic.Compute(2, 0, 1e300, -1e300, 0, t), -1);
}

// Files that fail are gathered into one warning beside the portions that load.
TEST_F(MosaicTest, AFailingFileAmongGoodOnesIsListedInOneWarning) {
  WriteAll({kPortions[0], kPortions[1]});
  // Its second field is X instead of K.
  Write("BAD.GK1", "PUNTO\r\nX\r\n");
  // Cut off after a few numbers, so the read fails.
  Write("SHORT.gk3", "PUNTO\r\nK\r\nROMA40-ED50\r\nE\r\n1 2 3\r\n");
  // Not named *.GK?, so the folder scan skips it without a warning.
  Write("notes.txt", "not a grid");
  Write("sub/C1.GK2", PortionText(kPortions[2]));  // sub-folders are not read
  fs::create_directories(dir_ / "FOLDER.GK1");     // nor folders named like grids
  RecordingSink sink;
  // A folder plus one missing file: the missing file is reported with the system's ENOENT text.
  const GridMosaic mosaic = LoadGridMosaic({dir_.string(), Path("MISSING.GK1")}, sink);
  ASSERT_EQ(mosaic.size(), 2U);
  EXPECT_EQ(mosaic.portions()[0].fileName, "A1.GK1");
  EXPECT_EQ(mosaic.portions()[1].fileName, "B1.GK1");
  // The full path is kept alongside the bare file name.
  EXPECT_EQ(mosaic.portions()[1].path, Path("B1.GK1"));
  ASSERT_EQ(sink.messages.size(), 1U);
  const Message& m = sink.messages.front();
  EXPECT_EQ(m.icon, MessageIcon::Warning);
  EXPECT_EQ(m.title, "ATTENZIONE:");
  // The warning lines come in path order (BAD, MISSING, SHORT), not in the order the entries were
  // given.
  const std::vector<std::string> lines = {
      "GRIGLIE NON CARICATE:",
      Path("BAD.GK1") + ": GRIGLIA NON VALIDA PER SOFTWARE DI TIPO K",
      Path("MISSING.GK1") + ": " + std::strerror(ENOENT),
      Path("SHORT.gk3") + ": LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE",
  };
  EXPECT_EQ(m.lines, lines);
}

// With one file, the loader's own message is passed on without the list header.
TEST_F(MosaicTest, OneFileKeepsTheLoadersOwnMessage) {
  Write("BAD.GK1", "PUNTO\r\nX\r\n");
  RecordingSink sink;
  EXPECT_FALSE(LoadGridMosaic({Path("BAD.GK1")}, sink).loaded());
  ASSERT_EQ(sink.messages.size(), 1U);
  EXPECT_EQ(sink.messages.front().lines, std::vector<std::string>{"GRIGLIA NON VALIDA PER SOFTWARE DI TIPO K"});
}

// A folder with no *.GK? files is named in the message. The mosaic stays unloaded.
TEST_F(MosaicTest, AFolderWithoutGridFilesIsNamed) {
  Write("empty/notes.txt", "nothing");
  RecordingSink sink;
  // Starts true, so the assertion below shows the loader set it to false.
  bool complete = true;
  EXPECT_FALSE(LoadGridMosaic({Path("empty")}, sink, &complete).loaded());
  EXPECT_FALSE(complete);
  ASSERT_EQ(sink.messages.size(), 1U);
  EXPECT_EQ(sink.messages.front().lines,
            (std::vector<std::string>{"NESSUN FILE DI GRIGLIA (*.GK?) NELLA CARTELLA", Path("empty")}));
}

// The same file is reached four ways: by name, by the folder, through a "." segment, and through a
// symlink with a .txt name. It must be loaded once, with no warning.
TEST_F(MosaicTest, AFileNamedTwiceIsUsedOnce) {
  WriteAll({kPortions[0], kPortions[1]});
  // The link's .txt name does not stop it being read when named explicitly.
  fs::create_symlink(Path("A1.GK1"), Path("link.txt"));
  RecordingSink sink;
  // Starts false, so the assertion below shows the loader set it to true.
  bool complete = false;
  const GridMosaic mosaic =
      LoadGridMosaic({Path("A1.GK1"), dir_.string(), (dir_ / "." / "B1.GK1").string(), Path("link.txt")}, sink,
                     &complete);
  EXPECT_TRUE(complete);
  EXPECT_TRUE(sink.messages.empty());
  ASSERT_EQ(mosaic.size(), 2U);
}

// Three portions, one labelled differently, so the panel reports "varie" where labels differ.
TEST_F(MosaicTest, PanelShowsTheUnionAndVariousEditions) {
  std::vector<PortionSpec> specs = {kPortions[0], kPortions[1], kPortions[2]};
  specs[2].label = "ALTRA EDIZIONE";
  WriteAll(specs);
  RecordingSink sink;
  const GridMosaic mosaic = LoadFolder(sink);
  const ZonePanelTexts t = DescribeMosaicPanel(mosaic, 2, kKindGeographic, '.');
  EXPECT_EQ(t.caption, "Zona:");
  EXPECT_EQ(t.zoneName, "3 porzioni");
  EXPECT_EQ(t.epochRoEd, "varie");
  EXPECT_EQ(t.geoidLabel, "varie");
  // The union takes its south from C1, its north from A1 and its east from B1. D1 is not loaded
  // here.
  const LatLonBox u = mosaic.UnionZone();
  EXPECT_DOUBLE_EQ(u.south, mosaic.portions()[2].grid.zone.south);
  EXPECT_DOUBLE_EQ(u.north, mosaic.portions()[0].grid.zone.north);
  EXPECT_DOUBLE_EQ(u.east, mosaic.portions()[1].grid.zone.east);
  GridPortion whole;
  // A one-portion grid carrying the union zone must give the same north text as the mosaic panel.
  whole.kind = 2;
  whole.zone = u;
  EXPECT_EQ(t.north, DescribeZonePanel(whole, 2, kKindGeographic, '.').north);

  // One portion: the portion's own panel.
  const GridMosaic one = GridMosaic::Single(mosaic.portions()[0].grid, Path("A1.GK1"));
  const ZonePanelTexts a = DescribeMosaicPanel(one, 2, kKindGeographic, '.');
  EXPECT_EQ(a.caption, "Punto TQR95 n.");
  EXPECT_EQ(a.zoneName, "A1");
  EXPECT_EQ(a.epochRoEd, "CAMPIONE");
}

// ---------------------------------------------------------------------------
// The batch through a mosaic

class MosaicBatchTest : public MosaicTest {
 protected:
  // Points: 3 in A1, 2 in B1 (one in the overlap with C1), 1 in C1 only and
  // 1 outside all; `withC1Only` drops the one of C1.
  void WritePoints(bool withC1Only) const {
    // Q1..Q7 below, in order: three A1 points (two in overlaps), two B1 points (one shared with
    // C1), one outside all and one in C1 only.
    std::string text = "/ punti\r\n";
    const double points[][2] = {{41.88, 12.40}, {41.90, 12.565}, {41.81, 12.40}, {41.90, 12.75},
                                {41.81, 12.70}, {41.50, 12.40},  {41.65, 12.50}};
    int n = 0;
    for (const auto& p : points) {
      // The same literal as in the table, so the exact comparison picks out the C1-only point.
      if (!withC1Only && p[0] == 41.65) continue;
      text += "Q" + std::to_string(++n) + " " + Fixed(Packed(p[0]), 8) + " " + Fixed(Packed(p[1]), 8) + " 100.000\r\n";
    }
    Write("punti.txt", text);
  }

  // `capacity` is passed through so each caller can run the batch both with capacity 0 and with
  // kConversionCapacity.
  BatchSummary Run(const GridMosaic& mosaic, std::size_t capacity, RecordingSink& sink,
                   const std::string& results = "r.txt") const {
    BatchRequest r;
    r.selection = Etrf89ToRoma40(true);
    r.mosaic = &mosaic;
    r.dataPath = Path("punti.txt");
    r.resultsPath = Path(results);
    r.capacity = capacity;
    r.decimalSeparator = '.';
    return RunBatch(r, sink);
  }
};

// Each portion that computed points gets its own summary line in name order. The counts include
// D1's zero.
TEST_F(MosaicBatchTest, SummaryCountsThePointsOfEachPortion) {
  std::vector<PortionSpec> specs = {kPortions[0], kPortions[1], kPortions[2], kPortions[3]};
  WriteAll(specs, "grids");
  WritePoints(true);
  RecordingSink loadSink;
  const GridMosaic mosaic = LoadGridMosaic({Path("grids")}, loadSink);
  // Both capacities must give the same summary.
  for (const std::size_t capacity : {std::size_t{0}, kConversionCapacity}) {
    RecordingSink sink;
    const BatchSummary summary = Run(mosaic, capacity, sink);
    ASSERT_TRUE(summary.completed);
    ASSERT_EQ(sink.messages.size(), 1U);
    // D1 computed nothing: no line of its own.
    const std::vector<std::string> lines = {"PROCEDURA TERMINATA CON SUCCESSO:", "PUNTI TRATTATI:   7",
                                            "PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA:  1",
                                            "A1.GK1:  3 PUNTI", "B1.GK1:  2 PUNTI", "C1.GK2:  1 PUNTI"};
    EXPECT_EQ(sink.messages.front().lines, lines);
    EXPECT_EQ(summary.pointsByPortion, (std::vector<long>{3, 2, 1, 0}));
  }
}

// A one-portion mosaic must give the same results file and the same three summary lines as that
// grid given alone.
TEST_F(MosaicBatchTest, OnePortionRunsAsWithoutAMosaic) {
  WriteAll({kPortions[0]});
  WritePoints(true);
  RecordingSink load;
  const GridMosaic mosaic = LoadGridMosaic({dir_.string()}, load);
  ASSERT_EQ(mosaic.size(), 1U);
  RecordingSink viaMosaic, viaGrid;
  Run(mosaic, 0, viaMosaic, "m.txt");
  BatchRequest r;
  r.selection = Etrf89ToRoma40(true);
  r.grid = &mosaic.first();
  r.gridPath = Path("A1.GK1");
  r.dataPath = Path("punti.txt");
  r.resultsPath = Path("g.txt");
  r.capacity = 0;
  RunBatch(r, viaGrid);
  EXPECT_EQ(ReadAll(Path("m.txt")), ReadAll(Path("g.txt")));
  ASSERT_EQ(viaMosaic.messages.size(), 1U);
  EXPECT_EQ(viaMosaic.messages.front().lines, viaGrid.messages.front().lines);
  EXPECT_EQ(viaMosaic.messages.front().lines.size(), 3U);
}

// The header's note of the global geoid model follows the portions that
// computed points, streamed or not.
TEST_F(MosaicBatchTest, GlobalGeoidNoteFollowsThePortionsUsed) {
  // Only C1 carries the global-geoid flag. Its one point is the C1-only point, because C1's
  // overlap points go to A1 and B1.
  std::vector<PortionSpec> specs = {kPortions[0], kPortions[1], kPortions[2]};
  specs[2].globalGeoid = 1;  // C1
  WriteAll(specs, "grids");
  RecordingSink load;
  const GridMosaic mosaic = LoadGridMosaic({Path("grids")}, load);
  const std::string note = "ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE";
  // The note and header line appear exactly when the C1-only point is written.
  for (const bool c1Used : {false, true}) {
    WritePoints(c1Used);
    for (const std::size_t capacity : {std::size_t{0}, kConversionCapacity}) {
      SCOPED_TRACE(std::to_string(c1Used) + " " + std::to_string(capacity));
      RecordingSink sink;
      ASSERT_TRUE(Run(mosaic, capacity, sink).completed);
      const std::string text = ReadAll(Path("r.txt"));
      EXPECT_EQ(text.find("/Quote in metri (geoidiche sul modello globale)\r\n") != std::string::npos, c1Used);
      EXPECT_EQ(text.find("/Quote in metri\r\n") != std::string::npos, !c1Used);
      const auto& lines = sink.messages.back().lines;
      EXPECT_EQ(std::find(lines.begin(), lines.end(), note) != lines.end(), c1Used);
    }
  }
}

TEST_F(MosaicBatchTest, ResultsOverAnyGridFileOfTheMosaicAreRefused) {
  WriteAll({kPortions[0], kPortions[1]});
  WritePoints(true);
  RecordingSink load;
  const GridMosaic mosaic = LoadGridMosaic({dir_.string()}, load);
  const std::string before = ReadAll(Path("B1.GK1"));
  RecordingSink sink;
  // "./B1.GK1" names a grid file of the mosaic by another spelling. It is refused, and the file's
  // bytes stay the same.
  EXPECT_FALSE(Run(mosaic, 0, sink, "./B1.GK1").completed);
  ASSERT_EQ(sink.messages.size(), 1U);
  EXPECT_EQ(sink.messages.front().lines,
            (std::vector<std::string>{"IL FILE DELLA GRIGLIA E QUELLO  ", "DI OUTPUT SONO LO STESSO"}));
  EXPECT_EQ(ReadAll(Path("B1.GK1")), before);
}

TEST_F(MosaicTest, KeyboardOutsideEveryPortionWarnsInTheFirstPortionsWording) {
  std::vector<PortionSpec> specs = {kPortions[2], kPortions[1]};  // C1 FOGLIO, B1 PUNTO
  // Renaming C1's content to Z.GK1 puts B1 first, so the out-of-grid wording is PUNTO's (kind 1).
  specs[0].name = "Z.GK1";  // B1 first in name order: its wording (PUNTO)
  WriteAll(specs);
  RecordingSink sink;
  const GridMosaic mosaic = LoadFolder(sink);
  ASSERT_EQ(mosaic.first().kind, 1);
  // Keyboard text is packed degrees and minutes: "41.30", "12.24" is 41.5, 12.4, south of C1 and
  // outside every portion.
  const KeyboardEntry outside{"41.30", "12.24", ""};
  const KeyboardResult r = ConvertKeyboardPoint(Etrf89ToRoma40(false), mosaic, outside, '.');
  EXPECT_FALSE(r.converted);
  ASSERT_EQ(r.messages.size(), 1U);
  EXPECT_EQ(r.messages.front().Text(), OutOfGridMessage(1).Text());
  EXPECT_EQ(r.messages.front().title, "Punto fuori Grigliato");

  // Inside C1 only: converted as through C1 alone.
  const KeyboardEntry inC1{"41.39", "12.30", ""};
  const KeyboardResult c = ConvertKeyboardPoint(Etrf89ToRoma40(false), mosaic, inC1, '.');
  // Index 1 holds C1's content after the renaming.
  const KeyboardResult alone = ConvertKeyboardPoint(Etrf89ToRoma40(false), mosaic.portions()[1].grid, inC1, '.');
  EXPECT_TRUE(c.converted);
  EXPECT_EQ(c.first, alone.first);
  EXPECT_EQ(c.second, alone.second);
}

}  // namespace
}  // namespace prisk
