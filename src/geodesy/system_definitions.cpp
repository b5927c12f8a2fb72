/*
 * Keeps a fixed table of the coordinate reference systems on offer: one geographic entry per
 * system, then one plane entry per zone, each with its EPSG code, axis order, name and PROJ
 * string. Callers look an entry up by system, kind and zone, then turn it into the text handed to
 * a projection library: the EPSG code when the entry has one, the PROJ string otherwise. The table
 * is built once at static initialisation and never changes, so references into it stay valid.
 */
#include "geodesy/system_definitions.hpp"

namespace prisk {
namespace {

// Short aliases so each row of the table fits on one line.
constexpr ReferenceSystem kRoma40 = ReferenceSystem::kRoma40;
constexpr ReferenceSystem kEd50 = ReferenceSystem::kEd50;
constexpr ReferenceSystem kEtrf89 = ReferenceSystem::kEtrf89;
constexpr ReferenceSystem kEtrf2000 = ReferenceSystem::kEtrf2000;
constexpr ZoneCode kGeo = ZoneCode::kAutomatic;
constexpr ZoneCode k1 = ZoneCode::kOvestOrUtm32;
constexpr ZoneCode k2 = ZoneCode::kEstOrUtm33;
constexpr ZoneCode k3 = ZoneCode::kUtm34;
constexpr ZoneCode k4 = ZoneCode::kFusoItalia;
constexpr AxisOrder kLatLon = AxisOrder::kLatitudeLongitude;
constexpr AxisOrder kEN = AxisOrder::kEastNorth;
constexpr AxisOrder kNE = AxisOrder::kNorthEast;

// Hayford 1909 is PROJ's "intl" (International 1924): a 6 378 388 m, 1/f 297.
// Gauss-Boaga: the meridians 9 and 15 deg E of Greenwich (Rome -3 27' 08.4"
// and +2 32' 51.6"), k0 0.9996, false eastings 1 500 000 and 2 520 000 m.
// Fuso Italia: 12 deg E, k0 0.9985, false easting 7 000 000 m.
const std::vector<SystemDefinition> kDefinitions = {
    {kRoma40, true, kGeo, 4265, kLatLon, "Monte Mario", "+proj=longlat +ellps=intl +no_defs +type=crs"},
    {kRoma40, false, k1, 3003, kEN, "Monte Mario / Italy zone 1",
     "+proj=tmerc +lat_0=0 +lon_0=9 +k=0.9996 +x_0=1500000 +y_0=0 +ellps=intl +units=m +no_defs +type=crs"},
    {kRoma40, false, k2, 3004, kEN, "Monte Mario / Italy zone 2",
     "+proj=tmerc +lat_0=0 +lon_0=15 +k=0.9996 +x_0=2520000 +y_0=0 +ellps=intl +units=m +no_defs +type=crs"},

    {kEd50, true, kGeo, 4230, kLatLon, "ED50", "+proj=longlat +ellps=intl +no_defs +type=crs"},
    {kEd50, false, k1, 23032, kEN, "ED50 / UTM zone 32N", "+proj=utm +zone=32 +ellps=intl +units=m +no_defs +type=crs"},
    {kEd50, false, k2, 23033, kEN, "ED50 / UTM zone 33N", "+proj=utm +zone=33 +ellps=intl +units=m +no_defs +type=crs"},
    {kEd50, false, k3, 23034, kEN, "ED50 / UTM zone 34N", "+proj=utm +zone=34 +ellps=intl +units=m +no_defs +type=crs"},

    // ETRF89 as realised in Italy by the IGM95 network.
    {kEtrf89, true, kGeo, 4670, kLatLon, "IGM95", "+proj=longlat +ellps=GRS80 +no_defs +type=crs"},
    {kEtrf89, false, k1, 3064, kEN, "IGM95 / UTM zone 32N", "+proj=utm +zone=32 +ellps=GRS80 +units=m +no_defs +type=crs"},
    {kEtrf89, false, k2, 3065, kEN, "IGM95 / UTM zone 33N", "+proj=utm +zone=33 +ellps=GRS80 +units=m +no_defs +type=crs"},
    {kEtrf89, false, k3, 9716, kEN, "IGM95 / UTM zone 34N", "+proj=utm +zone=34 +ellps=GRS80 +units=m +no_defs +type=crs"},
    {kEtrf89, false, k4, 0, kEN, "IGM95 / Fuso Italia",
     "+proj=tmerc +lat_0=0 +lon_0=12 +k=0.9985 +x_0=7000000 +y_0=0 +ellps=GRS80 +units=m +no_defs +type=crs"},

    // ETRF2000 (epoch 2008.0) as realised in Italy by the RDN network.
    {kEtrf2000, true, kGeo, 6706, kLatLon, "RDN2008", "+proj=longlat +ellps=GRS80 +no_defs +type=crs"},
    {kEtrf2000, false, k1, 6707, kNE, "RDN2008 / UTM zone 32N (N-E)",
     "+proj=utm +zone=32 +ellps=GRS80 +units=m +no_defs +type=crs"},
    {kEtrf2000, false, k2, 6708, kNE, "RDN2008 / UTM zone 33N (N-E)",
     "+proj=utm +zone=33 +ellps=GRS80 +units=m +no_defs +type=crs"},
    {kEtrf2000, false, k3, 6709, kNE, "RDN2008 / UTM zone 34N (N-E)",
     "+proj=utm +zone=34 +ellps=GRS80 +units=m +no_defs +type=crs"},
    {kEtrf2000, false, k4, 6875, kNE, "RDN2008 / Italy zone (N-E)",
     "+proj=tmerc +lat_0=0 +lon_0=12 +k=0.9985 +x_0=7000000 +y_0=0 +ellps=GRS80 +units=m +no_defs +type=crs"},
};

}  // namespace

// Returns the table itself, not a copy.
const std::vector<SystemDefinition>& SystemDefinitions() { return kDefinitions; }

// Linear scan that returns a copy of the first row in table order that matches. For a geographic
// request the zone is ignored, so (kEd50, true, any zone) gives the ED50 row. A plane combination
// with no row gives nullopt: (kRoma40, false, k3) matches nothing, and so does (kEd50, false, k4).
std::optional<SystemDefinition> FindSystemDefinition(ReferenceSystem system, bool geographic, ZoneCode zone) {
  for (const SystemDefinition& d : kDefinitions) {
    if (d.system == system && d.geographic == geographic && (geographic || d.zone == zone)) return d;
  }
  return std::nullopt;
}

// An epsg of 0 marks a row without a code. IGM95 / Fuso Italia therefore yields its +proj=tmerc
// string, while RDN2008 / UTM zone 32N yields "EPSG:6707".
std::string DefinitionText(const SystemDefinition& definition) {
  if (definition.epsg != 0) return "EPSG:" + std::to_string(definition.epsg);
  return std::string(definition.proj);
}

}  // namespace prisk
