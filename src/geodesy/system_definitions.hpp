#pragma once
// The coordinate reference systems of the program as other geodetic software
// names them: for each system (ROMA40, ED50, ETRF89, ETRF2000), its
// geographic coordinates and each plane zone the conversion offers, the EPSG
// code where the EPSG registry has one and, always, a PROJ string of the same
// datum ellipsoid and projection.
//
// A table of texts: nothing here calls PROJ. The codes and strings were
// checked against PROJ 9's database (projinfo EPSG:n -o PROJ) and against the
// program's own projection: PROJ's transverse Mercator (Poder/Engsager)
// reproduces GeographicToPlane within 0.32 mm in North and 0.005 mm in East
// over Italy (tests/geodesy/system_definitions_test.cpp).
//
//   system    geographic        zone 1            zone 2            zone 3            zone 4
//   ROMA40    4265 Monte Mario  3003 GB Ovest     3004 GB Est       -                 -
//   ED50      4230              23032 UTM 32N     23033 UTM 33N     23034 UTM 34N     -
//   ETRF89    4670 IGM95        3064 UTM 32N      3065 UTM 33N      9716 UTM 34N      Fuso Italia (PROJ string)
//   ETRF2000  6706 RDN2008      6707 UTM 32N      6708 UTM 33N      6709 UTM 34N      6875 Italy zone
//
// Longitudes of every geographic system, ROMA40 included, are counted from
// Greenwich (EPSG:4265, not the Rome-meridian EPSG:4806).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/projection.hpp"

namespace prisk {

// The order of the coordinates of an EPSG code, as the registry defines it
// (PROJ's cs2cs and authority-compliant software follow it; GIS software
// that uses "traditional" order reads longitude or East first whatever it says).
enum class AxisOrder {
  kLatitudeLongitude,  // geographic codes
  kEastNorth,
  kNorthEast,  // RDN2008 "(N-E)" codes 6707-6709 and 6875
};

struct SystemDefinition {
  ReferenceSystem system;
  bool geographic;  // geographic coordinates; otherwise plane coordinates of `zone`
  ZoneCode zone;    // 1..4 as in the conversion (--from-zone); kAutomatic for geographic
  int epsg;         // EPSG code, 0 when the registry has none
  AxisOrder axisOrder;  // of the EPSG code (a PROJ string is always longitude/East first)
  std::string_view name;  // the EPSG name, or a description for a PROJ string alone
  // PROJ string of the same ellipsoid and projection (longitude, latitude in
  // degrees from Greenwich; East, North in metres), "+type=crs" included.
  std::string_view proj;
};

// Every entry: per system geographic first, then zones 1, 2, ... as the
// conversion offers them (ROMA40 1 Gauss-Boaga Ovest, 2 Est; ED50 UTM 32-34;
// ETRF89 and ETRF2000 also 4 Fuso Italia).
const std::vector<SystemDefinition>& SystemDefinitions();

// The entry of a system's geographic coordinates (zone ignored) or of one
// plane zone; nullopt for a zone the system does not have.
std::optional<SystemDefinition> FindSystemDefinition(ReferenceSystem system, bool geographic, ZoneCode zone);

// What to give other software: "EPSG:n" when there is a code, else the PROJ string.
std::string DefinitionText(const SystemDefinition& definition);

}  // namespace prisk
