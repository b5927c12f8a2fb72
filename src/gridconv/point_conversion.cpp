/*
 * Converts one point from typed or read values to output values, and formats typed values for
 * display. ConvertThrough is the shared path: it turns the input into decimal degrees east of
 * Greenwich, finds the point's zone, and calls a chain callback that picks the grid portion and
 * runs TRASFO. It then projects or packs the output and sets the zone warnings. ConvertPoint (one
 * portion or a mosaic) and ConvertVertex supply that callback. KeyboardThrough adds the entry
 * checks and messages: its chooser finds the carrying portion, then ConvertPoint repeats the steps
 * on that portion alone.
 */
#include "gridconv/point_conversion.hpp"

#include <cmath>
#include <string>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"
#include "gridconv/interpolation.hpp"

namespace prisk {
namespace {

// Masks for FormatMask; the angle mask takes a packed angle times 10000, so gg.mmssssss is printed
// from gggmmss.ssss.
constexpr const char* kPlaneMask = "# ### ##0.000";
constexpr const char* kHeightMask = "## ##0.000";
constexpr const char* kAngleMask = "#0\xC2\xB0 00' 00.0000''";  // UTF-8 degree sign

// Thresholds of the zone warnings: points that the datum shift moves just
// across 12 or 18 degrees are not warned.
constexpr double k12 = 12.000000000028;
constexpr double k18 = 18.000000000028;

// The selection keeps systems and zones as ints; these casts give the enums the geodesy calls
// take.
ReferenceSystem System(int s) { return static_cast<ReferenceSystem>(s); }
ZoneCode Zone(int z) { return static_cast<ZoneCode>(z); }

// Projected in a fixed zone 1..3 other than the point's own, by the table of
// the UTM systems (lonOut from Greenwich) or of Gauss-Boaga.
bool OtherZone(bool gaussBoagaRule, int pointZone, int outputZone, double lonOut) {
  // An output zone outside 1..3, or equal to the point's own, never counts as another zone.
  if (outputZone < 1 || outputZone > 3 || outputZone == pointZone) return false;
  // Gauss-Boaga rule: zone 1 to 2 or 3, or zone 2 to 1, is another zone; zone 2 to 3 is not.
  if (gaussBoagaRule) return (pointZone == 1 && outputZone >= 2) || (pointZone == 2 && outputZone == 1);
  switch (pointZone) {
    case 1: return true;                                  // to 2 or 3
    // Example: a zone-2 point put in zone 1 is flagged at lonOut 12.5, not at 11.
    case 2: return outputZone == 3 || lonOut > k12;       // to 3 always, to 1 east of 12
    case 3: return outputZone == 1 || lonOut > k18;       // to 1 always, to 2 east of 18
  }
  return false;
}

Message Warn(std::vector<std::string> lines, std::string title = {}) {
  return Message{MessageIcon::Warning, std::move(title), std::move(lines)};
}

// Approximate positions for the zone test, offsets packed: ROMA40 -> ETRF89
// about +2.35", -0.65"; ED50 -> ROMA40 about -5", -2.5".
const double dLat89 = SexagesimalToDecimal(0.000235), dLon89 = SexagesimalToDecimal(0.000065);
const double dLat40 = SexagesimalToDecimal(0.0005), dLon40 = SexagesimalToDecimal(0.00025);

// The steps of one point; chain(lat, lon, h, t) carries the position
// through TRASFO and returns the index of the portion that did, or -1.
// Geographic input: packed angles (ROMA40 longitude from Rome), or with
// degrees decimal degrees east of Greenwich.
template <class Chain>
PointResult ConvertThrough(const ConversionSelection& s, double v1, double v2, double h, const Chain& chain,
                           bool degrees = false) {
  PointResult r;
  double lat = 0, lon = 0;
  // Only geographic input takes the degrees flag; plane input always goes through the plane
  // inversion.
  const bool greenwich = degrees && s.inputKind == kKindGeographic;
  if (greenwich) {
    lat = v1;
    lon = v2;
  } else if (s.inputKind == kKindPlane) {
    const auto geo = PlaneToGeographic(v1, v2, System(s.inputSystem), Zone(s.inputZone));
    // A failed inversion leaves the point zone at 0 and is reported as outside the grid.
    if (!geo) {
      r.outOfGrid = true;
      return r;
    }
    lat = geo->latDeg;
    lon = geo->lonDeg;
    r.inputZoneUsed = static_cast<int>(geo->zone);
  } else {
    lat = SexagesimalToDecimal(v1);
    lon = SexagesimalToDecimal(v2);
  }
  static const double rome = RomeMeridianDegrees();
  // The zone of the point by its longitude in its own system (ROMA40: from Rome).
  r.pointZone = static_cast<int>(ZoneOfPoint(greenwich && s.inputSystem == 0 ? lon - rome : lon, System(s.inputSystem)));
  // Packed or plane ROMA40 longitudes are from Rome; from here the chain and the output work east
  // of Greenwich.
  if (s.inputSystem == 0 && !greenwich) lon += rome;
  // Typed coordinates in zone 4 never raise the input-zone warning.
  r.inputZoneWarning = s.inputKind == kKindPlane && r.inputZoneUsed != 4 && r.inputZoneUsed != r.pointZone;

  double hOut = h;
  // With equal systems TRASFO is skipped, portion stays -1 and the height passes unchanged.
  if (s.inputSystem != s.outputSystem) {
    TrasfoResult t;
    r.portion = chain(lat, lon, h, t);
    if (r.portion < 0) {
      r.outOfGrid = true;
      return r;
    }
    r.latOut = t.latOut;
    r.lonOut = t.lonOut;
    hOut = t.hOut;
  } else {
    r.latOut = lat;
    r.lonOut = lon;
  }
  r.heightConverted = HeightsConverted(s);
  r.height = hOut;

  // From here on, as the keyboard mode sees it, a ROMA40 longitude is from Rome.
  const double lonShown = s.outputSystem == 0 ? r.lonOut - rome : r.lonOut;
  // Geographic output stops here: no zone label and no zone flags are set.
  if (s.outputKind == kKindGeographic) {
    r.first = DecimalToSexagesimal(r.latOut);
    r.second = DecimalToSexagesimal(lonShown);
    return r;
  }
  const auto plane = GeographicToPlane(r.latOut, r.lonOut, System(s.outputSystem), Zone(s.outputZone),
                                       Zone(r.pointZone));
  if (!plane) {
    r.outOfGrid = true;
    return r;
  }
  r.first = plane->north;
  r.second = plane->east;
  r.zoneLabel = std::string(plane->zoneLabel);
  r.otherZone = OtherZone(s.outputSystem == 0, r.pointZone, s.outputZone, r.lonOut);
  // The keyboard warning takes the rule of the input system; its thresholds
  // are longitudes from Greenwich, as the batch's, also for a ROMA40 output
  // (whose shown longitude, from Rome, never reaches 12).
  r.outputZoneWarning = OtherZone(s.inputSystem == 0, r.pointZone, s.outputZone, r.lonOut);
  return r;
}

}  // namespace

// Each system moves the input position by the packed offsets. For system 0 the grid-box position
// is the point itself. For systems above 1 the geoid-box position is the point itself, and the
// grid-box position reverses the ROMA40-to-ETRF89 offsets.
ZoneTestPoint ZoneTestPositions(int inputSystem, double lat, double lon) {
  ZoneTestPoint z{lat, lon, lat, lon};
  switch (inputSystem) {
    case 0:
      z.lat89 = lat + dLat89;
      z.lon89 = lon - dLon89;
      break;
    case 1:
      z.lat40 = lat - dLat40;
      z.lon40 = lon - dLon40;
      z.lat89 = lat + dLat89;
      z.lon89 = lon - dLon89;
      break;
    default:
      z.lat40 = lat - dLat89;
      z.lon40 = lon + dLon89;
  }
  return z;
}

// loaded() is tested first, so the boxes of an unloaded portion are never read.
bool InsideZone(const GridPortion& grid, int inputSystem, double lat, double lon) {
  const ZoneTestPoint z = ZoneTestPositions(inputSystem, lat, lon);
  return grid.loaded() && grid.gridBox.Contains(z.lat40, z.lon40) && grid.geoidBox.Contains(z.lat89, z.lon89);
}

PointResult ConvertPoint(const ConversionSelection& s, const GridPortion& grid, double v1, double v2,
                         double h) {
  // TRASFO runs only after the zone test passes; the single portion reports index 0 or -1.
  return ConvertThrough(s, v1, v2, h, [&](double lat, double lon, double height, TrasfoResult& t) {
    return InsideZone(grid, s.inputSystem, lat, lon) &&
                   TRASFO(grid, s.inputSystem, s.outputSystem, lat, lon, height, t) == GridRefusal::None
               ? 0
               : -1;
  });
}

PointResult ConvertPoint(const ConversionSelection& s, const GridMosaic& mosaic, double v1, double v2,
                         double h) {
  return ConvertThrough(s, v1, v2, h, [&](double lat, double lon, double height, TrasfoResult& t) {
    return mosaic.Compute(s.inputSystem, s.outputSystem, lat, lon, height, t);
  });
}

PointResult ConvertVertex(const ConversionSelection& s, const GridMosaic& mosaic, double first, double second,
                          double h) {
  // The flag makes geographic input decimal degrees from Greenwich, for ROMA40 too.
  return ConvertThrough(
      s, first, second, h,
      [&](double lat, double lon, double height, TrasfoResult& t) {
        return mosaic.Compute(s.inputSystem, s.outputSystem, lat, lon, height, t);
      },
      true);
}

// Works on a copy so commas can be replaced: "  12,5" becomes "12.5" and gives 12.5; a text of
// blanks gives 0.
double TypedValue(std::string_view text) {
  std::string t(text);
  for (char& c : t) {
    if (c == ',') c = '.';
  }
  std::size_t start = t.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  return ParseNumber(std::string_view(t).substr(start));
}

std::string FormatPackedAngle(double packed, char decimalSeparator) {
  const double x = std::fabs(packed);
  double g = std::floor(x);
  // Minutes are the two digits after the point: 12.3456 gives m = 34, and s = 56 from the
  // remaining fraction times 100.
  double m = std::floor(100 * x) - 100 * std::floor(x);
  // The 1e-8 lifts seconds that fall just short of their printed value through binary rounding.
  double s = 100 * (100 * x - std::floor(100 * x)) + 1e-8;
  // Seconds that would print as 60.0000 carry. 12.595999998 gives s of about 59.99998, so m
  // becomes 60, then 0, and g 13: "13° 00' 00.0000''".
  if (s >= 59.99995) {
    s = 0;
    m += 1;
    if (m == 60) {
      m = 0;
      g += 1;
    }
  }
  // The work is done on the magnitude and the sign put back afterwards; a zero gets sign 0.
  const double sign = packed > 0 ? 1.0 : (packed < 0 ? -1.0 : 0.0);
  return FormatMask(sign * (s + 100 * m + 10000 * g), kAngleMask, decimalSeparator);
}

std::string EntryDisplayText(EntryBox box, int kind, double value, char decimalSeparator) {
  // The height box uses the height mask whatever the kind.
  if (box == EntryBox::Height) return FormatMask(value, kHeightMask, decimalSeparator);
  if (kind == kKindPlane) return FormatMask(value, kPlaneMask, decimalSeparator);
  return FormatPackedAngle(value, decimalSeparator);
}

namespace {

// The keyboard conversion; choose(lat, lon, h, messages) gives the portion
// that carries the point through TRASFO, or null with the messages of the
// refusal.
template <class Choose>
KeyboardResult KeyboardThrough(const ConversionSelection& s, bool loaded, const GridPortion& first,
                               const KeyboardEntry& entry, char decimalSeparator, const Choose& choose) {
  KeyboardResult out;
  // Returns a copy of the result so far, so messages pushed earlier are kept with the refusal.
  auto refuse = [&](Message m, EntryBox focus) {
    out.messages.push_back(std::move(m));
    out.focus = focus;
    return out;
  };
  if (auto stop = NothingToDo(s, loaded)) return refuse(*stop, EntryBox::None);
  // Only an empty first box is refused; an empty second or height box reads as 0.
  if (entry.first.empty()) {
    return refuse(Warn({"INSERIRE LE COORDINATE  ", "DEL PUNTO DA CALCOLARE"}), EntryBox::First);
  }
  const double v1 = TypedValue(entry.first);
  const double v2 = TypedValue(entry.second);
  const double h = TypedValue(entry.height);
  const auto heightRefused = [&] {
    return refuse(Warn({"VALORE DI QUOTA", "NON CONSENTITO"}), EntryBox::Height);
  };

  double lat = 0, lon = 0;
  if (s.inputKind == kKindPlane) {
    // Written as negations so that a NaN value is refused as well.
    if (!(v1 >= 3000000 && v1 <= 6000000)) {
      return refuse(Warn({"VALORE DELLA COORD. NORD", "NON CONSENTITO"}), EntryBox::First);
    }
    if (!(v2 >= 100000 && v2 <= 8000000)) {
      return refuse(Warn({"VALORE DELLA COORD. EST", "NON CONSENTITO"}), EntryBox::Second);
    }
    // Plane input checks the height before the inversion, with the limits used again at 316.
    if (!(h >= -1000 && h <= 20000)) return heightRefused();
    const auto geo = PlaneToGeographic(v1, v2, System(s.inputSystem), Zone(s.inputZone));
    // A failed inversion is reported against the North box.
    if (!geo) return refuse(Warn({"VALORE DELLA COORD. NORD", "NON CONSENTITO"}), EntryBox::First);
    lat = geo->latDeg;
    lon = geo->lonDeg;
  } else {
    lat = SexagesimalToDecimal(v1);
    lon = SexagesimalToDecimal(v2);
  }
  // The Rome offset is added first, so the 5..20 limits apply east of Greenwich for all systems.
  if (s.inputSystem == 0) lon += RomeMeridianDegrees();
  // The limits are read like typed angles, so that a typed 49 (which
  // SexagesimalToDecimal's guard makes 49.000000000028) is accepted.
  if (!(lat >= SexagesimalToDecimal(34) && lat <= SexagesimalToDecimal(49))) {
    return refuse(Warn({"VALORE DI LATITUDINE", "NON CONSENTITO"}), EntryBox::First);
  }
  if (!(lon >= SexagesimalToDecimal(5) && lon <= SexagesimalToDecimal(20))) {
    return refuse(Warn({"VALORE DI LONGITUDINE", "NON CONSENTITO"}), EntryBox::Second);
  }
  if (!(h >= -1000 && h <= 20000)) return heightRefused();

  // With equal systems no portion is chosen; the first is passed but not read by ConvertPoint.
  const GridPortion* carrier = &first;
  if (s.inputSystem != s.outputSystem) {
    carrier = choose(lat, lon, h, out.messages);
    if (carrier == nullptr) return out;
  }
  const GridPortion& grid = *carrier;

  // The checks passed: the same steps as a point of a file.
  const PointResult r = ConvertPoint(s, grid, v1, v2, h);
  // ConvertPoint repeats the zone test and TRASFO on the carrier; an output projection that fails
  // also lands here.
  if (r.outOfGrid) return refuse(OutOfGridMessage(grid.kind), EntryBox::None);
  if (r.inputZoneWarning) {
    out.messages.push_back(Warn({"IL PUNTO IN CALCOLO APPARTIENE AD UN FUSO DIVERSO",
                                 "RISPETTO ALLE COORDINATE PIANE INTRODOTTE"},
                                "ATTENZIONE:"));
  }
  if (s.outputKind == kKindGeographic) {
    // r.first is packed degrees; times 10000 it matches the gggmmss.ssss layout of the angle mask.
    out.first = FormatMask(r.first * 10000, kAngleMask, decimalSeparator);
    out.second = FormatMask(r.second * 10000, kAngleMask, decimalSeparator);
  } else {
    // The output-zone warning is shown only for plane output.
    if (r.outputZoneWarning) {
      out.messages.push_back(Warn({"E' STATA RICHIESTA LA PROIEZIONE DEL PUNTO",
                                   "IN UN FUSO DIVERSO DA QUELLO DI APPARTENENZA"},
                                  "ATTENZIONE:"));
    }
    out.first = FormatMask(r.first, kPlaneMask, decimalSeparator);
    out.second = FormatMask(r.second, kPlaneMask, decimalSeparator);
    out.zone = r.zoneLabel;
  }
  if (r.heightConverted) {
    out.height = FormatMask(r.height, kHeightMask, decimalSeparator);
    // The global-geoid notice depends on the portion that carried the point.
    if (grid.globalGeoid == 1) {
      out.messages.push_back(Message{MessageIcon::Information,
                                     {},
                                     {"ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE"}});
    }
  }
  out.converted = true;
  return out;
}

}  // namespace

KeyboardResult ConvertKeyboardPoint(const ConversionSelection& s, const GridPortion& grid,
                                    const KeyboardEntry& entry, char decimalSeparator) {
  return KeyboardThrough(
      s, grid.loaded(), grid, entry, decimalSeparator,
      [&](double lat, double lon, double h, std::vector<Message>& messages) -> const GridPortion* {
        // A failed zone test gives the out-of-grid message of this portion's kind.
        if (!InsideZone(grid, s.inputSystem, lat, lon)) {
          messages.push_back(OutOfGridMessage(grid.kind));
          return nullptr;
        }
        TrasfoResult t;
        const GridRefusal refusal = TRASFO(grid, s.inputSystem, s.outputSystem, lat, lon, h, t);
        if (refusal == GridRefusal::None) return &grid;
        messages = RefusalMessages(refusal, t.refusedByGeoid, grid.kind);
        return nullptr;
      });
}

KeyboardResult ConvertKeyboardPoint(const ConversionSelection& s, const GridMosaic& mosaic,
                                    const KeyboardEntry& entry, char decimalSeparator) {
  return KeyboardThrough(
      s, mosaic.loaded(), mosaic.first(), entry, decimalSeparator,
      [&](double lat, double lon, double h, std::vector<Message>& messages) -> const GridPortion* {
        bool refused = false;
        // Candidates are tried in their given order, and the first that passes both the zone test
        // and TRASFO carries the point.
        for (const std::uint32_t i : mosaic.Candidates(lat, lon)) {
          const GridPortion& grid = mosaic.portions()[i].grid;
          if (!InsideZone(grid, s.inputSystem, lat, lon)) continue;
          TrasfoResult t;
          const GridRefusal refusal = TRASFO(grid, s.inputSystem, s.outputSystem, lat, lon, h, t);
          if (refusal == GridRefusal::None) return &grid;
          // The first refusal speaks for the point when no portion carries it.
          if (!refused) messages = RefusalMessages(refusal, t.refusedByGeoid, grid.kind);
          refused = true;
        }
        // No candidate passed its zone test, or there were none: the first portion's kind names
        // the message.
        if (!refused) messages.push_back(OutOfGridMessage(mosaic.first().kind));
        return nullptr;
      });
}

}  // namespace prisk
