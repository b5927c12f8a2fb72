#pragma once
// Grid portion files: the correction grids of one working zone.
//
// A grid portion file (*.GK?) holds, for one zone (the surroundings of a TQR95
// network point, kind PUNTO, or one sheet of the 1:50 000 map series, kind
// FOGLIO), four grids: ROMA40->ED50, ROMA40->ETRF89, ETRF89->ETRF2000 and the
// geoid, with their south-west corners and edition labels. Grid spacing is fixed
// and not read from the file (see the constants below).
//
// Systems are ReferenceSystem indexes (0 ROMA40, 1 ED50, 2 ETRF89, 3 ETRF2000);
// coordinate kinds are 0 geographic, 1 plane; zones are ZoneCode numbers.

#include <array>
#include <string>

#include "shell/messages.hpp"

namespace prisk {

// Node spacing of the three planimetric grids: 5' of latitude, 7.5' of longitude.
inline constexpr double kGridStepLat = 0.0833333333333;  // degrees
inline constexpr double kGridStepLon = 0.125;            // degrees
// Node spacing of the geoid grid: 2' in both directions.
inline constexpr double kGeoidStep = 0.033333333333;  // degrees

inline constexpr int kMaxGridNodes = 36;    // 6 x 6 (FOGLIO)
inline constexpr int kMaxGeoidNodes = 140;  // 10 rows x 14 columns (FOGLIO)

// Limits of a rectangle in decimal degrees, longitudes east of Greenwich.
struct LatLonBox {
  double south = 0, north = 0, west = 0, east = 0;
  // Bounds included.
  bool Contains(double lat, double lon) const {
    return lat >= south && lat <= north && lon >= west && lon <= east;
  }
};

// The contents of one loaded grid portion file.
//
// Node arrays are 1-based like the node numbers of the file (element 0 is
// unused): in the planimetric grids node k = 1 + columns * row + column with
// row 0 the southernmost; in the geoid grid k = 1 + geoidColumns * row + column
// with row 0 the NORTHERNMOST (latitude geoidTopLat), while geoLat0/geoLon0 is
// the south-west node.
struct GridPortion {
  int kind = 0;            // 0 none loaded, 1 PUNTO, 2 FOGLIO
  int nodeCount = 0;       // 16 (PUNTO, 4 x 4) or 36 (FOGLIO, 6 x 6)
  int geoidNodeCount = 0;  // 80 (PUNTO, 8 rows x 10) or 140 (FOGLIO, 10 x 14)
  int columns = 0;         // nodes per row of the planimetric grids: 4 or 6
  int geoidColumns = 0;    // nodes per row of the geoid grid: 10 or 14

  // Corrections in seconds of arc (as in the file), ROMA40->ED50 and ROMA40->ETRF89.
  std::array<double, kMaxGridNodes + 1> roEdLat{}, roEdLon{};
  std::array<double, kMaxGridNodes + 1> roE89Lat{}, roE89Lon{};
  double roLat0 = 0, roLon0 = 0;  // SW node of both ROMA40 grids, decimal degrees

  // ETRF89->ETRF2000: seconds of arc, and ellipsoidal height in metres.
  std::array<double, kMaxGridNodes + 1> e89E2000Lat{}, e89E2000Lon{}, e89E2000H{};
  double etLat0 = 0, etLon0 = 0;  // SW node, decimal degrees

  // The planimetric corrections in decimal degrees, SexagesimalToDecimal(v / 10000)
  // of the values above (v read as 0 deg 00' v"), filled by the loader.
  std::array<double, kMaxGridNodes + 1> roEdLatDeg{}, roEdLonDeg{}, roE89LatDeg{}, roE89LonDeg{};
  std::array<double, kMaxGridNodes + 1> e89E2000LatDeg{}, e89E2000LonDeg{};

  std::array<double, kMaxGeoidNodes + 1> geoid{};  // undulations N, metres, rows north to south
  double geoLat0 = 0, geoLon0 = 0;                 // SW node, decimal degrees
  double geoidTopLat = 0;                          // latitude of the northern row
  int globalGeoid = 0;  // 1: the geoid grid comes from the global model

  // Edition labels as read from the file (its bytes, Windows-1252), trailing
  // blanks removed. Convert with Cp1252ToUtf8 to show them.
  std::string epochRoEd, epochRoE89, epochE89E2000, geoidLabel;

  LatLonBox zone;      // working zone: intersection of the two boxes below
  LatLonBox gridBox;   // nodes of the ROMA40 grids, shrunk by 5" on every side
  LatLonBox geoidBox;  // nodes of the geoid grid, shrunk by 5" on every side
  std::string zoneId;  // file name up to its first ".", UTF-8 as the path was given

  // True only after a successful load: a failed load leaves no usable grid.
  bool loaded() const { return kind == 1 || kind == 2; }
  int rows() const { return columns == 0 ? 0 : nodeCount / columns; }
  int geoidRows() const { return geoidColumns == 0 ? 0 : geoidNodeCount / geoidColumns; }
};

// Loads directory + separator + fileName (no second separator when directory
// already ends with '/' or '\\'). On success `portion` is replaced whole and
// true is returned. On failure `portion` becomes an empty GridPortion
// (loaded() false: no conversion between different systems until a good file
// is loaded), one message has been shown, and false is returned:
//   - field 2 not exactly "K": warning "GRIGLIA NON VALIDA PER SOFTWARE DI TIPO K",
//     title "ATTENZIONE:";
//   - first field not exactly "PUNTO" or "FOGLIO" (letter case counts), a count
//     of numbers off by any amount, an end mark greater than -11.99 + 1e-6,
//     text where a number is due, end of file before the end mark: warning
//     "LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE", title "ATTENZIONE:";
//   - the file cannot be opened or read: error icon, title "Errore", the
//     system's reason;
//   - a NUL byte in what is read (a UTF-16 or binary file):
//     NulCharacterMessage, as for a data file.
// Line ends CR LF, LF or CR are all accepted. Only the first MiB of the file
// is read (a real one is a few kilobytes): fields that run past it are an end
// of file before the end mark.
bool LoadGridPortion(const std::string& directory, const std::string& fileName,
                     GridPortion& portion, MessageSink& sink);

// The same for a full path (the command line).
bool LoadGridPortionFile(const std::string& path, GridPortion& portion, MessageSink& sink);

// Display zone number after the word "fuso": 34, 33 or 32 by the middle
// longitude of the working zone (> 18, > 12, else 32).
int DisplayZoneNumber(const GridPortion& portion);

// Plane limits of the working zone for display (metres, with false easting):
// the NW corner (zone.north, zone.west) and SE corner (zone.south, zone.east)
// projected on the Hayford ellipsoid, k0 0.9996, central meridian by the
// display zone (ROMA40 input: zone 34 uses 15 degrees too), false easting by the
// input system (ROMA40: 1 500 000 in zone 32, 2 520 000 in 33 and 34; others 500 000).
struct PlaneLimits {
  double north = 0, south = 0, west = 0, east = 0;
};
PlaneLimits ZonePlaneLimits(const GridPortion& portion, int inputSystem);

// Everything the zone panel shows for a loaded portion. Texts are UTF-8.
struct ZonePanelTexts {
  std::string caption;   // "Punto TQR95 n." (PUNTO) or "Foglio al 50.000 :" (FOGLIO)
  std::string zoneName;  // zoneId
  bool dottedSquare = false;  // sketch: PUNTO dotted square with circle and red disc; FOGLIO rectangle
  std::string fuso;           // display zone number: "32", "33" or "34"
  // Limit labels: geographic input "#0°.00'" of DecimalToDegreesMinutes;
  // plane input the plane limits / 1000 with "# 000 km".
  std::string north, south, west, east;
  bool showRomeRows = false;          // geographic input only
  std::string westFromRome, eastFromRome;  // "#0°.00'" of lonMin/lonMax - 12.4522
  // Edition labels (UTF-8) under their fixed titles.
  std::string epochRoEd, epochRoE89, epochE89E2000, geoidLabel;
};
// inputKind: 0 geographic, 1 plane. decimalSeparator: the user's, for the masks.
ZonePanelTexts DescribeZonePanel(const GridPortion& portion, int inputSystem, int inputKind,
                                 char decimalSeparator);

// The panel of no zone: caption "Zona:", name "non selezionata", all else hidden.
inline constexpr const char* kNoZoneCaption = "Zona:";
inline constexpr const char* kNoZoneName = "non selezionata";
inline constexpr const char* kZoneLimitsText = "Limiti approssi- mativi della zona in cui \xC3\xA8 possibile operare";

}  // namespace prisk
