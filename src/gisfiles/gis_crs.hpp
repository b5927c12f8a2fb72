#pragma once
// The coordinate reference system a GIS dataset declares, recognised among
// the program's systems (geodesy/system_definitions.hpp), and the words the
// messages name a system with.
//
// A declared CRS is recognised by its EPSG code (the dataset's own, or the
// one GDAL finds for a definition without one, e.g. a Shapefile's .prj) among
// the table's codes and the other codes of the same coordinates: 4983 and
// 6705 (IGM95 and RDN2008 3D), 7791-7794 (RDN2008 East-North), 26591-26592
// (Monte Mario (Rome) / Italy zone 1-2, which give the same coordinates).
// A definition with no code is compared with the table's PROJ strings; the
// one string that ETRF89 and ETRF2000 share (Fuso Italia, UTM) is told apart
// by the CRS name when it is the table's.

#include <optional>
#include <string>
#include <vector>

#include "geodesy/system_definitions.hpp"

namespace prisk {

struct DeclaredCrs {
  bool declared = false;  // the layer has a CRS at all
  // How it reads: its EPSG code when it has one, and its name
  // ("EPSG:3003 Monte Mario / Italy zone 1").
  std::string name;
  bool geographic = false;  // geographic coordinates
  bool projected = false;   // plane (projected) coordinates
  // The program's systems it is: one, several when the definition alone
  // cannot tell them apart, none for a CRS the program does not know.
  std::vector<SystemDefinition> matches;
};

// The CRS of a definition GDAL reads ("EPSG:6708", WKT, a PROJ string);
// an empty text declares none.
DeclaredCrs IdentifyCrsDefinition(const std::string& definition);

// A system in the words of the messages, upper case: "ROMA40 GAUSS-BOAGA
// OVEST", "ED50 UTM 33", "ETRF2000 FUSO ITALIA", "ETRF89 GEOGRAFICHE";
// ROMA40 plane coordinates of the automatic zone "ROMA40 GAUSS-BOAGA".
std::string SystemDescription(ReferenceSystem system, bool geographic, ZoneCode zone);
std::string SystemDescription(const SystemDefinition& definition);

// A declared CRS as a message names it: its code and name, or for one the
// program knows the description of its system.
std::string DeclaredCrsText(const DeclaredCrs& crs);

}  // namespace prisk
