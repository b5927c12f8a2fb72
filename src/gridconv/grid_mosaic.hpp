#pragma once
// A mosaic of grid portions: any number of loaded portion files used as one
// grid. A point is carried by the first portion, in the order of the
// upper-cased file names, whose zone test passes and whose interpolators all
// accept it (InsideZone, then TRASFO); a point that no single portion can
// carry is out of grid, as with one portion. A point's result depends on that
// point alone.
//
// The portions that may hold a point are found through a uniform bin grid
// over latitude and longitude: each bin lists, in name order, the portions
// whose working zone (widened by the few seconds the zone test shifts the
// point by) touches it. A mosaic of one portion tests that portion directly,
// at the cost of one portion today.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gridconv/grid_portion.hpp"
#include "gridconv/interpolation.hpp"
#include "shell/messages.hpp"

namespace prisk {

// One loaded portion of a mosaic.
struct MosaicPortion {
  std::string fileName;  // the file's name without its folder, as found (UTF-8)
  std::string path;      // the path it was loaded from (empty when not known)
  GridPortion grid;
};

class GridMosaic {
 public:
  GridMosaic() = default;
  // The portions that are loaded(), ordered by upper-cased file name (equal
  // names keep the order given); the others are dropped.
  explicit GridMosaic(std::vector<MosaicPortion> portions);
  // A mosaic of one portion (none when it is not loaded).
  static GridMosaic Single(GridPortion grid, const std::string& path);

  // Every portion in order, with its file name and contents.
  const std::vector<MosaicPortion>& portions() const { return portions_; }
  std::size_t size() const { return portions_.size(); }
  bool loaded() const { return !portions_.empty(); }
  // The first portion in order; an empty (not loaded) one when there is none.
  const GridPortion& first() const;

  // Indexes into portions() of the portions that may hold the point, in
  // order. lat, lon: decimal degrees east of Greenwich in the input system.
  std::span<const std::uint32_t> Candidates(double lat, double lon) const;

  // TRASFO through the first portion that carries the point: its index, or
  // -1 when none does (result then unusable). Arguments as for TRASFO.
  int Compute(int inputSystem, int outputSystem, double lat, double lon, double h,
              TrasfoResult& result) const;

  // The working zones' union (the first portion's zone for one portion).
  LatLonBox UnionZone() const;

 private:
  void BuildIndex();

  std::vector<MosaicPortion> portions_;
  // The boxes of the zone test of each portion, side by side: a candidate is
  // ruled out without reaching into its grids.
  struct ZoneBoxes {
    LatLonBox grid, geoid;
  };
  std::vector<ZoneBoxes> boxes_;
  // Bin grid: rows of binLat_ degrees from south_, columns of binLon_ from west_.
  double south_ = 0, west_ = 0;
  double invBinLat_ = 0, invBinLon_ = 0;
  int rows_ = 0, columns_ = 0;
  std::vector<std::uint32_t> binStart_;  // rows_ * columns_ + 1 offsets into binPortions_
  std::vector<std::uint32_t> binPortions_;
};

// The edition label that every portion shares, or "varie" when they differ
// (empty for no portion). Bytes as in the files (Windows-1252).
std::string CommonEditionLabel(const GridMosaic& mosaic, std::string GridPortion::*label);
inline constexpr const char* kVariousEditions = "varie";

// Loads the portion files named by `paths`: a file is loaded as given; a
// folder gives every "*.GK?" file directly in it (any letter case of the
// extension; sub-folders are not read). The same file named twice (one file
// on disk) is loaded once. Returns the loaded portions as one mosaic.
//
// One path naming a file (not a folder) is loaded as LoadGridPortionFile
// loads it, with its own message on failure. Otherwise a file that fails to
// load does not stop the others: after the loading, one warning (title
// "ATTENZIONE:") lists them, "GRIGLIE NON CARICATE:" then "<path>: <reason>"
// per file, the reason being the loader's message without the path. A folder
// that cannot be read, or holds no "*.GK?" file, gets a warning naming it.
// `complete` (optional) is set false when any message was shown.
GridMosaic LoadGridMosaic(const std::vector<std::string>& paths, MessageSink& sink, bool* complete = nullptr);

// The "*.GK?" files directly in `folder` (names only, ordered by their
// upper-cased names). False with `error` set when the folder cannot be read.
bool ListGridFiles(const std::string& folder, std::vector<std::string>& names, std::string& error);

// The zone panel of a mosaic: for one portion DescribeZonePanel; for more,
// the limits of the union of the working zones, caption "Zona:", name
// "<n> porzioni", the sketch of a sheet, the "fuso" of the union's middle and
// each edition label, or "varie" where the portions' labels differ.
ZonePanelTexts DescribeMosaicPanel(const GridMosaic& mosaic, int inputSystem, int inputKind,
                                   char decimalSeparator);

}  // namespace prisk
