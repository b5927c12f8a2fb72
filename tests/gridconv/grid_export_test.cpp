// The export for PROJ checked with PROJ itself (Debian proj-bin): every
// pipeline of pipelines.txt, run by cct with PROJ_DATA on the export folder,
// reproduces TRASFO (the program's values before rounding) on points across
// the portion; the files that a failed export would leave are not there.
//
// Largest differences measured with PROJ 9.1 (printed by the tests):
//   900001.GK1  ground 0.021 mm, height 0.0018 mm
//   F900.GK1    ground 0.022 mm, height 0.0015 mm
// within the 0.1 mm allowed: PROJ iterates the inverse of a grid step to
// convergence where TRASFO takes P - g(P - g(P)), and stores nodes as float32.

#include "gridconv/grid_export.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "../common/proj_tools.hpp"
#include "gridconv/interpolation.hpp"
#include "gridconv/selection.hpp"
#include "shell/messages.hpp"
#include "../common/file_bytes.hpp"

namespace prisk {
namespace {

using testing::ReadAll;

namespace fs = std::filesystem;
using testing::RecordsOf;
using testing::RunChild;

const std::string kSampleGrids = std::string(PRISK_SOURCE_DIR) + "/data/grids/";
const std::string kFixtureGrids = std::string(PRISK_TEST_DATA_DIR) + "/";

constexpr double kMetresPerDegree = 6378137.0 * 3.14159265358979323846 / 180;
constexpr double kTolerance = 1e-4;  // metres, on the ground and in height

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

struct Pipeline {
  int from = 0, to = 0;
  std::string text;
};

int SystemIndexOf(const std::string& name) {
  for (const ListItem& item : SystemItems())
    if (item.text == name) return item.value;
  return -1;
}

std::vector<Pipeline> ReadPipelines(const std::string& folder) {
  std::vector<Pipeline> pipelines;
  for (const std::string& line : testing::CrLfLines(ReadAll(folder + "/pipelines.txt"))) {
    const std::vector<std::string> f = Split(line, '\t');
    if (f.size() != 3) {
      ADD_FAILURE() << "pipelines.txt line: " << line;
      continue;
    }
    pipelines.push_back({SystemIndexOf(f[0]), SystemIndexOf(f[1]), f[2]});
  }
  return pipelines;
}

// A pipeline run by cct as a user would: the words of the line as arguments.
std::vector<std::vector<double>> RunPipeline(const std::string& folder, const std::string& pipeline,
                                             const std::string& input) {
  std::vector<std::string> argv{"cct", "-d", "12"};
  for (const std::string& word : Split(pipeline, ' ')) argv.push_back(word);
  const auto run = RunChild(argv, input, {"PROJ_DATA=" + folder + ":/usr/share/proj", "PROJ_NETWORK=OFF"});
  EXPECT_EQ(run.status, 0) << run.err;
  return RecordsOf(run.out);
}

struct Point {
  double lon, lat, h;
};

// A lattice over the working zone of a portion, 20" inside it.
std::vector<Point> PointsAcross(const LatLonBox& zone, int n) {
  const double margin = 20.0 / 3600;
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      const double lat = zone.south + margin + (zone.north - zone.south - 2 * margin) * i / (n - 1);
      const double lon = zone.west + margin + (zone.east - zone.west - 2 * margin) * k / (n - 1);
      points.push_back({lon, lat, 100.0 + 37.5 * i - 11.25 * k});
    }
  }
  return points;
}

std::string CctInput(const std::vector<Point>& points) {
  std::ostringstream s;
  s.precision(17);
  for (const Point& p : points) s << p.lon << ' ' << p.lat << ' ' << p.h << '\n';
  return s.str();
}

struct Largest {
  double ground = 0, height = 0;
  int compared = 0;
};

// Every pipeline of the folder against TRASFO of `reference(point)`, the
// portion the program uses for that point.
void CompareAllPipelines(const std::string& folder, const std::vector<Point>& points,
                         const std::function<const GridPortion*(const Point&, int from)>& reference,
                         Largest& largest) {
  const std::vector<Pipeline> pipelines = ReadPipelines(folder);
  EXPECT_EQ(pipelines.size(), 12u);
  for (const Pipeline& p : pipelines) {
    SCOPED_TRACE(SystemName(p.from) + " -> " + SystemName(p.to));
    const auto records = RunPipeline(folder, p.text, CctInput(points));
    ASSERT_EQ(records.size(), points.size());
    int computed = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point& in = points[i];
      const GridPortion* grid = reference(in, p.from);
      TrasfoResult t;
      if (grid == nullptr || TRASFO(*grid, p.from, p.to, in.lat, in.lon, in.h, t) != GridRefusal::None) continue;
      ++computed;
      ASSERT_GE(records[i].size(), 3u) << "PROJ refused " << in.lon << " " << in.lat;
      const double dN = (records[i][1] - t.latOut) * kMetresPerDegree;
      const double dE = (records[i][0] - t.lonOut) * kMetresPerDegree * std::cos(in.lat * 3.14159265358979 / 180);
      const double ground = std::hypot(dN, dE);
      const double height = std::fabs(records[i][2] - t.hOut);
      EXPECT_LE(ground, kTolerance) << in.lon << " " << in.lat;
      EXPECT_LE(height, kTolerance) << in.lon << " " << in.lat;
      largest.ground = std::max(largest.ground, ground);
      largest.height = std::max(largest.height, height);
    }
    // Nearly every point of the lattice is one the program computes.
    EXPECT_GE(computed, static_cast<int>(points.size()) * 3 / 4);
    largest.compared += computed;
  }
}

class GridExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("prisk_grid_export_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  GridPortion Load(const std::string& path) {
    GridPortion g;
    RecordingSink sink;
    EXPECT_TRUE(LoadGridPortionFile(path, g, sink)) << path;
    return g;
  }

  fs::path dir_;
};

TEST_F(GridExportTest, EveryPipelineReproducesTrasfoOnTheSampleGrids) {
  for (const char* name : {"900001.GK1", "F900.GK1"}) {
    SCOPED_TRACE(name);
    const GridPortion grid = Load(kSampleGrids + name);
    const std::string folder = (dir_ / name).string();
    RecordingSink sink;
    ASSERT_TRUE(ExportGrids({{name, grid}}, folder, sink));
    Largest largest;
    CompareAllPipelines(folder, PointsAcross(grid.zone, 8), [&](const Point&, int) { return &grid; }, largest);
    std::cout << name << ": largest difference from TRASFO over " << largest.compared
              << " conversions: ground " << largest.ground * 1000 << " mm, height " << largest.height * 1000
              << " mm\n";
  }
}

// Two portions far apart: each pipeline lists the grids of both, and PROJ
// takes for a point the grids of the portion that holds it, as the program.
TEST_F(GridExportTest, PipelinesOfSeveralPortionsTakeThePortionOfThePoint) {
  const GridPortion first = Load(kFixtureGrids + "123456.GK2");
  const GridPortion second = Load(kFixtureGrids + "F0042.A.GK3");
  const std::string folder = dir_.string();
  RecordingSink sink;
  ASSERT_TRUE(ExportGrids({{kFixtureGrids + "123456.GK2", first}, {"F0042.A.GK3", second}}, folder, sink));
  EXPECT_EQ(ExportFileStems({{"123456.GK2", first}, {"F0042.A.GK3", second}}),
            (std::vector<std::string>{"123456_GK2", "F0042_A_GK3"}));
  const std::vector<Pipeline> pipelines = ReadPipelines(folder);
  ASSERT_FALSE(pipelines.empty());
  EXPECT_EQ(pipelines[0].text,
            "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad"
            " +step +proj=hgridshift +grids=123456_GK2_roma40_ed50.gsb,F0042_A_GK3_roma40_ed50.gsb"
            " +step +proj=unitconvert +xy_in=rad +xy_out=deg");

  std::vector<Point> points = PointsAcross(first.zone, 5);
  const std::vector<Point> more = PointsAcross(second.zone, 5);
  points.insert(points.end(), more.begin(), more.end());
  auto inside = [](const GridPortion& g, const Point& p) {
    return std::fabs(p.lat - (g.zone.south + g.zone.north) / 2) < 0.5 &&
           std::fabs(p.lon - (g.zone.west + g.zone.east) / 2) < 0.5;
  };
  Largest largest;
  CompareAllPipelines(
      folder, points,
      [&](const Point& p, int) -> const GridPortion* {
        return inside(first, p) ? &first : inside(second, p) ? &second : nullptr;
      },
      largest);
}

TEST_F(GridExportTest, WritesTheListedFilesAndTheSystemsOfEveryZone) {
  const GridPortion grid = Load(kSampleGrids + "900001.GK1");
  RecordingSink sink;
  ASSERT_TRUE(ExportGrids({{"900001.GK1", grid}}, (dir_ / "a" / "b").string(), sink));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_ / "a" / "b")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"900001_GK1_etrf89_etrf2000.gsb", "900001_GK1_etrf89_etrf2000_quote.gtx",
                                             "900001_GK1_geoide.gtx", "900001_GK1_roma40_ed50.gsb",
                                             "900001_GK1_roma40_etrf89.gsb", "README.txt", "crs.txt",
                                             "pipelines.txt"}));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(sink.messages[0].lines,
            (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO", "PORZIONI DI GRIGLIA ESPORTATE:  1",
                                      "NELLA CARTELLA", (dir_ / "a" / "b").string()}));

  // crs.txt: the geographic coordinates and every zone the conversion offers.
  std::vector<std::string> expected;
  for (const ListItem& system : SystemItems()) {
    expected.push_back(system.text + "\tgeo");
    for (const ListItem& zone : InputProjectionItems(system.value))
      if (zone.value != 0) expected.push_back(system.text + "\t" + std::to_string(zone.value));
  }
  std::vector<std::string> listed;
  for (const std::string& line : testing::CrLfLines(ReadAll((dir_ / "a" / "b" / "crs.txt").string()))) {
    const std::vector<std::string> f = Split(line, '\t');
    ASSERT_EQ(f.size(), 3u) << line;
    EXPECT_TRUE(f[2].rfind("EPSG:", 0) == 0 || f[2].rfind("+proj=", 0) == 0) << line;
    listed.push_back(f[0] + "\t" + f[1]);
  }
  EXPECT_EQ(listed, expected);

  // The README names the source file and its cct example converts.
  const std::string readme = ReadAll((dir_ / "a" / "b" / "README.txt").string());
  EXPECT_NE(readme.find("  900001.GK1  (punto TQR95 900001)\r\n"), std::string::npos);
  EXPECT_NE(readme.find("cct -d 9 $P\r\n"), std::string::npos);
  EXPECT_NE(readme.find("ogr2ogr "), std::string::npos);
  EXPECT_NE(readme.find("pu\xF2 spostare"), std::string::npos);  // Windows-1252
}

// A file that cannot be made in the middle of the export (here a folder holds
// the name of README.txt, the last one): no file of the export takes its
// name, a file of an earlier export is left as it was, and no temporary file
// stays.
TEST_F(GridExportTest, AFailedExportLeavesNothingUnderAFinalName) {
  const GridPortion grid = Load(kSampleGrids + "900001.GK1");
  fs::create_directories(dir_ / "README.txt");
  std::ofstream(dir_ / "pipelines.txt") << "earlier";
  RecordingSink sink;
  EXPECT_FALSE(ExportGrids({{"900001.GK1", grid}}, dir_.string(), sink));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].lines.at(0), "IMPOSSIBILE CREARE IL FILE");
  EXPECT_EQ(sink.messages[0].lines.at(1), (dir_ / "README.txt").string());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"README.txt", "pipelines.txt"}));
  EXPECT_EQ(ReadAll((dir_ / "pipelines.txt").string()), "earlier");
}

TEST_F(GridExportTest, AFolderThatCannotBeMadeIsNamed) {
  const GridPortion grid = Load(kSampleGrids + "900001.GK1");
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  const std::string out = (dir_ / "file" / "sub").string();
  RecordingSink sink;
  EXPECT_FALSE(ExportGrids({{"900001.GK1", grid}}, out, sink));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].lines.at(0), "IMPOSSIBILE CREARE LA CARTELLA");
  EXPECT_EQ(sink.messages[0].lines.at(1), out);
  EXPECT_EQ(sink.messages[0].lines.size(), 3u);  // and the system's reason
}

TEST_F(GridExportTest, NoLoadedPortionIsRefusedAsInTheConversion) {
  const GridPortion none;
  RecordingSink sink;
  EXPECT_FALSE(ExportGrids({{"x.GK1", none}}, dir_.string(), sink));
  EXPECT_FALSE(ExportGrids({}, dir_.string(), sink));
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_EQ(sink.messages[0].lines.at(1), "NESSUN FILE CONTENENTE PORZIONI DI GRIGLIA");
  EXPECT_FALSE(fs::exists(dir_));
}

}  // namespace
}  // namespace prisk
