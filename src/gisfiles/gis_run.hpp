#pragma once
// One run over a GIS or CAD dataset: every feature of every layer read, each
// vertex of its geometry handed to the tool's per-point computation (a
// VertexMapper), and the feature written to a dataset of the format of the
// results path, with its layer, fields, attribute values and order (and its
// id where both formats store one: GeoPackage, GeoJSON "id").
//
// Features stream: the calling thread reads them in chunks, worker threads
// (OrderedWorkers, the batch's threads) map their vertices and build the
// output features, and one thread at a time writes them in their order, so
// memory stays flat in the number of features and the file is the same for
// any thread count. A feature with a vertex that cannot be computed is not
// written; the run counts it and keeps its id for DroppedFeaturesMessage.
//
// Coordinates follow GIS conventions: x East (metres) or longitude (decimal
// degrees east of Greenwich), y North or latitude, z the height. A CSV file
// may hold angles in the program's point-file notation instead (packed
// gg.ppssdddd, ROMA40 longitudes from the Rome meridian): the run converts
// them for the mapper and back.
//
// The output is written under temporary names beside the results path and
// takes its name only when complete (TemporaryFileSet: a Shapefile's side
// files all together); any failure leaves nothing under the chosen names.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geodesy/system_definitions.hpp"
#include "datafiles/csv_points.hpp"
#include "gisfiles/gis_crs.hpp"
#include "datafiles/gis_format.hpp"
#include "shell/messages.hpp"

namespace prisk {

// The per-point computation of a tool, for one vertex at a time. Map is
// called on several threads at once: it must keep no state of its own.
class VertexMapper {
 public:
  virtual ~VertexMapper() = default;
  // How many counters a run keeps for the mapper (e.g. the vertices each
  // portion of a grid mosaic computed), 0..TallyCount()-1.
  virtual std::size_t TallyCount() const { return 0; }
  // Whether Map changes heights; when not, a CSV height is copied as it was.
  virtual bool MapsHeights() const { return true; }
  // x, y, z: the input vertex (hasZ: it has a height; z is 0 otherwise),
  // replaced by the output vertex; tally: the counter the vertex adds to
  // when its feature is written (left -1: none). False when the vertex
  // cannot be computed (nothing need be left in x, y, z then).
  virtual bool Map(double& x, double& y, double& z, bool hasZ, int& tally) const = 0;
};

struct GisRunRequest {
  std::string dataPath;
  std::string resultsPath;  // its extension chooses the output format
  std::string layer;        // only this layer; empty: every layer
  CsvColumnNames columns;   // CSV columns named by the user (else by the header)
  // CSV angles in packed gg.ppssdddd (read and written); else decimal degrees.
  bool anglesPacked = false;
  bool inputGeographic = true;   // the input's coordinates (a CSV's columns)
  bool outputGeographic = true;  // the output's (the columns written to a CSV)
  // With packed angles: ROMA40 longitudes, counted from the Rome meridian.
  bool inputRomeLongitudes = false;
  bool outputRomeLongitudes = false;
  // The system the output declares (nullopt: none); GeoJSON can declare
  // only an EPSG code and refuses a system without one.
  std::optional<SystemDefinition> outputSystem;
  // The CRS of each layer to be read, checked before anything is written:
  // false stops the run (the check has shown its message). None: no check.
  // Not called for a format that declares no CRS (DXF, CSV). A GeoJSON
  // file's WGS 84 counts as none: GDAL gives it to a file that names none.
  std::function<bool(const DeclaredCrs& crs, MessageSink& sink)> checkCrs;
  // Files the run reads besides the data (grid portions, a parameter file):
  // no file of the output may be one of them. `lines`: the warning then.
  struct OtherInput {
    std::string path;
    std::vector<std::string> lines;
  };
  std::vector<OtherInput> otherInputs;
  // The warning when a CSV's header names the coordinate columns of the
  // other kind only (North and East for geographic input, or latitude and
  // longitude for plane input); empty: the missing columns are named.
  std::vector<std::string> otherKindLines;
  // The warning when a file of the output is a file of the data.
  std::vector<std::string> sameAsDataLines{"IL FILE DI INPUT E QUELLO  ", "DI OUTPUT SONO LO STESSO"};
  unsigned threads = 0;  // as BatchRequest::threads
  // Features written so far and the total (0 when not known beforehand), on
  // the calling thread.
  std::function<void(long done, long total)> progress;
};

struct GisRunResult {
  bool completed = false;  // the output is in place
  GisFormat inputFormat = GisFormat::GeoPackage;
  GisFormat outputFormat = GisFormat::GeoPackage;
  long features = 0;  // written
  long vertices = 0;  // computed, in the features written
  long dropped = 0;   // not written: a vertex could not be computed
  // Their ids: GeoPackage and GeoJSON feature ids, a CSV row's identifier,
  // else the feature's number in its layer (1 for the first); prefixed
  // "layer:" when the input has several layers. The first
  // kDroppedIdsListed only.
  std::vector<std::string> droppedIds;
  std::vector<long> tallies;  // the mapper's counters over the run
};

inline constexpr std::size_t kDroppedIdsListed = 50;

// The run. Messages: the data that cannot be read (FileErrorMessage or the
// refusals below), a CSV without coordinate columns, a layer without
// geometry, an output format that cannot hold what the input has, the CRS
// check's, the output that cannot be written, and for data without a single
// feature "IL FILE DATI NON CONTIENE" / "NESSUN ELEMENTO VALIDO" (nothing
// written, as a point file without points). Faulty CSV rows are reported
// one by one (FaultyLineMessage) and skipped, as a point file's. The caller
// shows the summary.
GisRunResult RunGisDataset(const GisRunRequest& request, const VertexMapper& mapper, MessageSink& sink);

// "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:" with the ids of a run that
// dropped features, ten a line, then "... E ALTRI n" past the first fifty.
Message DroppedFeaturesMessage(const GisRunResult& result);

}  // namespace prisk
