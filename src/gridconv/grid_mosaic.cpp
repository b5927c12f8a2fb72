#include "gridconv/grid_mosaic.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "gridconv/point_conversion.hpp"
#include "shell/paths.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;

// The zone test shifts the point by at most 5" of latitude and 2.5" of
// longitude (the approximate ED50 -> ROMA40 offset) before testing the
// boxes: a portion is listed in every bin within this margin of its boxes.
constexpr double kIndexMargin = 0.005;  // degrees, 18"
// Most bins of the index, whatever the spread of the portions.
constexpr long kMostBins = long{1} << 22;

// The box a point must lie in for the zone test of `grid` to pass: the
// intersection of the grid and geoid boxes, widened by the margin. Empty
// (south > north or west > east) when no point can pass.
LatLonBox IndexBox(const GridPortion& grid) {
  LatLonBox b;
  b.south = std::max(grid.gridBox.south, grid.geoidBox.south) - kIndexMargin;
  b.north = std::min(grid.gridBox.north, grid.geoidBox.north) + kIndexMargin;
  b.west = std::max(grid.gridBox.west, grid.geoidBox.west) - kIndexMargin;
  b.east = std::min(grid.gridBox.east, grid.geoidBox.east) + kIndexMargin;
  return b;
}

bool Usable(const LatLonBox& b) {
  return std::isfinite(b.south) && std::isfinite(b.north) && std::isfinite(b.west) && std::isfinite(b.east) &&
         b.south <= b.north && b.west <= b.east;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// A "*.GK?" name: ".GK" in any letter case, then one character (one UTF-8
// sequence), at the end.
bool IsGridFileName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot < 4) return false;
  if (AsciiCapitals(name.substr(dot + 1, 2)) != "GK") return false;
  const std::string_view last = std::string_view(name).substr(dot + 3);
  if (last.size() == 1) return true;
  const auto lead = static_cast<unsigned char>(last[0]);
  const std::size_t length = lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : (lead >= 0xC0 ? 2 : 0));
  if (length != last.size()) return false;
  return std::all_of(last.begin() + 1, last.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
}

// What names the file on disk, for loading a file named twice only once:
// its canonical path (links and spellings resolved), or the path itself.
std::string DiskKey(const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
  return ec ? path : canonical.string();
}

// The loader's message of a file without the lines naming it, on one line.
std::string Reason(const Message& m, const std::string& path) {
  std::string reason;
  for (const std::string& line : m.lines) {
    std::string_view l = line;
    while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
    if (l.empty() || l == path) continue;
    if (!reason.empty()) reason += " - ";
    reason += l;
  }
  return reason;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

}  // namespace

GridMosaic::GridMosaic(std::vector<MosaicPortion> portions) {
  std::erase_if(portions, [](const MosaicPortion& p) { return !p.grid.loaded(); });
  std::vector<std::pair<std::string, std::size_t>> order;
  order.reserve(portions.size());
  for (std::size_t i = 0; i < portions.size(); ++i) order.emplace_back(AsciiCapitals(portions[i].fileName), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  portions_.reserve(portions.size());
  for (const auto& [name, i] : order) portions_.push_back(std::move(portions[i]));
  BuildIndex();
}

GridMosaic GridMosaic::Single(GridPortion grid, const std::string& path) {
  std::vector<MosaicPortion> one;
  one.push_back({LastPathComponent(path), path, std::move(grid)});
  return GridMosaic(std::move(one));
}

const GridPortion& GridMosaic::first() const {
  static const GridPortion kNone;
  return portions_.empty() ? kNone : portions_.front().grid;
}

void GridMosaic::BuildIndex() {
  boxes_.clear();
  for (const MosaicPortion& p : portions_) boxes_.push_back({p.grid.gridBox, p.grid.geoidBox});
  rows_ = columns_ = 0;
  binStart_.assign(1, 0);
  binPortions_.clear();
  std::vector<LatLonBox> boxes;
  std::vector<double> heights, widths;
  LatLonBox all{1e300, -1e300, 1e300, -1e300};
  for (const MosaicPortion& p : portions_) {
    boxes.push_back(IndexBox(p.grid));
    const LatLonBox& b = boxes.back();
    if (!Usable(b)) continue;
    heights.push_back(b.north - b.south);
    widths.push_back(b.east - b.west);
    all = {std::min(all.south, b.south), std::max(all.north, b.north), std::min(all.west, b.west),
           std::max(all.east, b.east)};
  }
  if (heights.empty()) return;

  // Bins about the size of a usual portion: a point meets few candidates,
  // and a portion is listed in few bins.
  double binLat = std::max(Median(heights), 1e-3);
  double binLon = std::max(Median(widths), 1e-3);
  auto count = [&](double extent, double bin) { return static_cast<long>(std::floor(extent / bin)) + 1; };
  while ((count(all.north - all.south, binLat) + 1) * (count(all.east - all.west, binLon) + 1) > kMostBins) {
    binLat *= 2;
    binLon *= 2;
  }
  south_ = all.south;
  west_ = all.west;
  invBinLat_ = 1 / binLat;
  invBinLon_ = 1 / binLon;
  // One row and column more than the extent needs: the product below may
  // round a point on the north or east edge up to the next bin.
  rows_ = static_cast<int>((all.north - south_) * invBinLat_) + 2;
  columns_ = static_cast<int>((all.east - west_) * invBinLon_) + 2;

  // The same arithmetic as Candidates(), so that a point inside a box falls
  // in one of the box's bins.
  auto row = [&](double lat) { return std::clamp(static_cast<int>((lat - south_) * invBinLat_), 0, rows_ - 1); };
  auto column = [&](double lon) {
    return std::clamp(static_cast<int>((lon - west_) * invBinLon_), 0, columns_ - 1);
  };
  const std::size_t bins = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
  std::vector<std::uint32_t> counts(bins + 1, 0);
  auto forEachBin = [&](const LatLonBox& b, auto&& visit) {
    for (int r = row(b.south); r <= row(b.north); ++r) {
      for (int c = column(b.west); c <= column(b.east); ++c)
        visit(static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c));
    }
  };
  for (const LatLonBox& b : boxes) {
    if (Usable(b)) forEachBin(b, [&](std::size_t bin) { ++counts[bin + 1]; });
  }
  for (std::size_t i = 1; i <= bins; ++i) counts[i] += counts[i - 1];
  binStart_ = counts;
  binPortions_.resize(counts[bins]);
  // Portions in order: every bin's list comes out in name order.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (!Usable(boxes[i])) continue;
    forEachBin(boxes[i], [&](std::size_t bin) { binPortions_[counts[bin]++] = static_cast<std::uint32_t>(i); });
  }
}

std::span<const std::uint32_t> GridMosaic::Candidates(double lat, double lon) const {
  const double y = (lat - south_) * invBinLat_;
  const double x = (lon - west_) * invBinLon_;
  // Written so that NaN fails too.
  if (!(y >= 0 && y < rows_ && x >= 0 && x < columns_)) return {};
  const std::size_t bin = static_cast<std::size_t>(static_cast<int>(y)) * static_cast<std::size_t>(columns_) +
                          static_cast<std::size_t>(static_cast<int>(x));
  return {binPortions_.data() + binStart_[bin], binStart_[bin + 1] - binStart_[bin]};
}

int GridMosaic::Compute(int inputSystem, int outputSystem, double lat, double lon, double h,
                        TrasfoResult& result) const {
  if (portions_.size() == 1) {
    const GridPortion& grid = portions_.front().grid;
    return InsideZone(grid, inputSystem, lat, lon) &&
                   TRASFO(grid, inputSystem, outputSystem, lat, lon, h, result) == GridRefusal::None
               ? 0
               : -1;
  }
  // InsideZone of each candidate, on the boxes kept side by side.
  const ZoneTestPoint z = ZoneTestPositions(inputSystem, lat, lon);
  for (const std::uint32_t i : Candidates(lat, lon)) {
    const ZoneBoxes& b = boxes_[i];
    if (!b.grid.Contains(z.lat40, z.lon40) || !b.geoid.Contains(z.lat89, z.lon89)) continue;
    // A refused portion leaves nothing behind for the next one.
    result = TrasfoResult{};
    if (TRASFO(portions_[i].grid, inputSystem, outputSystem, lat, lon, h, result) == GridRefusal::None)
      return static_cast<int>(i);
  }
  return -1;
}

LatLonBox GridMosaic::UnionZone() const {
  if (portions_.empty()) return {};
  LatLonBox u = portions_.front().grid.zone;
  for (const MosaicPortion& p : portions_) {
    u.south = std::min(u.south, p.grid.zone.south);
    u.north = std::max(u.north, p.grid.zone.north);
    u.west = std::min(u.west, p.grid.zone.west);
    u.east = std::max(u.east, p.grid.zone.east);
  }
  return u;
}

std::string CommonEditionLabel(const GridMosaic& mosaic, std::string GridPortion::*label) {
  if (mosaic.portions().empty()) return {};
  const std::string& first = mosaic.portions().front().grid.*label;
  for (const MosaicPortion& p : mosaic.portions()) {
    if (p.grid.*label != first) return kVariousEditions;
  }
  return first;
}

namespace {

struct GridFileEntry {
  std::string name;
  bool link = false;  // a symbolic link (to a file)
};

bool ListGridFileEntries(const std::string& folder, std::vector<GridFileEntry>& entries, std::string& error) {
  entries.clear();
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code kind;
    // Links to files count as files, as in the window's list.
    if (IsGridFileName(name) && it->is_regular_file(kind))
      entries.push_back({std::move(name), it->is_symlink(kind)});
  }
  if (ec) {
    error = ec.message();
    entries.clear();
    return false;
  }
  std::sort(entries.begin(), entries.end(), [](const GridFileEntry& a, const GridFileEntry& b) {
    const std::string ua = AsciiCapitals(a.name), ub = AsciiCapitals(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return true;
}

}  // namespace

bool ListGridFiles(const std::string& folder, std::vector<std::string>& names, std::string& error) {
  std::vector<GridFileEntry> entries;
  const bool ok = ListGridFileEntries(folder, entries, error);
  names.clear();
  for (GridFileEntry& e : entries) names.push_back(std::move(e.name));
  return ok;
}

GridMosaic LoadGridMosaic(const std::vector<std::string>& paths, MessageSink& sink, bool* complete) {
  if (complete != nullptr) *complete = true;
  auto shown = [&](const Message& m) {
    sink.Show(m);
    if (complete != nullptr) *complete = false;
  };
  if (paths.size() == 1 && !IsFolder(paths.front())) {
    GridPortion grid;
    if (!LoadGridPortionFile(paths.front(), grid, sink)) {
      if (complete != nullptr) *complete = false;
      return {};
    }
    return GridMosaic::Single(std::move(grid), paths.front());
  }

  // The files to load, each once, with the name they are ordered by.
  struct Wanted {
    std::string path, name;
  };
  std::vector<Wanted> wanted;
  std::set<std::string> seen;
  auto want = [&](std::string path, std::string name, const std::string& key) {
    if (seen.insert(key).second) wanted.push_back({std::move(path), std::move(name)});
  };
  for (const std::string& path : paths) {
    if (!IsFolder(path)) {
      want(path, LastPathComponent(path), DiskKey(path));
      continue;
    }
    std::vector<GridFileEntry> names;
    std::string error;
    if (!ListGridFileEntries(path, names, error)) {
      shown(Message{MessageIcon::Warning, "ATTENZIONE:", {"IMPOSSIBILE LEGGERE LA CARTELLA", path, error}});
      continue;
    }
    if (names.empty()) {
      shown(Message{MessageIcon::Warning, "ATTENZIONE:", {"NESSUN FILE DI GRIGLIA (*.GK?) NELLA CARTELLA", path}});
      continue;
    }
    // A plain file of the folder is known by the folder's key and its name;
    // only links need resolving one by one.
    const std::string folderKey = DiskKey(path);
    for (const GridFileEntry& e : names) {
      const std::string file = PathInFolder(path, e.name);
      want(file, e.name, e.link ? DiskKey(file) : PathInFolder(folderKey, e.name));
    }
  }
  std::stable_sort(wanted.begin(), wanted.end(),
                   [](const Wanted& a, const Wanted& b) { return AsciiCapitals(a.name) < AsciiCapitals(b.name); });

  std::vector<MosaicPortion> loaded;
  loaded.reserve(wanted.size());
  Message failures{MessageIcon::Warning, "ATTENZIONE:", {"GRIGLIE NON CARICATE:"}};
  for (Wanted& w : wanted) {
    RecordingSink own;
    MosaicPortion p{std::move(w.name), std::move(w.path), {}};
    if (LoadGridPortionFile(p.path, p.grid, own)) {
      loaded.push_back(std::move(p));
    } else {
      const std::string reason = own.messages.empty() ? std::string() : Reason(own.messages.front(), p.path);
      failures.lines.push_back(p.path + ": " + reason);
    }
  }
  if (failures.lines.size() > 1) shown(failures);
  return GridMosaic(std::move(loaded));
}

ZonePanelTexts DescribeMosaicPanel(const GridMosaic& mosaic, int inputSystem, int inputKind,
                                   char decimalSeparator) {
  if (mosaic.size() <= 1) return DescribeZonePanel(mosaic.first(), inputSystem, inputKind, decimalSeparator);
  GridPortion whole;
  whole.kind = 2;
  whole.zone = mosaic.UnionZone();
  whole.epochRoEd = CommonEditionLabel(mosaic, &GridPortion::epochRoEd);
  whole.epochRoE89 = CommonEditionLabel(mosaic, &GridPortion::epochRoE89);
  whole.epochE89E2000 = CommonEditionLabel(mosaic, &GridPortion::epochE89E2000);
  whole.geoidLabel = CommonEditionLabel(mosaic, &GridPortion::geoidLabel);
  ZonePanelTexts t = DescribeZonePanel(whole, inputSystem, inputKind, decimalSeparator);
  t.caption = kNoZoneCaption;
  t.zoneName = std::to_string(mosaic.size()) + " porzioni";
  t.dottedSquare = false;
  return t;
}

}  // namespace prisk
