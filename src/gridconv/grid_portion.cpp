#include "gridconv/grid_portion.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_encoding.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"
#include "shell/paths.hpp"

namespace prisk {
namespace {

constexpr const char* kAttention = "ATTENZIONE:";
constexpr const char* kBadKind = "GRIGLIA NON VALIDA PER SOFTWARE DI TIPO K";
constexpr const char* kBadRead = "LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE";

// Far more than the largest file (FOGLIO: 6 texts and 361 numbers).
constexpr std::size_t kMaxGridFileBytes = std::size_t{1} << 20;

// Reads the fields of a grid portion file in order. A text field starts at its
// first non-blank character and ends at a comma or a line end; a numeric field
// ends at a blank, a comma or a line end. Line ends (CR LF, LF or CR) are only
// separators. The comma that closes a field is consumed with it.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : s_(text) {}

  bool ReadText(std::string& out) {
    SkipBlanksAndLineEnds();
    if (pos_ >= s_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != '\r' && s_[pos_] != '\n') ++pos_;
    std::size_t end = pos_;
    while (end > start && (s_[end - 1] == ' ' || s_[end - 1] == '\t')) --end;
    out.assign(s_.substr(start, end - start));
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
    return true;
  }

  // False at the end of the text or when the field is not a whole number.
  bool ReadNumber(double& out) {
    SkipBlanksAndLineEnds();
    if (pos_ >= s_.size()) return false;
    const std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != ',' &&
           s_[pos_] != '\r' && s_[pos_] != '\n') {
      ++pos_;
    }
    std::string_view token = s_.substr(start, pos_ - start);
    // A blank run followed by a comma is one separator.
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty()) return false;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
  }

  template <std::size_t N>
  bool ReadNumbers(std::array<double, N>& values, int count) {
    for (int k = 1; k <= count; ++k) {
      if (!ReadNumber(values[static_cast<std::size_t>(k)])) return false;
    }
    return true;
  }

 private:
  void SkipBlanksAndLineEnds() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) {
      ++pos_;
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

void Fail(MessageSink& sink, const char* text) { sink.Warning({text}, kAttention); }

// Reads fields 3 to 23 into `p` (kind and counts already set). False on a
// read error (text where a number is due, end of the file).
bool ReadGrids(FieldReader& in, GridPortion& p, double& endMark) {
  std::string unused;
  double globalGeoid = 0;
  return in.ReadText(unused) && in.ReadText(p.epochRoEd) &&                               // 3, 4
         in.ReadNumbers(p.roEdLat, p.nodeCount) && in.ReadNumbers(p.roEdLon, p.nodeCount) &&  // 5, 6
         in.ReadText(unused) && in.ReadText(p.epochRoE89) &&                              // 7, 8
         in.ReadNumbers(p.roE89Lat, p.nodeCount) && in.ReadNumbers(p.roE89Lon, p.nodeCount) &&
         in.ReadNumber(p.roLat0) && in.ReadNumber(p.roLon0) &&                            // 11
         in.ReadText(unused) && in.ReadText(p.epochE89E2000) &&                           // 12, 13
         in.ReadNumbers(p.e89E2000Lat, p.nodeCount) && in.ReadNumbers(p.e89E2000Lon, p.nodeCount) &&
         in.ReadNumbers(p.e89E2000H, p.nodeCount) &&                                      // 16
         in.ReadNumber(p.etLat0) && in.ReadNumber(p.etLon0) &&                            // 17
         in.ReadText(unused) && in.ReadText(p.geoidLabel) &&                              // 18, 19
         in.ReadNumbers(p.geoid, p.geoidNodeCount) &&                                     // 20
         in.ReadNumber(p.geoLat0) && in.ReadNumber(p.geoLon0) &&                          // 21
         in.ReadNumber(globalGeoid) && (p.globalGeoid = static_cast<int>(std::lround(globalGeoid)), true) &&
         in.ReadNumber(endMark);                                                          // 23
}

// Boxes of the two grids (their nodes shrunk by 5" on every side), the top
// row of the geoid, and the working zone where both boxes overlap.
void SetLimits(GridPortion& p) {
  const bool punto = p.kind == 1;
  const double margin = SexagesimalToDecimal(0.0005);
  p.gridBox.south = p.roLat0 + margin;
  p.gridBox.north = p.roLat0 + SexagesimalToDecimal(punto ? 0.1455 : 0.2455);
  p.gridBox.west = p.roLon0 + margin;
  p.gridBox.east = p.roLon0 + SexagesimalToDecimal(punto ? 0.2225 : 0.3725);
  p.geoidBox.south = p.geoLat0 + margin;
  p.geoidBox.north = p.geoLat0 + SexagesimalToDecimal(punto ? 0.1355 : 0.1755);
  p.geoidBox.west = p.geoLon0 + margin;
  p.geoidBox.east = p.geoLon0 + SexagesimalToDecimal(punto ? 0.1755 : 0.2555);
  p.geoidTopLat = p.geoLat0 + SexagesimalToDecimal(punto ? 0.14 : 0.18);
  p.zone.south = std::max(p.gridBox.south, p.geoidBox.south);
  p.zone.west = std::max(p.gridBox.west, p.geoidBox.west);
  p.zone.north = std::min(p.gridBox.north, p.geoidBox.north);
  p.zone.east = std::min(p.gridBox.east, p.geoidBox.east);
}

// Corrections stored in seconds of arc, read as packed 0 deg 00' v".
void SetDegrees(GridPortion& p) {
  for (int k = 1; k <= p.nodeCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    p.roEdLatDeg[i] = SexagesimalToDecimal(p.roEdLat[i] / 10000);
    p.roEdLonDeg[i] = SexagesimalToDecimal(p.roEdLon[i] / 10000);
    p.roE89LatDeg[i] = SexagesimalToDecimal(p.roE89Lat[i] / 10000);
    p.roE89LonDeg[i] = SexagesimalToDecimal(p.roE89Lon[i] / 10000);
    p.e89E2000LatDeg[i] = SexagesimalToDecimal(p.e89E2000Lat[i] / 10000);
    p.e89E2000LonDeg[i] = SexagesimalToDecimal(p.e89E2000Lon[i] / 10000);
  }
}

std::string ZoneIdOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

bool ParsePortion(std::string_view text, const std::string& path, GridPortion& portion,
                  MessageSink& sink) {
  FieldReader in(text);
  GridPortion p;
  std::string field;
  const bool haveKind = in.ReadText(field);
  if (haveKind && field == "PUNTO") {
    p.kind = 1;
    p.nodeCount = 16;
    p.geoidNodeCount = 80;
    p.columns = 4;
    p.geoidColumns = 10;
  } else if (haveKind && field == "FOGLIO") {
    p.kind = 2;
    p.nodeCount = 36;
    p.geoidNodeCount = 140;
    p.columns = 6;
    p.geoidColumns = 14;
  }
  if (!in.ReadText(field) || field != "K") {
    Fail(sink, haveKind ? kBadKind : kBadRead);
    return false;
  }
  double endMark = 0;
  // An unknown kind has no counts to read with: the file cannot be read in step.
  if (p.kind == 0 || !ReadGrids(in, p, endMark) || endMark + 11.99 > 0.000001) {
    Fail(sink, kBadRead);
    return false;
  }
  SetLimits(p);
  SetDegrees(p);
  p.zoneId = ZoneIdOf(path);
  portion = std::move(p);
  return true;
}

}  // namespace

bool LoadGridPortionFile(const std::string& path, GridPortion& portion, MessageSink& sink) {
  portion = GridPortion{};
  // Paths come from the window or the command line as UTF-8 text.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    sink.Error({path, std::strerror(errno)}, "Errore");
    return false;
  }
  // A grid portion file holds a few hundred numbers: only its head is read,
  // so that a huge file picked by mistake cannot exhaust the memory. Fields
  // running past it end the reading before the end mark.
  // It is read piece by piece: a file of a few kilobytes takes a few
  // kilobytes of memory.
  std::string content;
  char piece[16384];
  while (content.size() < kMaxGridFileBytes) {
    const std::size_t want = std::min(sizeof piece, kMaxGridFileBytes - content.size());
    file.read(piece, static_cast<std::streamsize>(want));
    content.append(piece, static_cast<std::size_t>(file.gcount()));
    if (!file) break;
  }
  if (file.bad()) {
    sink.Error({path, std::strerror(errno)}, "Errore");
    return false;
  }
  // A UTF-16 or binary file would only fail as an unreadable grid: it is
  // named for what it is, as a data file would be.
  if (content.find('\0') != std::string::npos) {
    sink.Show(NulCharacterMessage(path));
    return false;
  }
  return ParsePortion(content, path, portion, sink);
}

bool LoadGridPortion(const std::string& directory, const std::string& fileName, GridPortion& portion,
                     MessageSink& sink) {
  return LoadGridPortionFile(PathInFolder(directory, fileName), portion, sink);
}

int DisplayZoneNumber(const GridPortion& portion) {
  const double middle = (portion.zone.west + portion.zone.east) / 2;
  return middle > 18 ? 34 : (middle > 12 ? 33 : 32);
}

PlaneLimits ZonePlaneLimits(const GridPortion& portion, int inputSystem) {
  const int display = DisplayZoneNumber(portion);
  const bool roma40 = inputSystem == 0;
  double meridian = display == 34 ? 21.0 : (display == 33 ? 15.0 : 9.0);
  if (roma40 && display == 34) meridian = 15.0;
  double falseEasting = 500000;
  if (roma40) falseEasting = display == 32 ? 1500000 : 2520000;
  const double rad = 4 * std::atan(1.0) / 180;
  auto project = [&](double lat, double lon) {
    const auto plane = TransverseMercatorForward(lat * rad, (lon - meridian) * rad,
                                                 ReferenceSystem::kEd50, ZoneCode::kOvestOrUtm32);
    return plane.value_or(TransverseMercatorPlane{0, 0});
  };
  const TransverseMercatorPlane nw = project(portion.zone.north, portion.zone.west);
  const TransverseMercatorPlane se = project(portion.zone.south, portion.zone.east);
  return PlaneLimits{nw.north, se.north, nw.east + falseEasting, se.east + falseEasting};
}

ZonePanelTexts DescribeZonePanel(const GridPortion& portion, int inputSystem, int inputKind,
                                 char decimalSeparator) {
  ZonePanelTexts t;
  t.caption = portion.kind == 2 ? "Foglio al 50.000 :" : "Punto TQR95 n.";
  t.zoneName = portion.zoneId;
  t.dottedSquare = portion.kind != 2;
  t.fuso = std::to_string(DisplayZoneNumber(portion));
  if (inputKind == 1) {
    const PlaneLimits limits = ZonePlaneLimits(portion, inputSystem);
    constexpr const char* mask = "# 000 km";
    t.north = FormatMask(limits.north / 1000, mask, decimalSeparator);
    t.south = FormatMask(limits.south / 1000, mask, decimalSeparator);
    t.west = FormatMask(limits.west / 1000, mask, decimalSeparator);
    t.east = FormatMask(limits.east / 1000, mask, decimalSeparator);
  } else {
    constexpr const char* mask = "#0\xC2\xB0.00'";
    auto text = [&](double degrees) {
      return FormatMask(DecimalToDegreesMinutes(degrees), mask, decimalSeparator);
    };
    t.north = text(portion.zone.north);
    t.south = text(portion.zone.south);
    t.west = text(portion.zone.west);
    t.east = text(portion.zone.east);
    t.showRomeRows = true;
    t.westFromRome = text(portion.zone.west - 12.4522);
    t.eastFromRome = text(portion.zone.east - 12.4522);
  }
  t.epochRoEd = Cp1252ToUtf8(portion.epochRoEd);
  t.epochRoE89 = Cp1252ToUtf8(portion.epochRoE89);
  t.epochE89E2000 = Cp1252ToUtf8(portion.epochE89E2000);
  t.geoidLabel = Cp1252ToUtf8(portion.geoidLabel);
  return t;
}

}  // namespace prisk
