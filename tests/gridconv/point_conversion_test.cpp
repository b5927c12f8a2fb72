// The per-point steps: display of typed angles, the keyboard checks and
// warnings, the zone test, and the batch's per-point flags.

#include "gridconv/point_conversion.hpp"

#include <gtest/gtest.h>

#include "datafiles/formatting.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"
#include "gridconv/interpolation.hpp"

namespace prisk {
namespace {

const std::string kData = PRISK_TEST_DATA_DIR;
const std::string kDeg = "\xC2\xB0";

GridPortion LoadFixture() {
  RecordingSink sink;
  GridPortion g;
  EXPECT_TRUE(LoadGridPortionFile(kData + "/123456.GK2", g, sink));
  return g;
}

ConversionSelection Select(int in, int inKind, int inZone, int out, int outKind, int outZone,
                           bool heights = false) {
  return ConversionSelection{in, inKind, inZone, out, outKind, outZone, heights};
}

std::vector<std::string> FirstLines(const KeyboardResult& r) {
  std::vector<std::string> lines;
  for (const Message& m : r.messages) lines.push_back(m.lines.front());
  return lines;
}

TEST(FormatPackedAngle, ShowsTypedAnglesWithTheSecondsCarry) {
  struct Case {
    double packed;
    char sep;
    std::string text;
  };
  const Case cases[] = {
      {45.3, '.', "45" + kDeg + " 30' 00.0000''"},
      {45.3, ',', "45" + kDeg + " 30' 00,0000''"},
      {44.5959999996, '.', "45" + kDeg + " 00' 00.0000''"},  // 59' 59.99996" carries to the degree
      {44.59599994, '.', "44" + kDeg + " 59' 59.9994''"},
      {-12.3, '.', "-12" + kDeg + " 30' 00.0000''"},
      {7.0012345, '.', "7" + kDeg + " 00' 12.3450''"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPackedAngle(c.packed, c.sep), c.text) << c.packed;
  EXPECT_EQ(EntryDisplayText(EntryBox::First, kKindPlane, 4987329.5054, '.'), "4 987 329.505");
  EXPECT_EQ(EntryDisplayText(EntryBox::Height, kKindGeographic, 1540.7575, ','), "1 540,758");
  EXPECT_EQ(TypedValue("12,5abc"), 12.5);
  EXPECT_EQ(TypedValue(""), 0);
}

TEST(Keyboard, EntryChecks) {
  const GridPortion none;
  struct Case {
    const char* name;
    ConversionSelection s;
    KeyboardEntry entry;
    const char* firstLine;  // of the only message, nullptr: converted
    EntryBox focus;
  };
  const auto planeToGeo = Select(2, 1, 1, 2, 0, 0);
  const auto geoToPlane = Select(2, 0, 1, 2, 1, 2);
  const Case cases[] = {
      {"empty first box", geoToPlane, {"", "12", ""}, "INSERIRE LE COORDINATE  ", EntryBox::First},
      {"North below 3 000 000", planeToGeo, {"2999999.999", "500000", ""}, "VALORE DELLA COORD. NORD", EntryBox::First},
      // 3 000 000 passes the North check; at about 27 N it fails the latitude.
      {"North 3 000 000", planeToGeo, {"3000000", "500000", ""}, "VALORE DI LATITUDINE", EntryBox::First},
      {"North above 6 000 000", planeToGeo, {"6000000.001", "500000", ""}, "VALORE DELLA COORD. NORD", EntryBox::First},
      {"East below 100 000", planeToGeo, {"5000000", "99999.9", ""}, "VALORE DELLA COORD. EST", EntryBox::Second},
      {"height below -1000", planeToGeo, {"5000000", "500000", "-1000.001"}, "VALORE DI QUOTA", EntryBox::Height},
      {"height 20 000", planeToGeo, {"5000000", "500000", "20000"}, nullptr, EntryBox::None},
      {"latitude 49 00' 00\"", geoToPlane, {"49", "12", ""}, nullptr, EntryBox::None},
      {"latitude 49 00' 00.1\"", geoToPlane, {"49.00001", "12", ""}, "VALORE DI LATITUDINE", EntryBox::First},
      {"latitude 33 59' 59.9\"", geoToPlane, {"33.5959999", "12", ""}, "VALORE DI LATITUDINE", EntryBox::First},
      {"longitude 4 59'", geoToPlane, {"45", "4.59", ""}, "VALORE DI LONGITUDINE", EntryBox::Second},
      {"longitude 20 00' 01\"", geoToPlane, {"45", "20.0001", ""}, "VALORE DI LONGITUDINE", EntryBox::Second},
      {"height on geographic input", geoToPlane, {"45", "12", "20000.5"}, "VALORE DI QUOTA", EntryBox::Height},
      {"typed comma", geoToPlane, {"45,3", "12,5", ""}, nullptr, EntryBox::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyboardResult r = ConvertKeyboardPoint(c.s, none, c.entry, '.');
    if (c.firstLine == nullptr) {
      EXPECT_TRUE(r.converted);
      EXPECT_FALSE(r.first.empty());
      continue;
    }
    EXPECT_FALSE(r.converted);
    EXPECT_TRUE(r.first.empty() && r.second.empty() && r.height.empty() && r.zone.empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(r.messages[0].lines.front(), c.firstLine);
    EXPECT_EQ(r.focus, c.focus);
  }
}

TEST(Keyboard, RomaLongitudeWestOfTheRomeMeridian) {
  // -1.0 from Rome is 11 27' 08.4" from Greenwich: zone Ovest, accepted.
  const KeyboardResult r = ConvertKeyboardPoint(Select(0, 0, 0, 0, 1, 0), GridPortion{}, {"44.3", "-1.0", ""}, '.');
  ASSERT_TRUE(r.converted);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.zone, "Ovest");
  const auto plane = GeographicToPlane(44.5, 11.0 + 27.0 / 60 + 8.4 / 3600, ReferenceSystem::kRoma40,
                                       ZoneCode::kAutomatic, ZoneCode::kOvestOrUtm32);
  ASSERT_TRUE(plane);
  EXPECT_EQ(r.first, FormatMask(plane->north, "# ### ##0.000", '.'));
  EXPECT_EQ(r.second, FormatMask(plane->east, "# ### ##0.000", '.'));
}

TEST(Keyboard, OutputZoneWarningAndAutomaticZone) {
  // ETRF89 at 12.5 E belongs to UTM 33.
  const KeyboardEntry at12_5{"45", "12.30", ""};
  const KeyboardResult fixed = ConvertKeyboardPoint(Select(2, 0, 1, 2, 1, 1), GridPortion{}, at12_5, '.');
  ASSERT_TRUE(fixed.converted);
  ASSERT_EQ(fixed.messages.size(), 1u);
  EXPECT_EQ(fixed.messages[0].title, "ATTENZIONE:");
  EXPECT_EQ(fixed.messages[0].lines, (std::vector<std::string>{"E' STATA RICHIESTA LA PROIEZIONE DEL PUNTO",
                                                               "IN UN FUSO DIVERSO DA QUELLO DI APPARTENENZA"}));
  EXPECT_EQ(fixed.zone, "32");
  const KeyboardResult autom = ConvertKeyboardPoint(Select(2, 0, 1, 2, 1, 0), GridPortion{}, at12_5, '.');
  ASSERT_TRUE(autom.converted);
  EXPECT_TRUE(autom.messages.empty());
  EXPECT_EQ(autom.zone, "33");
  // No grid needed within one system, and no height even when ticked.
  const KeyboardResult utm33 =
      ConvertKeyboardPoint(Select(2, 0, 1, 2, 1, 2, true), GridPortion{}, {"45", "12.30", "100"}, '.');
  ASSERT_TRUE(utm33.converted);
  EXPECT_TRUE(utm33.height.empty());
}

TEST(Keyboard, PlaneInputOfAnotherZoneIsWarned) {
  // UTM 32 coordinates of a point east of 12 E.
  const auto plane = GeographicToPlane(45.0, 12.5, ReferenceSystem::kEtrf89, ZoneCode::kOvestOrUtm32,
                                       ZoneCode::kEstOrUtm33);
  ASSERT_TRUE(plane);
  const KeyboardEntry entry{FormatMask(plane->north, "0.000", '.'), FormatMask(plane->east, "0.000", '.'), ""};
  const KeyboardResult r = ConvertKeyboardPoint(Select(2, 1, 1, 2, 0, 0), GridPortion{}, entry, '.');
  ASSERT_TRUE(r.converted);
  EXPECT_EQ(FirstLines(r), std::vector<std::string>{"IL PUNTO IN CALCOLO APPARTIENE AD UN FUSO DIVERSO"});
  EXPECT_EQ(r.second, "12" + kDeg + " 30' 00.0000''");
  // Fuso Italia input is never warned.
  const auto italia = GeographicToPlane(45.0, 12.5, ReferenceSystem::kEtrf89, ZoneCode::kFusoItalia,
                                        ZoneCode::kEstOrUtm33);
  const KeyboardEntry e2{FormatMask(italia->north, "0.000", '.'), FormatMask(italia->east, "0.000", '.'), ""};
  EXPECT_TRUE(ConvertKeyboardPoint(Select(2, 1, 4, 2, 0, 0), GridPortion{}, e2, '.').messages.empty());
}

TEST(Keyboard, ConversionThroughTheGridWithHeights) {
  const GridPortion g = LoadFixture();  // global geoid
  const KeyboardResult r = ConvertKeyboardPoint(Select(2, 0, 1, 0, 0, 0, true), g, {"44.06", "11.06", "150"}, ',');
  ASSERT_TRUE(r.converted);
  TrasfoResult t;
  ASSERT_EQ(TRASFO(g, 2, 0, SexagesimalToDecimal(44.06), SexagesimalToDecimal(11.06), 150, t), GridRefusal::None);
  // ROMA40 longitudes are shown from the Rome meridian (12 27' 08.4" E).
  const double fromRome = t.lonOut - SexagesimalToDecimal(12.27084);
  EXPECT_LT(fromRome, -1.3);
  EXPECT_EQ(r.first, FormatMask(DecimalToSexagesimal(t.latOut) * 10000, "#0\xC2\xB0 00' 00.0000''", ','));
  EXPECT_EQ(r.second, FormatMask(DecimalToSexagesimal(fromRome) * 10000, "#0\xC2\xB0 00' 00.0000''", ','));
  EXPECT_EQ(r.second.substr(0, 2), "-1");
  EXPECT_EQ(r.height, FormatMask(t.hOut, "## ##0.000", ','));
  EXPECT_TRUE(r.zone.empty());
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(r.messages[0].lines.front(), "ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE");
}

TEST(Keyboard, PointsOutsideTheGrids) {
  const GridPortion g = LoadFixture();
  struct Case {
    const char* name;
    ConversionSelection s;
    KeyboardEntry entry;
  };
  const Case cases[] = {
      // Inside the grid box, but its ETRF89 position is south of the geoid box.
      {"ETRF89 south of the geoid box", Select(2, 0, 1, 0, 0, 0), {"44.0030", "11.10", ""}},
      {"ETRF89 north of the grids", Select(2, 0, 1, 0, 0, 0), {"44.15", "11.10", ""}},
      // ED50 just inside the south side passes the zone test, but the ED50 -> ROMA40
      // shift (6" in the fixture) puts its ETRF89 position south of the geoid grid.
      {"ED50 whose real ETRF89 position is outside", Select(1, 0, 1, 2, 0, 0), {"44.0103", "11.10", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyboardResult r = ConvertKeyboardPoint(c.s, g, c.entry, '.');
    EXPECT_FALSE(r.converted);
    EXPECT_TRUE(r.first.empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].title, "Punto fuori Grigliato");
    EXPECT_EQ(r.messages[0].lines,
              (std::vector<std::string>{"Punto non calcolabile perch\xC3\xA8 situato", "fuori della porzione di grigliato",
                                        "relativo al vertice TQR95 indicato"}));
  }
  // The ED50 point does pass the zone test: it is TRASFO that refuses it.
  EXPECT_TRUE(InsideZone(g, 1, SexagesimalToDecimal(44.0103), SexagesimalToDecimal(11.10)));
  const PointResult batch = ConvertPoint(Select(1, 0, 1, 2, 0, 0), g, 44.0103, 11.10, 0);
  EXPECT_TRUE(batch.outOfGrid);
  // Slightly further north it converts.
  EXPECT_FALSE(ConvertPoint(Select(1, 0, 1, 2, 0, 0), g, 44.0110, 11.10, 0).outOfGrid);
  // No grid after a failed load: the nothing-to-do rule stops the run.
  const KeyboardResult none = ConvertKeyboardPoint(Select(2, 0, 1, 0, 0, 0), GridPortion{}, {"44.06", "11.06", ""}, '.');
  EXPECT_EQ(FirstLines(none), std::vector<std::string>{"NON E' STATO SELEZIONATO  "});
}

// The zone test: approximate ROMA40 position in the grid box, approximate
// ETRF89 position in the geoid box, bounds included. One box is tight
// (44..44.25 N, 11..11.375 E), the other wide, so that each row tests one box.
TEST(ZoneTest, ApproximatePositionsAgainstTheBoxesBoundsIncluded) {
  const LatLonBox tight{44.0, 44.25, 11.0, 11.375};
  const LatLonBox wide{43.0, 45.0, 10.0, 12.0};
  GridPortion gridTight;
  gridTight.kind = 1;
  gridTight.gridBox = tight;
  gridTight.geoidBox = wide;
  GridPortion geoidTight = gridTight;
  geoidTight.gridBox = wide;
  geoidTight.geoidBox = tight;
  const double e = 1e-9;
  const double d235 = SexagesimalToDecimal(0.000235), d065 = SexagesimalToDecimal(0.000065);
  const double d5 = SexagesimalToDecimal(0.0005), d25 = SexagesimalToDecimal(0.00025);
  struct Case {
    const char* name;
    const GridPortion* grid;
    int system;
    double lat, lon;  // decimal degrees east of Greenwich
    bool inside;
  };
  const Case cases[] = {
      {"ROMA40 on the SW corner of the grid box", &gridTight, 0, 44.0, 11.0, true},
      {"ROMA40 on the NE corner of the grid box", &gridTight, 0, 44.25, 11.375, true},
      {"ROMA40 just south", &gridTight, 0, 44.0 - e, 11.2, false},
      {"ROMA40 just east", &gridTight, 0, 44.1, 11.375 + e, false},
      {"ETRF89 on the SW corner of the geoid box", &geoidTight, 2, 44.0, 11.0, true},
      {"ETRF2000 on the NE corner of the geoid box", &geoidTight, 3, 44.25, 11.375, true},
      {"ETRF89 just north", &geoidTight, 2, 44.25 + e, 11.2, false},
      {"ETRF2000 just west", &geoidTight, 3, 44.1, 11.0 - e, false},
      // ETRF -> ROMA40 about -2.35" in latitude, +0.65" in longitude.
      {"ETRF89 2.35\" north of the grid box", &gridTight, 2, 44.0 + d235 + e, 11.2, true},
      {"ETRF89 less than 2.35\" north", &gridTight, 2, 44.0 + d235 - e, 11.2, false},
      {"ETRF2000 0.65\" west of the east side", &gridTight, 3, 44.1, 11.375 - d065 - e, true},
      {"ETRF2000 less than 0.65\" west", &gridTight, 3, 44.1, 11.375 - d065 + e, false},
      // ROMA40 -> ETRF89 about +2.35", -0.65".
      {"ROMA40 2.35\" south of the geoid box's north side", &geoidTight, 0, 44.25 - d235 - e, 11.2, true},
      {"ROMA40 less than 2.35\" south", &geoidTight, 0, 44.25 - d235 + e, 11.2, false},
      {"ROMA40 0.65\" east of the geoid box's west side", &geoidTight, 0, 44.1, 11.0 + d065 + e, true},
      {"ROMA40 less than 0.65\" east", &geoidTight, 0, 44.1, 11.0 + d065 - e, false},
      // ED50 -> ROMA40 about -5", -2.5"; its ETRF89 position as from ROMA40.
      {"ED50 5\" north of the grid box", &gridTight, 1, 44.0 + d5 + e, 11.2, true},
      {"ED50 less than 5\" north", &gridTight, 1, 44.0 + d5 - e, 11.2, false},
      {"ED50 2.5\" east of the grid box", &gridTight, 1, 44.1, 11.0 + d25 + e, true},
      {"ED50 less than 2.5\" east", &gridTight, 1, 44.1, 11.0 + d25 - e, false},
      {"ED50 2.35\" south of the geoid box's north side", &geoidTight, 1, 44.25 - d235 - e, 11.2, true},
      {"ED50 less than 2.35\" south", &geoidTight, 1, 44.25 - d235 + e, 11.2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InsideZone(*c.grid, c.system, c.lat, c.lon), c.inside);
  }
  // Nothing lies inside the boxes of a grid that is not loaded.
  GridPortion none = gridTight;
  none.kind = 0;
  EXPECT_FALSE(InsideZone(none, 0, 44.1, 11.2));
}

TEST(ConvertPoint, OtherZoneFlagFollowsTheOutputSystem) {
  struct Case {
    const char* name;
    ConversionSelection s;
    double lat, lon;  // packed, input system
    bool otherZone, keyboardWarning;
    const char* label;
  };
  const Case cases[] = {
      {"zone 33 point to UTM 32", Select(2, 0, 1, 2, 1, 1), 45, 12.30, true, true, "32"},
      {"zone 32 point to UTM 32", Select(2, 0, 1, 2, 1, 1), 45, 11.30, false, false, "32"},
      {"zone 32 point to UTM 34", Select(2, 0, 1, 2, 1, 3), 45, 11.30, true, true, "34"},
      {"zone 34 point to UTM 33", Select(2, 0, 1, 2, 1, 2), 45, 18.30, true, true, "33"},
      {"automatic zone", Select(2, 0, 1, 2, 1, 0), 45, 18.30, false, false, "34"},
      {"Fuso Italia", Select(2, 0, 1, 2, 1, 4), 45, 18.30, false, false, "Italia"},
      {"ROMA40 Est point to Gauss-Boaga Ovest", Select(0, 0, 0, 0, 1, 1), 45, 0.30, true, true, "Ovest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PointResult r = ConvertPoint(c.s, GridPortion{}, c.lat, c.lon, 0);
    ASSERT_FALSE(r.outOfGrid);
    EXPECT_EQ(r.otherZone, c.otherZone);
    EXPECT_EQ(r.outputZoneWarning, c.keyboardWarning);
    EXPECT_EQ(r.zoneLabel, c.label);
  }
  // ETRF89 input, ROMA40 output in Gauss-Boaga Ovest for a point east of 12 E:
  // the batch flags it by the Gauss-Boaga rule; the keyboard warning follows
  // the input system's rule on the longitude from Greenwich, and warns too.
  RecordingSink sink;
  GridPortion sample;
  ASSERT_TRUE(LoadGridPortionFile(std::string(PRISK_SOURCE_DIR) + "/data/grids/900001.GK1", sample, sink));
  const PointResult r = ConvertPoint(Select(2, 0, 1, 0, 1, 1), sample, 41.52, 12.30, 0);
  ASSERT_FALSE(r.outOfGrid);
  EXPECT_EQ(r.pointZone, 2);
  EXPECT_EQ(r.zoneLabel, "Ovest");
  EXPECT_TRUE(r.otherZone);
  EXPECT_TRUE(r.outputZoneWarning);
}

}  // namespace
}  // namespace prisk
