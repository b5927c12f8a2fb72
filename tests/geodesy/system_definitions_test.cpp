// The table of coordinate reference systems checked against PROJ's own
// database and projections (Debian proj-bin, run as child processes):
// every definition, used by cs2cs from its system's geographic EPSG code,
// gives the program's plane coordinates within 1 mm; every EPSG code has
// the name, axis order and PROJ string the table states.
//
// Largest differences measured with PROJ 9.1 over Italy (printed by the
// test): 0.32 mm in North, 0.005 mm in East: the program's Gauss-Krüger series
// against PROJ's exact transverse Mercator.

#include "geodesy/system_definitions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "../common/proj_tools.hpp"
#include "geodesy/projection.hpp"

namespace prisk {
namespace {

using testing::RecordsOf;
using testing::RunChild;

std::string EpsgText(int code) { return "EPSG:" + std::to_string(code); }

// cs2cs 9.1 reads an argument that starts with '+' as the old list of
// parameters: a PROJ string goes as one argument without its '+' signs.
std::string AsOneArgument(std::string proj) {
  std::string out;
  std::istringstream words(proj);
  std::string w;
  while (words >> w) out += (out.empty() ? "" : " ") + (w[0] == '+' ? w.substr(1) : w);
  return out;
}

// Longitude ranges (degrees from Greenwich) over which each zone is used in
// Italy, latitudes 36.6 to 47.1.
struct Area {
  double west, east;
};
Area AreaOf(const SystemDefinition& d) {
  if (d.zone == ZoneCode::kFusoItalia) return {6.6, 18.6};
  if (d.system == ReferenceSystem::kRoma40) return d.zone == ZoneCode::kOvestOrUtm32 ? Area{6.6, 12} : Area{12, 18.6};
  switch (d.zone) {
    case ZoneCode::kOvestOrUtm32: return {6.6, 12};
    case ZoneCode::kEstOrUtm33: return {12, 18};
    default: return {18, 19};
  }
}

TEST(SystemDefinitionsTest, EveryPlaneDefinitionGivesTheProgramsCoordinates) {
  double largestNorth = 0, largestEast = 0;
  for (const SystemDefinition& d : SystemDefinitions()) {
    if (d.geographic) continue;
    const auto geo = FindSystemDefinition(d.system, true, ZoneCode::kAutomatic);
    ASSERT_TRUE(geo.has_value());
    const Area area = AreaOf(d);
    std::ostringstream input;
    input.precision(17);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= 10; ++i) {
      for (int k = 0; k <= 6; ++k) {
        points.emplace_back(36.6 + 1.05 * i, area.west + (area.east - area.west) * k / 6);
        input << points.back().first << ' ' << points.back().second << " 0\n";
      }
    }
    // The definition itself, and the PROJ string the table keeps beside an
    // EPSG code: East, North for a PROJ string.
    for (const bool useProj : {false, true}) {
      const std::string target = useProj ? AsOneArgument(std::string(d.proj)) : DefinitionText(d);
      if (!useProj && d.epsg == 0) continue;
      SCOPED_TRACE(target);
      const auto run = RunChild({"cs2cs", "-f", "%.6f", EpsgText(geo->epsg), target}, input.str());
      ASSERT_EQ(run.status, 0) << run.err;
      const auto records = RecordsOf(run.out);
      ASSERT_EQ(records.size(), points.size()) << run.out << run.err;
      const bool northFirst = !useProj && d.axisOrder == AxisOrder::kNorthEast;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const auto plane = GeographicToPlane(points[i].first, points[i].second, d.system, d.zone, d.zone);
        ASSERT_TRUE(plane.has_value());
        ASSERT_GE(records[i].size(), 2u);
        const double north = northFirst ? records[i][0] : records[i][1];
        const double east = northFirst ? records[i][1] : records[i][0];
        EXPECT_NEAR(north, plane->north, 1e-3) << points[i].first << " " << points[i].second;
        EXPECT_NEAR(east, plane->east, 1e-3) << points[i].first << " " << points[i].second;
        largestNorth = std::max(largestNorth, std::fabs(north - plane->north));
        largestEast = std::max(largestEast, std::fabs(east - plane->east));
      }
    }
  }
  std::cout << "largest difference from PROJ: North " << largestNorth * 1000 << " mm, East " << largestEast * 1000
            << " mm\n";
}

// What PROJ's database says of each code: its name, the order of its axes
// and its PROJ string (less the null +towgs84 PROJ adds to IGM95 and RDN2008).
TEST(SystemDefinitionsTest, EveryEpsgCodeIsTheOneDescribed) {
  for (const SystemDefinition& d : SystemDefinitions()) {
    if (d.epsg == 0) continue;
    SCOPED_TRACE(d.epsg);
    const auto wkt = RunChild({"projinfo", "-q", "-o", "WKT2_2019", EpsgText(d.epsg)}, "");
    ASSERT_EQ(wkt.status, 0) << wkt.err;
    const std::string kind = d.geographic ? "GEOGCRS[\"" : "PROJCRS[\"";
    EXPECT_EQ(wkt.out.rfind(kind + std::string(d.name) + "\",", 0), 0u) << wkt.out.substr(0, 80);
    const std::size_t axis = wkt.out.find("AXIS[");
    ASSERT_NE(axis, std::string::npos);
    const std::string firstAxis = wkt.out.substr(axis, wkt.out.find('\n', axis) - axis);
    const bool northFirst = d.axisOrder != AxisOrder::kEastNorth;
    EXPECT_NE(firstAxis.find(northFirst ? ",north" : ",east"), std::string::npos) << firstAxis;

    const auto proj = RunChild({"projinfo", "-q", "-o", "PROJ", "--single-line", EpsgText(d.epsg)}, "");
    ASSERT_EQ(proj.status, 0) << proj.err;
    std::string text = proj.out.substr(0, proj.out.find('\n'));
    const std::string nullShift = " +towgs84=0,0,0,0,0,0,0";
    const std::size_t towgs = text.find(nullShift);
    if (towgs != std::string::npos) text.erase(towgs, nullShift.size());
    EXPECT_EQ(text, d.proj);
  }
}

TEST(SystemDefinitionsTest, FindsTheEntryOfEachSystemAndZone) {
  const auto utm34 = FindSystemDefinition(ReferenceSystem::kEd50, false, ZoneCode::kUtm34);
  ASSERT_TRUE(utm34.has_value());
  EXPECT_EQ(DefinitionText(*utm34), "EPSG:23034");
  const auto geo = FindSystemDefinition(ReferenceSystem::kRoma40, true, ZoneCode::kEstOrUtm33);
  ASSERT_TRUE(geo.has_value());
  EXPECT_EQ(DefinitionText(*geo), "EPSG:4265");
  const auto italia = FindSystemDefinition(ReferenceSystem::kEtrf89, false, ZoneCode::kFusoItalia);
  ASSERT_TRUE(italia.has_value());
  EXPECT_EQ(DefinitionText(*italia), italia->proj);
  EXPECT_FALSE(FindSystemDefinition(ReferenceSystem::kRoma40, false, ZoneCode::kUtm34).has_value());
  EXPECT_FALSE(FindSystemDefinition(ReferenceSystem::kEd50, false, ZoneCode::kFusoItalia).has_value());
}

}  // namespace
}  // namespace prisk
