// Loading grid portion files: fields, counts, end mark, line ends, limits,
// and the zone panel texts. Fixtures: tests/gridconv/data/make_fixture_grids.py.

#include "gridconv/grid_portion.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "datafiles/plain_text_reader.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"
#include "../common/file_bytes.hpp"

namespace prisk {
namespace {

using testing::ReadAll;

const std::string kData = PRISK_TEST_DATA_DIR;

// Writes `text` as a grid file in a fresh folder and returns its path.
std::string WriteGrid(const std::string& name, const std::string& text) {
  const auto dir = std::filesystem::temp_directory_path() / "prisk_grid_portion_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

double Dms(double packed) { return SexagesimalToDecimal(packed); }

TEST(LoadGridPortion, ReadsEveryFieldOfAPuntoFile) {
  RecordingSink sink;
  GridPortion g;
  ASSERT_TRUE(LoadGridPortion(kData, "123456.GK2", g, sink));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_TRUE(g.loaded());
  EXPECT_EQ(g.kind, 1);
  EXPECT_EQ(g.nodeCount, 16);
  EXPECT_EQ(g.geoidNodeCount, 80);
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.geoidColumns, 10);
  // First and last node of each array (node k = 1 + 4 row + col).
  EXPECT_DOUBLE_EQ(g.roEdLat[1], 6.0);
  EXPECT_DOUBLE_EQ(g.roEdLat[16], 6.45);
  EXPECT_DOUBLE_EQ(g.roEdLon[16], 2.44);
  EXPECT_DOUBLE_EQ(g.roE89Lat[16], 2.8);
  EXPECT_DOUBLE_EQ(g.roE89Lon[1], -0.65);
  EXPECT_DOUBLE_EQ(g.e89E2000Lat[16], 0.019);
  EXPECT_DOUBLE_EQ(g.e89E2000H[4], 0.024);
  // Geoid rows north to south: node 1 is the north-west node (p = 7, q = 0).
  EXPECT_DOUBLE_EQ(g.geoid[1], 48.5);
  EXPECT_DOUBLE_EQ(g.geoid[71], 45.0);  // south-west
  EXPECT_DOUBLE_EQ(g.geoid[80], 45.0 + 0.25 * 9);
  EXPECT_DOUBLE_EQ(g.roLat0, 44.0);
  EXPECT_DOUBLE_EQ(g.roLon0, 11.0);
  EXPECT_DOUBLE_EQ(g.etLat0, 44.0);
  EXPECT_NEAR(g.geoLat0, 44.0 + 1.0 / 60, 1e-12);
  EXPECT_EQ(g.globalGeoid, 1);
  EXPECT_EQ(g.epochRoEd, "EPOCA RO-ED TEST");
  EXPECT_EQ(g.epochRoE89, "EPOCA RO-E89 TEST");
  EXPECT_EQ(g.epochE89E2000, "EPOCA E89-E2000 TEST");
  EXPECT_EQ(g.geoidLabel, "GEOIDE TEST 1");
  EXPECT_EQ(g.zoneId, "123456");
}

TEST(LoadGridPortion, BoxesAreTheNodesShrunkByFiveSeconds) {
  RecordingSink sink;
  GridPortion g;
  ASSERT_TRUE(LoadGridPortion(kData + "/", "123456.GK2", g, sink));
  // roLat0 = 44: the grid box runs from 44 00' 05" to 44 14' 55".
  EXPECT_NEAR(g.gridBox.south, Dms(44.0005), 1e-10);
  EXPECT_NEAR(g.gridBox.north, Dms(44.1455), 1e-10);
  EXPECT_NEAR(g.gridBox.west, Dms(11.0005), 1e-10);
  EXPECT_NEAR(g.gridBox.east, Dms(11.2225), 1e-10);
  EXPECT_NEAR(g.geoidBox.south, Dms(44.0105), 1e-10);
  EXPECT_NEAR(g.geoidBox.north, Dms(44.1455), 1e-10);
  EXPECT_NEAR(g.geoidBox.west, Dms(11.0105), 1e-10);
  EXPECT_NEAR(g.geoidBox.east, Dms(11.1855), 1e-10);
  EXPECT_NEAR(g.geoidTopLat, Dms(44.15), 1e-10);
  // The working zone is where the two boxes overlap.
  EXPECT_NEAR(g.zone.south, Dms(44.0105), 1e-10);
  EXPECT_NEAR(g.zone.north, Dms(44.1455), 1e-10);
  EXPECT_NEAR(g.zone.west, Dms(11.0105), 1e-10);
  EXPECT_NEAR(g.zone.east, Dms(11.1855), 1e-10);
  // Bounds belong to the box.
  EXPECT_TRUE(g.gridBox.Contains(g.gridBox.south, g.gridBox.west));
  EXPECT_FALSE(g.gridBox.Contains(g.gridBox.south - 1e-9, g.gridBox.west));
}

TEST(LoadGridPortion, FoglioFileWithLfLineEndsAndTwoDotsInItsName) {
  RecordingSink sink;
  GridPortion g;
  ASSERT_TRUE(LoadGridPortionFile(kData + "/F0042.A.GK3", g, sink));
  EXPECT_EQ(g.kind, 2);
  EXPECT_EQ(g.nodeCount, 36);
  EXPECT_EQ(g.geoidNodeCount, 140);
  EXPECT_EQ(g.columns, 6);
  EXPECT_EQ(g.geoidColumns, 14);
  EXPECT_DOUBLE_EQ(g.roEdLat[36], 6.0 + 0.5 + 0.25);
  EXPECT_DOUBLE_EQ(g.geoid[1], 45.0 + 0.5 * 9);
  EXPECT_DOUBLE_EQ(g.geoid[140], 45.0 + 0.25 * 13);
  EXPECT_EQ(g.globalGeoid, 0);
  EXPECT_EQ(g.zoneId, "F0042");
  EXPECT_NEAR(g.gridBox.north, Dms(45.2455), 1e-10);
  EXPECT_NEAR(g.gridBox.east, Dms(9.3725), 1e-10);
  EXPECT_NEAR(g.geoidBox.north, Dms(45.1755), 1e-10);
  EXPECT_NEAR(g.geoidBox.east, Dms(9.2555), 1e-10);
  EXPECT_NEAR(g.geoidTopLat, Dms(45.18), 1e-10);
}

TEST(LoadGridPortion, LineEndsCrLfLfAndCrReadAlike) {
  const std::string crlf = ReadAll(kData + "/123456.GK2");
  std::string lf, cr;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r') continue;
    lf += crlf[i];
    cr += crlf[i] == '\n' ? '\r' : crlf[i];
  }
  for (const std::string& text : {lf, cr}) {
    RecordingSink sink;
    GridPortion g;
    ASSERT_TRUE(LoadGridPortionFile(WriteGrid("123456.GK2", text), g, sink));
    EXPECT_DOUBLE_EQ(g.geoid[80], 45.0 + 0.25 * 9);
    EXPECT_EQ(g.geoidLabel, "GEOIDE TEST 1");
    EXPECT_EQ(g.globalGeoid, 1);
  }
}

struct FaultyFile {
  const char* name;
  std::string text;
  const char* message;  // nullptr: the file loads
};

TEST(LoadGridPortion, FaultyFilesLeaveNoUsableGrid) {
  const std::string good = ReadAll(kData + "/123456.GK2");
  const char* kNotK = "GRIGLIA NON VALIDA PER SOFTWARE DI TIPO K";
  const char* kBad = "LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE";
  // The last numbers of the file: globalGeoid, the end mark.
  const std::string tail = "\r\n1\r\n-11.99\r\n";
  const std::string body = good.substr(0, good.size() - tail.size());
  ASSERT_EQ(good.substr(good.size() - tail.size()), tail);
  const FaultyFile cases[] = {
      {"field 2 not K", Replace(good, "\r\nK\r\n", "\r\nX\r\n"), kNotK},
      {"field 2 lower case", Replace(good, "\r\nK\r\n", "\r\nk\r\n"), kNotK},
      {"kind lower case", Replace(good, "PUNTO", "punto"), kBad},
      {"unknown kind", Replace(good, "PUNTO", "SETTORE"), kBad},
      {"unknown kind and not K", Replace(Replace(good, "PUNTO", "SETTORE"), "\r\nK\r\n", "\r\nH\r\n"), kNotK},
      {"end mark -11.98", body + "\r\n1\r\n-11.98\r\n", kBad},
      {"end mark -11.989", body + "\r\n1\r\n-11.989\r\n", kBad},
      {"end mark -12", body + "\r\n1\r\n-12\r\n", nullptr},
      {"end mark -11.9900009", body + "\r\n1\r\n-11.9900009\r\n", nullptr},
      {"one number too few", Replace(good, "6.0, 6.05, 6.1, 6.15", "6.0, 6.05, 6.1"), kBad},
      {"one number too many", Replace(good, "6.0, 6.05, 6.1, 6.15", "6.0, 6.05, 6.1, 6.15, 6.2"), kBad},
      {"one geoid value too few", Replace(good, "48.5, ", ""), kBad},
      {"text where a number is due", Replace(good, "6.05", "6.O5"), kBad},
      {"end of file before the end mark", body, kBad},
      {"empty file", "", kBad},
      // Only the head of a file is read: text after the end mark is never
      // reached, while an end mark pushed megabytes down is out of reach.
      {"megabytes after the end mark", good + std::string(3 << 20, '9'), nullptr},
      {"end mark megabytes down", body + std::string(2 << 20, ' ') + tail, kBad},
  };
  for (const FaultyFile& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    GridPortion g;
    ASSERT_TRUE(LoadGridPortionFile(kData + "/123456.GK2", g, sink));  // a good grid first
    const bool loaded = LoadGridPortionFile(WriteGrid("999999.GK1", c.text), g, sink);
    if (c.message == nullptr) {
      EXPECT_TRUE(loaded);
      EXPECT_TRUE(g.loaded());
      EXPECT_TRUE(sink.messages.empty());
      continue;
    }
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(g.loaded());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].title, "ATTENZIONE:");
    EXPECT_EQ(sink.messages[0].lines, std::vector<std::string>{c.message});
  }
}

// A grid file saved as UTF-16, or with a NUL byte in its last line, is named
// for what it is, as a data file would be. /dev/zero ends at once, and a file
// of 17 MB without a line end is only read for its first MiB.
TEST(LoadGridPortion, FilesOfAnotherKindEndAtOnce) {
  const std::string good = ReadAll(kData + "/123456.GK2");
  std::string utf16 = "\xFF\xFE";
  for (char c : good) utf16 += std::string{c, '\0'};
  const std::string unicode = WriteGrid("unicode.GK2", utf16);
  const std::string nul = WriteGrid("nullo.GK2", good.substr(0, good.size() - 2) + std::string(1, '\0') + "\r\n");
  const std::string lineless = WriteGrid("senza_righe.GK2", std::string(17 << 20, '7'));
  struct Case {
    std::string path;
    Message message;
  };
  std::vector<Case> cases = {
      {unicode, NulCharacterMessage(unicode)},
      {nul, NulCharacterMessage(nul)},
      // Its first MiB is one text field: the kind, with no "K" after it.
      {lineless, {MessageIcon::Warning, "ATTENZIONE:", {"GRIGLIA NON VALIDA PER SOFTWARE DI TIPO K"}}},
  };
  if (std::filesystem::exists("/dev/zero")) cases.push_back({"/dev/zero", NulCharacterMessage("/dev/zero")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingSink sink;
    GridPortion g;
    EXPECT_FALSE(LoadGridPortionFile(c.path, g, sink));
    EXPECT_FALSE(g.loaded());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, c.message.icon);
    EXPECT_EQ(sink.messages[0].title, c.message.title);
    EXPECT_EQ(sink.messages[0].lines, c.message.lines);
  }
}

TEST(LoadGridPortion, MissingFileIsAnErrorNamingTheFile) {
  RecordingSink sink;
  GridPortion g;
  ASSERT_TRUE(LoadGridPortionFile(kData + "/123456.GK2", g, sink));
  EXPECT_FALSE(LoadGridPortion(kData, "nonexistent.GK1", g, sink));
  EXPECT_FALSE(g.loaded());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(sink.messages[0].title, "Errore");
  EXPECT_NE(sink.messages[0].Text().find("nonexistent.GK1"), std::string::npos);
}

// File names are the system's UTF-8 text, not bytes of a Windows-1252 file.
TEST(LoadGridPortion, ZoneNameAndErrorsKeepAnAccentedFileName) {
  const std::string good = ReadAll(kData + "/123456.GK2");
  RecordingSink sink;
  GridPortion g;
  ASSERT_TRUE(LoadGridPortionFile(WriteGrid("Citt\xC3\xA0 alta.GK1", good), g, sink));
  EXPECT_EQ(g.zoneId, "Citt\xC3\xA0 alta");
  EXPECT_EQ(DescribeZonePanel(g, 2, 0, '.').zoneName, "Citt\xC3\xA0 alta");

  EXPECT_FALSE(LoadGridPortion(kData, "Perch\xC3\xA9.GK1", g, sink));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].title, "Errore");
  EXPECT_NE(sink.messages[0].lines.front().find("/Perch\xC3\xA9.GK1"), std::string::npos)
      << sink.messages[0].lines.front();
}

TEST(ZonePanel, GeographicLimitsInDegreesAndMinutes) {
  RecordingSink sink;
  GridPortion g;
  ASSERT_TRUE(LoadGridPortionFile(kData + "/123456.GK2", g, sink));
  const ZonePanelTexts t = DescribeZonePanel(g, 2, 0, ',');
  EXPECT_EQ(t.caption, "Punto TQR95 n.");
  EXPECT_EQ(t.zoneName, "123456");
  EXPECT_TRUE(t.dottedSquare);
  EXPECT_EQ(t.fuso, "32");
  // 44 14' 55" rounds to 44 15'; 44 01' 05" to 44 01'.
  EXPECT_EQ(t.north, "44\xC2\xB0,15'");
  EXPECT_EQ(t.south, "44\xC2\xB0,01'");
  EXPECT_EQ(t.west, "11\xC2\xB0,01'");
  EXPECT_EQ(t.east, "11\xC2\xB0,19'");
  EXPECT_TRUE(t.showRomeRows);
  // From the Rome meridian (12.4522 degrees): 11 01' 05" - 12.4522 = -1 26' 02.9"
  EXPECT_EQ(t.westFromRome, "-1\xC2\xB0,26'");
  EXPECT_EQ(t.eastFromRome, "-1\xC2\xB0,08'");
  EXPECT_EQ(t.geoidLabel, "GEOIDE TEST 1");
}

TEST(ZonePanel, PlaneLimitsInKilometresByInputSystem) {
  RecordingSink sink;
  GridPortion g;
  ASSERT_TRUE(LoadGridPortionFile(kData + "/F0042.A.GK3", g, sink));
  // Display zone 32: UTM 32 on the Hayford ellipsoid, false easting by system.
  const auto nw = GeographicToPlane(g.zone.north, g.zone.west, ReferenceSystem::kEd50,
                                    ZoneCode::kOvestOrUtm32, ZoneCode::kOvestOrUtm32);
  const auto se = GeographicToPlane(g.zone.south, g.zone.east, ReferenceSystem::kEd50,
                                    ZoneCode::kOvestOrUtm32, ZoneCode::kOvestOrUtm32);
  ASSERT_TRUE(nw && se);
  const PlaneLimits etrf = ZonePlaneLimits(g, 2);
  EXPECT_NEAR(etrf.north, nw->north, 1e-6);
  EXPECT_NEAR(etrf.west, nw->east, 1e-6);
  EXPECT_NEAR(etrf.south, se->north, 1e-6);
  EXPECT_NEAR(etrf.east, se->east, 1e-6);
  const PlaneLimits roma = ZonePlaneLimits(g, 0);
  EXPECT_NEAR(roma.west, nw->east + 1000000, 1e-6);
  EXPECT_NEAR(roma.north, nw->north, 1e-6);

  const ZonePanelTexts t = DescribeZonePanel(g, 2, 1, '.');
  EXPECT_EQ(t.caption, "Foglio al 50.000 :");
  EXPECT_FALSE(t.dottedSquare);
  EXPECT_FALSE(t.showRomeRows);
  // About 5 011 km north and 500 km east for 45 N 9 E.
  EXPECT_EQ(t.south.substr(t.south.size() - 3), " km");
  EXPECT_EQ(t.west, " 500 km");  // the literal blank stays
  EXPECT_EQ(t.south, "4 983 km");
}

}  // namespace
}  // namespace prisk
