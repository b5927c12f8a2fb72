// The CRS a dataset declares, recognised among the program's systems, and
// the CRS a written dataset declares.

#include "gisfiles/gis_crs.hpp"

#include <gtest/gtest.h>

#include "../common/gis_fixtures.hpp"

namespace prisk {
namespace {

constexpr ReferenceSystem kRoma40 = ReferenceSystem::kRoma40;
constexpr ReferenceSystem kEd50 = ReferenceSystem::kEd50;
constexpr ReferenceSystem kEtrf89 = ReferenceSystem::kEtrf89;
constexpr ReferenceSystem kEtrf2000 = ReferenceSystem::kEtrf2000;
constexpr ZoneCode kGeo = ZoneCode::kAutomatic;

// The ESRI form of a definition, as a Shapefile's .prj holds it (no code).
std::string EsriWkt(const char* definition) {
  OGRSpatialReference srs;
  srs.SetFromUserInput(definition);
  srs.morphToESRI();
  char* wkt = nullptr;
  srs.exportToWkt(&wkt);
  std::string text = wkt;
  CPLFree(wkt);
  return text;
}

TEST(DeclaredCrs, TheProgramsSystemsAreKnownByCodeByDefinitionAndByName) {
  RegisterGdal();
  struct Case {
    std::string definition;
    ReferenceSystem system;
    bool geographic;
    ZoneCode zone;
  };
  const std::vector<Case> cases = {
      {"EPSG:4265", kRoma40, true, kGeo},
      {"EPSG:3003", kRoma40, false, ZoneCode::kOvestOrUtm32},
      {"EPSG:26592", kRoma40, false, ZoneCode::kEstOrUtm33},  // Monte Mario (Rome) / Italy zone 2
      {"EPSG:23034", kEd50, false, ZoneCode::kUtm34},
      {"EPSG:4983", kEtrf89, true, kGeo},  // IGM95 3D
      {"EPSG:3065", kEtrf89, false, ZoneCode::kEstOrUtm33},
      {"EPSG:6708", kEtrf2000, false, ZoneCode::kEstOrUtm33},
      {"EPSG:7794", kEtrf2000, false, ZoneCode::kFusoItalia},  // RDN2008 / Italy zone (E-N)
      {"EPSG:6706+3855", kEtrf2000, true, kGeo},               // with a vertical CRS
      // A Shapefile's .prj: no code, found equal to the EPSG definition.
      {EsriWkt("EPSG:3004"), kRoma40, false, ZoneCode::kEstOrUtm33},
      {EsriWkt("EPSG:6707"), kEtrf2000, false, ZoneCode::kOvestOrUtm32},
      {EsriWkt("EPSG:23032"), kEd50, false, ZoneCode::kOvestOrUtm32},
  };
  for (const Case& c : cases) {
    const DeclaredCrs crs = IdentifyCrsDefinition(c.definition);
    EXPECT_TRUE(crs.declared);
    ASSERT_EQ(crs.matches.size(), 1u) << c.definition << " -> " << crs.name;
    EXPECT_EQ(crs.matches[0].system, c.system) << c.definition;
    EXPECT_EQ(crs.matches[0].geographic, c.geographic) << c.definition;
    if (!c.geographic) {
      EXPECT_EQ(crs.matches[0].zone, c.zone) << c.definition;
    }
  }

  // The definitions the program writes read back as the system written.
  for (const SystemDefinition& d : SystemDefinitions()) {
    const auto srs = OutputSrs(d);
    ASSERT_NE(srs, nullptr);
    char* wkt = nullptr;
    srs->exportToWkt(&wkt, std::vector<const char*>{"FORMAT=WKT2_2019", nullptr}.data());
    const DeclaredCrs crs = IdentifyCrsDefinition(wkt);
    CPLFree(wkt);
    ASSERT_EQ(crs.matches.size(), 1u) << d.name;
    EXPECT_EQ(SystemDescription(crs.matches[0]), SystemDescription(d));
  }

  // One PROJ string serves ETRF89 and ETRF2000 UTM 33: both are named.
  EXPECT_EQ(IdentifyCrsDefinition("+proj=utm +zone=33 +ellps=GRS80 +units=m +no_defs +type=crs").matches.size(), 2u);
  // Systems the program does not know, and none.
  for (const char* other : {"EPSG:4326", "EPSG:32633", "EPSG:25832", "EPSG:4806"}) {
    const DeclaredCrs crs = IdentifyCrsDefinition(other);
    EXPECT_TRUE(crs.declared);
    EXPECT_TRUE(crs.matches.empty()) << other;
    EXPECT_EQ(crs.name.rfind(std::string(other) + " ", 0), 0u) << crs.name;
  }
  EXPECT_FALSE(IdentifyCrsDefinition("").declared);
}

TEST(DeclaredCrs, MessagesNameSystemsInTheProgramsWords) {
  EXPECT_EQ(SystemDescription(kRoma40, false, ZoneCode::kOvestOrUtm32), "ROMA40 GAUSS-BOAGA OVEST");
  EXPECT_EQ(SystemDescription(kRoma40, false, ZoneCode::kAutomatic), "ROMA40 GAUSS-BOAGA");
  EXPECT_EQ(SystemDescription(kEd50, false, ZoneCode::kUtm34), "ED50 UTM 34");
  EXPECT_EQ(SystemDescription(kEtrf89, false, ZoneCode::kFusoItalia), "ETRF89 FUSO ITALIA");
  EXPECT_EQ(SystemDescription(kEtrf2000, true, kGeo), "ETRF2000 GEOGRAFICHE");
  EXPECT_EQ(DeclaredCrsText(IdentifyCrsDefinition("EPSG:3003")), "ROMA40 GAUSS-BOAGA OVEST (EPSG:3003)");
  EXPECT_EQ(DeclaredCrsText(IdentifyCrsDefinition("EPSG:4326")), "EPSG:4326 WGS 84");
}

}  // namespace
}  // namespace prisk
