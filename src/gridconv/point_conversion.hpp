#pragma once
// The steps that carry one point from the typed or read input values to the
// output values: plane to geographic, the zone of the point, the Rome
// meridian, the zone test against the loaded grids, TRASFO, and the output
// projection with its zone warnings. The keyboard mode adds the entry checks
// and returns the texts of the output boxes and its messages; the batch uses
// ConvertPoint directly.

#include <string>
#include <string_view>
#include <vector>

#include "gridconv/grid_mosaic.hpp"
#include "gridconv/grid_portion.hpp"
#include "gridconv/selection.hpp"
#include "shell/messages.hpp"

namespace prisk {

// The result of one point, as the batch stores it.
struct PointResult {
  // The point failed the zone test, or an interpolation refused it: nothing
  // below is valid except the zones of the point.
  bool outOfGrid = false;
  // Output values: packed gg.ppssdddd latitude and longitude (ROMA40 longitude
  // from the Rome meridian) for geographic output, North and East in metres
  // (with false easting) for plane output.
  double first = 0, second = 0;
  double height = 0;            // metres; valid when heightConverted
  bool heightConverted = false;  // heights ticked and of different kinds
  double latOut = 0, lonOut = 0;  // decimal degrees east of Greenwich
  int pointZone = 0;      // zone of the point: ROMA40 input 1 Ovest / 2 Est; else 1, 2, 3
  int inputZoneUsed = 0;  // plane input: the zone of the typed coordinates (1..4)
  std::string zoneLabel;  // plane output: "32", "33", "34", "Italia", "Ovest" or "Est"
  // Batch flag: projected in a fixed output zone 1..3 other than its own (the
  // rule follows the output system).
  bool otherZone = false;
  // Keyboard warnings: the output-zone warning (its rule follows the input
  // system) and the plane-input zone warning.
  bool outputZoneWarning = false;
  bool inputZoneWarning = false;
  // The portion that carried the point through TRASFO: its index in the
  // mosaic (0 for a single portion); -1 when none did or none was needed.
  int portion = -1;
};

// The zone test: the approximate ROMA40 position inside the grid box and the
// approximate ETRF89 position inside the geoid box, bounds included.
// lat, lon: decimal degrees east of Greenwich in the input system.
bool InsideZone(const GridPortion& grid, int inputSystem, double lat, double lon);

// The approximate positions the zone test puts in the boxes: ROMA40 in the
// grid box, ETRF89 in the geoid box (decimal degrees east of Greenwich).
struct ZoneTestPoint {
  double lat40 = 0, lon40 = 0, lat89 = 0, lon89 = 0;
};
ZoneTestPoint ZoneTestPositions(int inputSystem, double lat, double lon);

// One point of the batch (no range checks, no messages). v1, v2: packed
// latitude and longitude (ROMA40 longitude from Rome) for geographic input,
// North and East in metres for plane input; h the input height in metres.
// `grid` is read only when the systems differ; it must then be loaded().
PointResult ConvertPoint(const ConversionSelection& selection, const GridPortion& grid, double v1,
                         double v2, double h);
// The same through a mosaic: the first portion that carries the point.
PointResult ConvertPoint(const ConversionSelection& selection, const GridMosaic& mosaic, double v1,
                         double v2, double h);
// A vertex of a GIS dataset through a mosaic, the same steps as a point of
// a file: geographic input as decimal degrees (first latitude, second
// longitude east of Greenwich, ROMA40 too), plane input North and East.
// The point given as packed angles to ConvertPoint gives the same result
// (its longitude from Greenwich: SexagesimalToDecimal of the packed value,
// plus RomeMeridianDegrees() for ROMA40); latOut, lonOut (decimal degrees
// east of Greenwich), first and second (plane output) and height are the
// vertex's output.
PointResult ConvertVertex(const ConversionSelection& selection, const GridMosaic& mosaic, double first,
                          double second, double h);

// Text of an entry box as a number: its leading numeric part, a comma read as
// a point, an empty or non-numeric text 0.
double TypedValue(std::string_view text);

// A typed packed angle for display without converting it: gggmmss.ssss with
// the seconds carry at 59.99995, through "#0° 00' 00.0000''". 45.3 -> "45° 30' 00.0000''".
std::string FormatPackedAngle(double packed, char decimalSeparator);

enum class EntryBox { None, First, Second, Height };

// What a display box shows for a typed value when its entry box loses the
// focus: plane "# ### ##0.000", height "## ##0.000", geographic FormatPackedAngle.
std::string EntryDisplayText(EntryBox box, int kind, double value, char decimalSeparator);

// The typed texts of the three entry boxes.
struct KeyboardEntry {
  std::string first;   // latitude (packed) or North
  std::string second;  // longitude (packed; ROMA40 from Rome) or East
  std::string height;
};

// The outcome of "Esegui" in keyboard mode.
struct KeyboardResult {
  bool converted = false;  // the output boxes are filled
  // Texts of the output boxes (UTF-8); empty when not filled or not shown.
  std::string first, second, height, zone;
  // Message boxes to show, in order (checks, zone warnings, global geoid notice).
  std::vector<Message> messages;
  // The entry box to show and focus after a refused check.
  EntryBox focus = EntryBox::None;
};

// The whole keyboard conversion: the nothing-to-do rule, the entry checks
// (empty first box, North 3 000 000..6 000 000, East 100 000..8 000 000,
// height -1000..20 000, latitude 34..49, longitude from Greenwich 5..20), the
// zone test, TRASFO, the plane-input and output-zone warnings, and the output
// boxes: geographic "#0° 00' 00.0000''", plane "# ### ##0.000" with the zone
// label in the "Fuso" box, height "## ##0.000" when heights are converted.
// A refused interpolation is reported like a point outside the grid and
// fills nothing. `grid` may be empty (not loaded).
KeyboardResult ConvertKeyboardPoint(const ConversionSelection& selection, const GridPortion& grid,
                                    const KeyboardEntry& entry, char decimalSeparator);
// The same through a mosaic. A point that no portion carries: the messages of
// the first portion whose zone test passed (its refusal), else the "Punto
// fuori Grigliato" warning of the first portion's kind. The global-geoid
// notice follows the portion that carried the point.
KeyboardResult ConvertKeyboardPoint(const ConversionSelection& selection, const GridMosaic& mosaic,
                                    const KeyboardEntry& entry, char decimalSeparator);

}  // namespace prisk
