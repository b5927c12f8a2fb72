// Fuzz target: the bytes as a grid portion file (*.GK1) through the loader;
// a portion that loads then gives its zone panel and converts the middle and
// two corners of its working zone between a few pairs of systems, by the
// batch's ConvertPoint and by the keyboard's checks.
//
// Promises checked: a load either succeeds with a usable portion and no
// message, or fails with exactly one message and an empty portion.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"
#include "gridconv/grid_portion.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/selection.hpp"

namespace {

using namespace prisk;

// Pairs of systems as the window offers them: geographic and plane inputs
// and outputs, fixed and automatic zones, with and without heights.
const ConversionSelection kSelections[] = {
    {.inputSystem = 2, .inputKind = kKindGeographic, .inputZone = 1, .outputSystem = 0,
     .outputKind = kKindGeographic, .outputZone = 0, .convertHeights = true},
    {.inputSystem = 0, .inputKind = kKindPlane, .inputZone = 0, .outputSystem = 3,
     .outputKind = kKindPlane, .outputZone = 4, .convertHeights = true},
    {.inputSystem = 1, .inputKind = kKindGeographic, .inputZone = 1, .outputSystem = 2,
     .outputKind = kKindPlane, .outputZone = 0, .convertHeights = false},
    {.inputSystem = 3, .inputKind = kKindPlane, .inputZone = 2, .outputSystem = 1,
     .outputKind = kKindPlane, .outputZone = 3, .convertHeights = true},
    {.inputSystem = 0, .inputKind = kKindGeographic, .inputZone = 0, .outputSystem = 0,
     .outputKind = kKindPlane, .outputZone = 1, .convertHeights = false},
};

std::string Text(double v) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

void Convert(const GridPortion& grid, const ConversionSelection& selection, double lat, double lon,
             const PlaneLimits& plane, double h) {
  double v1 = 0, v2 = 0;
  if (selection.inputKind == kKindPlane) {
    v1 = plane.north;
    v2 = plane.west;
  } else {
    v1 = DecimalToSexagesimal(lat);
    // ROMA40 longitudes are typed from the Rome meridian.
    v2 = DecimalToSexagesimal(lon);
    if (selection.inputSystem == 0) v2 = DecimalToSexagesimal(lon - RomeMeridianDegrees());
  }
  (void)ConvertPoint(selection, grid, v1, v2, h);
  for (char separator : {'.', ','}) {
    const KeyboardResult result =
        ConvertKeyboardPoint(selection, grid, KeyboardEntry{Text(v1), Text(v2), Text(h)}, separator);
    for (const Message& message : result.messages) PRISK_FUZZ_CHECK(!message.lines.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFile file("FUZZ.GK1");
  fuzz::CheckingSink sink;
  GridPortion grid;
  const bool loaded = LoadGridPortionFile(file.Write(data, size), grid, sink);
  PRISK_FUZZ_CHECK(loaded == grid.loaded());
  PRISK_FUZZ_CHECK(sink.count == (loaded ? 0 : 1));
  if (!loaded) return 0;
  PRISK_FUZZ_CHECK(grid.zoneId == "FUZZ");

  for (int system = 0; system < 4; ++system) {
    for (int kind : {kKindGeographic, kKindPlane}) (void)DescribeZonePanel(grid, system, kind, ',');
  }
  const LatLonBox& zone = grid.zone;
  const double points[][2] = {{(zone.south + zone.north) / 2, (zone.west + zone.east) / 2},
                              {zone.south, zone.west},
                              {zone.north, zone.east}};
  for (const ConversionSelection& selection : kSelections) {
    const PlaneLimits plane = ZonePlaneLimits(grid, selection.inputSystem);
    for (const auto& point : points) Convert(grid, selection, point[0], point[1], plane, 100.0);
  }
  return 0;
}
