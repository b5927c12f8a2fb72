/*
 * Streams one GIS, CAD or CSV dataset through a VertexMapper into a dataset of the results path's
 * format. RunGisDataset first runs every check that can refuse the run: output extension, files
 * shared with the inputs, GeoJSON's EPSG rule, layer count and CRS. Only then does it open the
 * output and hand over to Stream. Stream::Run reads chunks on the calling thread; OrderedWorkers
 * runs Process on workers, which map vertices and build output features or CSV text, and Finish in
 * chunk order, which reports, counts and writes. Workers only read the atomic failed_, while
 * failure_, result_ and lines_ are touched by Finish and Run alone. After the stream, the output
 * is committed or closed, and any failure returns a result with no counts.
 */
#include "gisfiles/gis_run.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"
#include "gisfiles/gdal_support.hpp"
#include "gisfiles/gis_dataset.hpp"
#include "shell/ordered_workers.hpp"
#include "shell/paths.hpp"
#include "shell/platform_files.hpp"

namespace prisk {
namespace {

using dataset::Input;
using dataset::InputLayer;
using dataset::kCsvBlockBytes;
using dataset::Output;
using dataset::OutputLayer;
using dataset::TopLevelId;
using dataset::Utf8Shown;

// Features per chunk handed to a worker: enough work to make the hand-over
// negligible.
constexpr std::size_t kChunkFeatures = 1024;
// A GeoPackage is written in transactions of this many features, as ogr2ogr does.
constexpr long kTransactionFeatures = 100000;
// The decimals the batch writes: angles (packed or decimal degrees) and metres.
constexpr int kAngleDecimals = 8;
constexpr int kMetreDecimals = 3;

// ---------------------------------------------------------------------------
// Vertices through the mapper, as GDAL's geometries hand them over.

class VertexTransform final : public OGRCoordinateTransformation {
 public:
  // Adapts the mapper to OGRGeometry::transform, which passes each vertex array here; tallies go
  // to a vector owned by the caller, so ProcessFeatures can count them only once the feature is
  // kept.
  VertexTransform(const VertexMapper& mapper, std::vector<int>& tallies) : mapper_(mapper), tallies_(tallies) {}

  // Before each geometry: whether its vertices have heights.
  void Begin(bool hasZ) {
    hasZ_ = hasZ;
    failed_ = false;
    vertices_ = 0;
    // The shared vector is emptied so that tallies from an earlier geometry cannot be added to
    // this one.
    tallies_.clear();
  }
  bool failed() const { return failed_; }
  long vertices() const { return vertices_; }

  // No source or target CRS: the mapper alone defines the change of coordinates.
  OGRSpatialReference* GetSourceCS() override { return nullptr; }
  OGRSpatialReference* GetTargetCS() override { return nullptr; }
  // Maps each point in place and reports success per point. The mapper receives the height only
  // when the geometry is 3D and GDAL passed a z array. For three points where the second fails, it
  // returns TRUE with success {TRUE, FALSE, TRUE}, but failed_ becomes true and the caller drops
  // the feature.
  int Transform(int count, double* x, double* y, double* z, double* /*t*/, int* success) override {
    bool any = false;
    for (int i = 0; i < count; ++i) {
      double height = z != nullptr ? z[i] : 0.0;
      int tally = -1;
      const bool ok = mapper_.Map(x[i], y[i], height, hasZ_ && z != nullptr, tally);
      if (z != nullptr && hasZ_) z[i] = height;
      if (success != nullptr) success[i] = ok ? TRUE : FALSE;
      // A tally is kept only for a vertex that mapped.
      if (ok && tally >= 0) tallies_.push_back(tally);
      any = any || ok;
      failed_ = failed_ || !ok;
    }
    // Counts every point passed, failed ones included; the count is only used when none failed.
    vertices_ += count;
    return any ? TRUE : FALSE;
  }
  // A clone shares the same mapper and tallies vector by reference.
  OGRCoordinateTransformation* Clone() const override { return new VertexTransform(*this); }
  OGRCoordinateTransformation* GetInverse() const override { return nullptr; }

 private:
  const VertexMapper& mapper_;
  std::vector<int>& tallies_;
  bool hasZ_ = false;
  bool failed_ = false;
  long vertices_ = 0;
};

// ---------------------------------------------------------------------------
// The chunks of the stream

struct Chunk {
  // Index into both in_.layers and out_.layers; CSV chunks always use 0.
  std::size_t layer = 0;
  // Input: features read from a GDAL layer, or a block of CSV lines.
  std::vector<OGRFeatureUniquePtr> in;
  long firstOrdinal = 0;  // number in its layer of in[0], from 1
  // A CSV block; its last kLineSlack bytes are not part of the text that ProcessCsv scans.
  std::vector<char> bytes;
  bool header = false;  // the block opens with the header line (and maybe a byte order mark)
  long lines = 0;       // lines of the block
  // Output.
  std::vector<OGRFeatureUniquePtr> out;  // GDAL: the features to write
  std::vector<std::string> outIds;       // their ids, for a message that names one
  std::string text;                      // CSV: the lines, joined by CR LF
  long written = 0;                      // features written by this chunk
  // Vertices of the features kept, summed into the result by Finish.
  long vertices = 0;
  // One counter per mapper tally, sized by Process.
  std::vector<long> tallies;
  struct Dropped {
    long line;  // CSV row without an identifier: its line in the block; else 0
    std::string id;
  };
  std::vector<Dropped> dropped;
  struct Fault {
    long line;  // in the block, from 1
    // Points to one of ProcessCsv's string literals, so it outlives the chunk.
    std::string_view first;
  };
  std::vector<Fault> faults;
  std::vector<std::string> refusal;  // a feature the output cannot hold: the message
};

// Process and its helpers are const and run on worker threads; Finish and Fail change state and
// run on the finishing thread.
class Stream {
 public:
  Stream(const GisRunRequest& r, Input& in, Output& out, const VertexMapper& mapper, MessageSink& sink)
      : r_(r), in_(in), out_(out), mapper_(mapper), sink_(sink), rome_(RomeMeridianDegrees()) {}

  bool Run(GisRunResult& result);

 private:
  void Process(Chunk& chunk) const;
  void Finish(Chunk& chunk);
  void ProcessFeatures(Chunk& chunk) const;
  void ProcessCsv(Chunk& chunk) const;
  std::string FeatureId(const Chunk& chunk, const OGRFeature& f, long ordinal) const;
  bool Holdable(const OGRGeometry* g, std::string& typeName) const;
  void Refuse(Chunk& chunk, const std::string& id, const std::string& typeName) const;
  std::string CoordinateText(double value, bool angle, bool latitude, std::string_view original) const;
  std::string GdalFeatureLine(const OGRFeature& f) const;
  void Fail(std::vector<std::string> lines);

  const GisRunRequest& r_;
  Input& in_;
  Output& out_;
  const VertexMapper& mapper_;
  MessageSink& sink_;
  // The Rome meridian in degrees: added to packed ROMA40 longitudes on input and subtracted before
  // packing on output.
  const double rome_;
  // Read relaxed by the reader loop and by Process and Finish, so work stops soon after Fail;
  // chunks already queued are emptied rather than written.
  std::atomic<bool> failed_{false};
  // Belong to the finishing thread.
  std::vector<std::string> failure_;
  GisRunResult* result_ = nullptr;
  long lines_ = 0;  // CSV lines of the blocks finished, the header included
  // Sum of the layers' feature counts, left 0 when any count is unknown (negative); it is passed
  // to progress.
  long total_ = 0;
};

// Uses the feature's FID when the input keeps ids and either it is a GeoPackage or the native data
// holds a top-level id; otherwise uses the ordinal. With several layers the layer name is
// prefixed, so ordinal 7 of layer "roads" gives "roads:7".
std::string Stream::FeatureId(const Chunk& chunk, const OGRFeature& f, long ordinal) const {
  std::string id;
  if (in_.keepsIds && f.GetFID() != OGRNullFID &&
      (in_.format == GisFormat::GeoPackage || TopLevelId(f.GetNativeData()))) {
    id = std::to_string(f.GetFID());
  } else {
    id = std::to_string(ordinal);
  }
  if (in_.layers.size() > 1) id = in_.layers[chunk.layer].name + ":" + id;
  return id;
}

// Whether the output can hold a geometry of this type (else its name).
bool Stream::Holdable(const OGRGeometry* g, std::string& typeName) const {
  // A CSV row needs one non-empty point; a feature without geometry is named "SENZA GEOMETRIA" in
  // the refusal.
  if (out_.format == GisFormat::Csv) {
    if (g != nullptr && wkbFlatten(g->getGeometryType()) == wkbPoint && !g->IsEmpty()) return true;
    typeName = g == nullptr ? "SENZA GEOMETRIA" : g->getGeometryName();
    return false;
  }
  // Outside CSV output, a feature without geometry is written as it is.
  if (g == nullptr) return true;
  if (out_.format == GisFormat::Shapefile) {
    // Only the point, line and polygon families pass; collections, curves and surfaces of other
    // kinds are refused.
    switch (wkbFlatten(g->getGeometryType())) {
      case wkbPoint:
      case wkbMultiPoint:
      case wkbLineString:
      case wkbMultiLineString:
      case wkbPolygon:
      case wkbMultiPolygon:
        return true;
      default:
        typeName = g->getGeometryName();
        return false;
    }
  }
  if (out_.format == GisFormat::Dxf) {
    // GDAL's DXF writer: points, lines and polygons (as polylines or
    // hatches), their multi-lines and multi-polygons, and collections of them.
    switch (wkbFlatten(g->getGeometryType())) {
      case wkbPoint:
      case wkbLineString:
      case wkbMultiLineString:
      case wkbPolygon:
      case wkbMultiPolygon:
        return true;
      // A collection passes only if every part does, checked recursively; typeName then names the
      // first part refused.
      case wkbGeometryCollection:
        for (const OGRGeometry* part : *g->toGeometryCollection())
          if (!Holdable(part, typeName)) return false;
        return true;
      // A MultiPoint reaches this case as well and is refused.
      default:
        typeName = g->getGeometryName();
        return false;
    }
  }
  // GeoPackage, GeoJSON and FlatGeobuf accept any geometry.
  return true;
}

void Stream::Refuse(Chunk& chunk, const std::string& id, const std::string& typeName) const {
  // Only the first refused feature of a chunk is named; Finish turns the message into the run's
  // failure.
  if (!chunk.refusal.empty()) return;
  chunk.refusal = {"IL FORMATO " + std::string(GisFormatName(out_.format)) + " NON PUO' CONTENERE",
                   "LA GEOMETRIA " + typeName + " DELL'ELEMENTO " + id, "NESSUN FILE E' STATO SCRITTO"};
}

// A coordinate as a CSV output writes it: angles in the run's notation,
// at least the batch's decimals (more when the value it replaces had more).
std::string Stream::CoordinateText(double value, bool angle, bool latitude, std::string_view original) const {
  // Starts from the batch's decimals and the output mark. If the replaced text had more decimals,
  // it keeps them, and it adopts that text's own decimal mark. For example, "41.12345678901" keeps
  // 11 decimals instead of 8.
  int decimals = angle ? kAngleDecimals : kMetreDecimals;
  char mark = out_.decimalMark;
  if (!original.empty()) {
    double v = 0;
    int d = 0;
    char m = '\0';
    if (ParseCsvNumber(original, out_.separator, v, d, m)) {
      decimals = std::max(decimals, d);
      if (m != '\0') mark = m;
    }
  }
  // Packed notation: for longitudes in ROMA40 the Rome offset is removed first, then the decimal
  // degrees are packed.
  if (angle && r_.anglesPacked) {
    if (!latitude && r_.outputRomeLongitudes) value -= rome_;
    value = DecimalToSexagesimal(value);
  }
  return CsvNumberText(value, decimals, mark);
}

// A feature of a GDAL layer as a CSV line: its fields, then its point.
std::string Stream::GdalFeatureLine(const OGRFeature& f) const {
  std::string line;
  const std::string sep(1, out_.separator);
  for (int i = 0; i < f.GetFieldCount(); ++i) {
    // A null or unset field leaves an empty cell; each value is converted to CP1252 and quoted as
    // the separator needs.
    if (f.IsFieldSetAndNotNull(i)) line += CsvQuoted(Utf8ToCp1252(f.GetFieldAsString(i)), out_.separator);
    line += sep;
  }
  // Safe only because Holdable has already required a non-empty point for CSV output.
  const OGRPoint* p = f.GetGeometryRef()->toPoint();
  // North or latitude first, then East or longitude, the column order the CSV output uses.
  line += CoordinateText(p->getY(), r_.outputGeographic, true, {}) + sep +
          CoordinateText(p->getX(), r_.outputGeographic, false, {});
  if (out_.heightColumn) {
    line += sep;
    // The height cell stays empty for a 2D point.
    if (p->Is3D()) line += CsvNumberText(p->getZ(), kMetreDecimals, out_.decimalMark);
  }
  return line;
}

void Stream::ProcessFeatures(Chunk& chunk) const {
  // Shared with the transform and cleared for each feature, so only the tallies of kept features
  // are added.
  std::vector<int> tallies;
  VertexTransform transform(mapper_, tallies);
  // A null layer marks CSV output: features become text lines instead of OGR features.
  const OutputLayer* layer = out_.format == GisFormat::Csv ? nullptr : &out_.layers[chunk.layer];
  for (std::size_t i = 0; i < chunk.in.size(); ++i) {
    OGRFeature& f = *chunk.in[i];
    const long ordinal = chunk.firstOrdinal + static_cast<long>(i);
    OGRGeometry* g = f.GetGeometryRef();
    long vertices = 0;
    tallies.clear();
    if (g != nullptr) {
      transform.Begin(g->Is3D());
      // If any vertex fails, the feature is dropped with its id and the loop moves on; nothing of
      // it is counted.
      if (g->transform(&transform) != OGRERR_NONE || transform.failed()) {
        chunk.dropped.push_back({0, FeatureId(chunk, f, ordinal)});
        continue;
      }
      vertices = transform.vertices();
    }
    std::string typeName;
    // The geometry is checked after mapping, so a feature that is dropped is never refused. A
    // refusal ends the chunk's work, and Finish then fails the run.
    if (!Holdable(g, typeName)) {
      Refuse(chunk, FeatureId(chunk, f, ordinal), typeName);
      return;
    }
    chunk.vertices += vertices;
    for (int t : tallies) ++chunk.tallies[static_cast<std::size_t>(t)];
    ++chunk.written;
    if (layer == nullptr) {
      if (!chunk.text.empty()) chunk.text += "\r\n";
      chunk.text += GdalFeatureLine(f);
      continue;
    }
    // The output feature uses the output layer's definition. fieldMap maps input fields to output
    // ones, and TRUE asks GDAL to forgive fields that do not fit.
    OGRFeatureUniquePtr made(OGRFeature::CreateFeature(layer->layer->GetLayerDefn()));
    made->SetFieldsFrom(&f, layer->fieldMap.data(), TRUE);
    // The mapped geometry is moved, not copied, from the input feature.
    made->SetGeometryDirectly(f.StealGeometry());
    made->SetStyleString(f.GetStyleString());
    // The FID is copied under the same condition FeatureId uses to name the feature by it.
    if (in_.keepsIds && (in_.format == GisFormat::GeoPackage || TopLevelId(f.GetNativeData())))
      made->SetFID(f.GetFID());
    chunk.outIds.push_back(FeatureId(chunk, f, ordinal));
    chunk.out.push_back(std::move(made));
  }
}

void Stream::ProcessCsv(Chunk& chunk) const {
  const CsvLayout& csv = in_.csv;
  // Heights are mapped only when a height column exists and the mapper changes heights; otherwise
  // the height is carried over unmapped.
  const bool heights = csv.height >= 0 && mapper_.MapsHeights();
  const bool geographicIn = r_.inputGeographic;
  const OutputLayer* layer = out_.format == GisFormat::Csv ? nullptr : &out_.layers.front();
  // Indexed like columns below: north or latitude, east or longitude, height.
  const char* missing[3] = {geographicIn ? "ERRORE NELLA LETTURA NELLA LATITUDINE" : "ERRORE NELLA LETTURA NELLA COORD. NORD",
                            geographicIn ? "ERRORE NELLA LETTURA NELLA LONGITUDINE" : "ERRORE NELLA LETTURA NELLA COOR. EST",
                            "ERRORE NELLA LETTURA NELLA QUOTA"};
  std::vector<CsvField> fields;
  char* begin = chunk.bytes.data();
  char* end = begin + (chunk.bytes.size() - kLineSlack);
  long number = 0;
  // number counts every line of the block, including the header and empty lines. Finish can
  // therefore add the lines of earlier blocks to give the line in the file.
  chunk.lines = ForEachLine(begin, end, [&](char* lineBegin, char* lineEnd) {
    ++number;
    if (chunk.header && number == 1) return;
    const std::string_view line(lineBegin, static_cast<std::size_t>(lineEnd - lineBegin));
    if (line.find_first_not_of(" \t") == std::string_view::npos) return;  // an empty line
    // A line that cannot be split is reported as a fault and skipped.
    if (!SplitCsvLine(line, csv.separator, fields)) {
      chunk.faults.push_back({number, "ERRORE NELLA LETTURA DELLE COORDINATE"});
      return;
    }
    double v[3] = {0, 0, 0};
    // A height column of -1 leaves v[2], and so z, at 0.
    const int columns[3] = {csv.first, csv.second, heights ? csv.height : -1};
    for (int k = 0; k < 3; ++k) {
      if (columns[k] < 0) continue;
      int decimals = 0;
      char mark = '\0';
      if (columns[k] >= static_cast<int>(fields.size()) ||
          !ParseCsvNumber(fields[static_cast<std::size_t>(columns[k])].text, csv.separator, v[k], decimals, mark)) {
        chunk.faults.push_back({number, missing[k]});
        return;
      }
    }
    double x = 0, y = 0, z = v[2];
    if (geographicIn) {
      // Packed angles are unpacked to decimal degrees, and ROMA40 longitudes are moved to
      // Greenwich by adding the Rome meridian.
      y = r_.anglesPacked ? SexagesimalToDecimal(v[0]) : v[0];
      x = r_.anglesPacked ? SexagesimalToDecimal(v[1]) : v[1];
      if (r_.anglesPacked && r_.inputRomeLongitudes) x += rome_;
    } else {
      y = v[0];
      x = v[1];
    }
    int tally = -1;
    const std::string id = csv.id >= 0 && csv.id < static_cast<int>(fields.size())
                               ? fields[static_cast<std::size_t>(csv.id)].text
                               : std::string();
    if (!mapper_.Map(x, y, z, heights, tally)) {
      // The line number is kept only when the row has no identifier; Finish then adds lines_ to
      // it.
      chunk.dropped.push_back({id.empty() ? number : 0, Utf8Shown(id)});
      return;
    }
    ++chunk.vertices;
    if (tally >= 0) ++chunk.tallies[static_cast<std::size_t>(tally)];
    ++chunk.written;
    if (layer == nullptr) {
      // The line as it was, the coordinates replaced.
      if (!chunk.text.empty()) chunk.text += "\r\n";
      // The replaced text sets decimals and mark only when input and output hold the same kind of
      // coordinate; a metre value's decimals say nothing about an angle's.
      const bool sameKind = r_.inputGeographic == r_.outputGeographic;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) chunk.text += csv.separator;
        const int c = static_cast<int>(i);
        const std::string_view original = sameKind ? std::string_view(fields[i].text) : std::string_view();
        if (c == csv.first) {
          chunk.text += CoordinateText(y, r_.outputGeographic, true, original);
        } else if (c == csv.second) {
          chunk.text += CoordinateText(x, r_.outputGeographic, false, original);
        } else if (c == csv.height && heights) {
          // The height always keeps its own original's decimals and mark.
          chunk.text += CoordinateText(z, false, false, fields[i].text);
        } else {
          // Every other cell is copied exactly as read, quotes included.
          chunk.text += fields[i].raw;
        }
      }
      return;
    }
    OGRFeatureUniquePtr made(OGRFeature::CreateFeature(layer->layer->GetLayerDefn()));
    // Columns beyond the map, or mapped to -1, are not written.
    for (std::size_t i = 0; i < fields.size() && i < layer->fieldMap.size(); ++i)
      if (layer->fieldMap[i] >= 0) made->SetField(layer->fieldMap[i], Utf8Shown(fields[i].text).c_str());
    // With heights not mapped, z is the parsed height cell, or 0 when the cell is missing or
    // unreadable.
    if (csv.height >= 0) {
      if (!heights) {
        double h = 0;
        int d = 0;
        char m = '\0';
        if (static_cast<std::size_t>(csv.height) < fields.size() &&
            ParseCsvNumber(fields[static_cast<std::size_t>(csv.height)].text, csv.separator, h, d, m))
          z = h;
      }
      made->SetGeometryDirectly(new OGRPoint(x, y, z));
    } else {
      made->SetGeometryDirectly(new OGRPoint(x, y));
    }
    // The row's identifier names the feature, or its line in the block when it has none.
    chunk.outIds.push_back(id.empty() ? std::to_string(number) : Utf8Shown(id));
    chunk.out.push_back(std::move(made));
  });
}

// Every output field is reset before the failure check, so a chunk skipped after a failure reaches
// Finish empty and writes nothing.
void Stream::Process(Chunk& chunk) const {
  const QuietGdalErrors quiet;
  chunk.out.clear();
  chunk.outIds.clear();
  chunk.text.clear();
  chunk.written = 0;
  chunk.vertices = 0;
  chunk.tallies.assign(mapper_.TallyCount(), 0);
  chunk.dropped.clear();
  chunk.faults.clear();
  chunk.refusal.clear();
  chunk.lines = 0;
  if (failed_.load(std::memory_order_relaxed)) return;
  if (in_.format == GisFormat::Csv) {
    ProcessCsv(chunk);
  } else {
    ProcessFeatures(chunk);
  }
  // The input features are released once their output is built.
  chunk.in.clear();
}

void Stream::Fail(std::vector<std::string> lines) {
  // The first failure's message is the one shown; later ones only keep the flag set.
  if (failure_.empty()) failure_ = std::move(lines);
  failed_.store(true, std::memory_order_relaxed);
}

// Runs in chunk order. It shows the faults and records the drops even for a refused chunk, then
// writes, and adds counts only once every feature of the chunk is written.
void Stream::Finish(Chunk& chunk) {
  if (failed_.load(std::memory_order_relaxed)) return;
  const QuietGdalErrors quiet;
  GisRunResult& result = *result_;
  // CSV faulty lines, in file order, with the lines of the blocks before.
  for (const Chunk::Fault& f : chunk.faults) sink_.Show(FaultyLineMessage(f.first, lines_ + f.line));
  for (const Chunk::Dropped& d : chunk.dropped) {
    ++result.dropped;
    // Only the first kDroppedIdsListed ids are kept, but every drop is counted.
    if (result.droppedIds.size() < kDroppedIdsListed)
      result.droppedIds.push_back(d.id.empty() ? std::to_string(lines_ + d.line) : d.id);
  }
  lines_ += chunk.lines;
  if (!chunk.refusal.empty()) {
    Fail(chunk.refusal);
    return;
  }
  if (out_.format == GisFormat::Csv) {
    if (!chunk.text.empty()) out_.text->WriteLine(chunk.text);
  } else {
    OGRLayer* layer = out_.layers[chunk.layer].layer;
    for (std::size_t i = 0; i < chunk.out.size(); ++i) {
      if (layer->CreateFeature(chunk.out[i].get()) != OGRERR_NONE) {
        Fail({"IMPOSSIBILE SCRIVERE L'ELEMENTO " + chunk.outIds[i], "NEL FILE", r_.resultsPath, LastGdalError()});
        return;
      }
      // With transactions, every kTransactionFeatures features the transaction is committed and a
      // new one started; RunGisDataset commits the last.
      if (out_.transactions && ++out_.inTransaction == kTransactionFeatures) {
        out_.inTransaction = 0;
        if (out_.dataset->CommitTransaction() != OGRERR_NONE || out_.dataset->StartTransaction() != OGRERR_NONE) {
          Fail(FileErrorMessage(FileAction::Write, r_.resultsPath, LastGdalError()).lines);
          return;
        }
      }
    }
  }
  result.vertices += chunk.vertices;
  for (std::size_t i = 0; i < chunk.tallies.size(); ++i) result.tallies[i] += chunk.tallies[i];
  if (r_.progress) {
    // Called once per feature with the running count: if 2048 features are already written and the
    // chunk wrote 3, it is called with 2049, 2050 and 2051.
    for (long i = 0; i < chunk.written; ++i) r_.progress(result.features + 1 + i, total_);
  }
  result.features += chunk.written;
}

bool Stream::Run(GisRunResult& result) {
  result_ = &result;
  // Sized before any chunk is finished, because Finish adds into it by index.
  result.tallies.assign(mapper_.TallyCount(), 0);
  for (const InputLayer& l : in_.layers) {
    if (l.count < 0) {
      total_ = 0;
      break;
    }
    total_ += l.count;
  }
  // Workers run Process and the finishing side runs Finish, both on this Stream.
  OrderedWorkers<Chunk> work(
      r_.threads, static_cast<bool>(r_.progress), [this](Chunk& c) { Process(c); }, [this](Chunk& c) { Finish(c); });
  if (in_.format == GisFormat::Csv) {
    // The first CSV block was read when the input was opened, and it begins with the header line.
    Chunk* chunk = &work.Next();
    chunk->layer = 0;
    chunk->header = true;
    chunk->bytes.swap(in_.firstBlock);
    work.Submit(chunk->bytes.size() >= kCsvBlockBytes / 4);
    while (!failed_.load(std::memory_order_relaxed)) {
      chunk = &work.Next();
      // At the end of input, the chunk just taken from Next is left unsubmitted.
      if (!in_.lines->Next(chunk->bytes, kCsvBlockBytes)) break;
      chunk->layer = 0;
      chunk->header = false;
      work.Submit(chunk->bytes.size() >= kCsvBlockBytes / 4);
    }
    work.Drain();
    // A read failure is reported only if no earlier failure has been recorded.
    if (in_.lines->failed() && failure_.empty()) failure_ = in_.lines->failure().lines;
  } else {
    const QuietGdalErrors quiet;
    for (std::size_t l = 0; l < in_.layers.size() && !failed_.load(std::memory_order_relaxed); ++l) {
      OGRLayer* layer = in_.layers[l].layer;
      layer->ResetReading();
      // Ordinals restart at 1 in each layer, matching the numbering FeatureId and the dropped ids
      // use.
      long ordinal = 1;
      bool more = true;
      while (more && !failed_.load(std::memory_order_relaxed)) {
        Chunk& chunk = work.Next();
        chunk.layer = l;
        chunk.firstOrdinal = ordinal;
        chunk.in.clear();
        while (chunk.in.size() < kChunkFeatures) {
          OGRFeatureUniquePtr f(layer->GetNextFeature());
          if (!f) {
            more = false;
            break;
          }
          chunk.in.push_back(std::move(f));
        }
        ordinal += static_cast<long>(chunk.in.size());
        // An empty chunk at the end of a layer is not submitted.
        if (chunk.in.empty()) break;
        work.Submit(chunk.in.size() == kChunkFeatures);
      }
    }
    work.Drain();
  }
  if (!failure_.empty()) {
    sink_.Warning(failure_);
    return false;
  }
  return true;
}

// The run's checks of the paths: no file of the output is a file it reads.
bool OutputReadsNothing(const GisRunRequest& r, GisFormat inFormat, GisFormat outFormat, MessageSink& sink) {
  std::vector<std::string> outputs{r.resultsPath};
  for (std::string& s : DatasetSideFiles(r.resultsPath, outFormat)) outputs.push_back(std::move(s));
  std::vector<std::string> data{r.dataPath};
  for (std::string& s : DatasetSideFiles(r.dataPath, inFormat)) data.push_back(std::move(s));
  for (const std::string& o : outputs) {
    for (const std::string& d : data) {
      if (SameFile(o, d)) {
        sink.Warning(r.sameAsDataLines);
        return false;
      }
    }
    for (const GisRunRequest::OtherInput& other : r.otherInputs) {
      if (!other.path.empty() && SameFile(o, other.path)) {
        sink.Warning(other.lines);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Makes every check that can refuse the run before the output is opened, so a refusal leaves no
// file.
GisRunResult RunGisDataset(const GisRunRequest& r, const VertexMapper& mapper, MessageSink& sink) {
  GisRunResult result;
  RegisterGdal();
  const QuietGdalErrors quiet;

  const std::optional<GisFormat> outFormat = GisFormatForPath(r.resultsPath);
  if (!outFormat) {
    sink.Warning({"IL FILE DI OUTPUT", r.resultsPath, "NON HA L'ESTENSIONE DI UN FORMATO GIS O CAD:",
                  GisExtensionsText()});
    return result;
  }
  const std::optional<GisFormat> dataFormat = GisFormatForPath(r.dataPath);
  // Data of an unknown extension is checked as GeoJSON, which by GisFormat's rules has no side
  // files, so only its own path is compared.
  if (!OutputReadsNothing(r, dataFormat.value_or(GisFormat::GeoJson), *outFormat, sink)) return result;
  if (*outFormat == GisFormat::GeoJson && r.outputSystem && r.outputSystem->epsg == 0) {
    sink.Warning({"IL FORMATO GEOJSON DICHIARA SOLO CODICI EPSG:",
                  "IL SISTEMA " + SystemDescription(*r.outputSystem) + " NON NE HA UNO",
                  "SCEGLIERE UN ALTRO FORMATO PER IL FILE DI OUTPUT"});
    return result;
  }

  Input in;
  // Any extension other than .csv is opened through GDAL.
  if (dataFormat == GisFormat::Csv) {
    if (!dataset::OpenCsv(r, in, sink)) return result;
  } else if (!dataset::OpenGdal(r, in, sink)) {
    return result;
  }
  result.inputFormat = in.format;
  result.outputFormat = *outFormat;
  // Several layers can only go to a format that holds several, which means GeoPackage.
  if (in.layers.size() > 1 && !HoldsSeveralLayers(*outFormat)) {
    sink.Warning({"IL FILE DI INPUT CONTIENE " + std::to_string(in.layers.size()) + " STRATI:",
                  "IL FORMATO " + std::string(GisFormatName(*outFormat)) + " NE CONTIENE UNO SOLO",
                  "(SCEGLIERE UNO STRATO O IL FORMATO GEOPACKAGE)"});
    return result;
  }
  // DXF and CSV declare no CRS, so the check runs only for the other formats, once per layer.
  if (r.checkCrs && DeclaresCrs(in.format)) {
    for (const InputLayer& l : in.layers)
      if (!r.checkCrs(l.crs, sink)) return result;
  }

  Output out;
  out.format = *outFormat;
  if (!dataset::OpenOutput(r, in, out, sink)) return result;
  // A run that fails past here has written nothing: no counts either.
  const auto failed = [&] {
    GisRunResult none;
    none.inputFormat = in.format;
    none.outputFormat = *outFormat;
    return none;
  };
  Stream stream(r, in, out, mapper, sink);
  if (!stream.Run(result)) return failed();
  // Input with no feature written and none dropped is reported and leaves nothing written.
  if (result.features == 0 && result.dropped == 0) {
    sink.Information({"IL FILE DATI NON CONTIENE", "NESSUN ELEMENTO VALIDO"});
    return failed();
  }

  if (out.format == GisFormat::Csv) {
    if (!out.text->Commit()) {
      sink.Show(FileErrorMessage(FileAction::Write, r.resultsPath, out.text->error()));
      return failed();
    }
  } else {
    if (out.transactions && out.dataset->CommitTransaction() != OGRERR_NONE) {
      sink.Show(FileErrorMessage(FileAction::Write, r.resultsPath, LastGdalError()));
      return failed();
    }
    // Closing writes what the driver still holds (indexes, headers).
    CPLErrorReset();
    out.dataset.reset();
    const std::string closing = LastGdalError();
    if (CPLGetLastErrorType() >= CE_Failure || !out.files->Commit()) {
      // The file set's own error is preferred; otherwise GDAL's message from closing is shown.
      sink.Show(FileErrorMessage(FileAction::Write, r.resultsPath,
                                 out.files->error() != 0 ? ErrorText(out.files->error()) : closing));
      return failed();
    }
  }
  result.completed = true;
  return result;
}

// Lists the dropped ids ten to a line: 23 ids give lines of 10, 10 and 3. If 60 were dropped with
// 50 listed, it adds "... E ALTRI 10".
Message DroppedFeaturesMessage(const GisRunResult& result) {
  Message m{MessageIcon::Warning, {}, {"ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:"}};
  std::string line;
  for (std::size_t i = 0; i < result.droppedIds.size(); ++i) {
    line += (line.empty() ? "" : ", ") + result.droppedIds[i];
    if ((i + 1) % 10 == 0) {
      m.lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) m.lines.push_back(line);
  const long more = result.dropped - static_cast<long>(result.droppedIds.size());
  if (more > 0) m.lines.push_back("... E ALTRI " + std::to_string(more));
  return m;
}

}  // namespace prisk
