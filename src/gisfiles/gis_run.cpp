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
#include "shell/ordered_workers.hpp"
#include "shell/paths.hpp"
#include "shell/platform_files.hpp"

namespace prisk {
namespace {

// Features per chunk handed to a worker, and CSV bytes per block: enough work
// to make the hand-over negligible.
constexpr std::size_t kChunkFeatures = 1024;
constexpr std::size_t kCsvBlockBytes = std::size_t{64} << 10;
// A GeoPackage is written in transactions of this many features, as ogr2ogr does.
constexpr long kTransactionFeatures = 100000;
// The decimals the batch writes: angles (packed or decimal degrees) and metres.
constexpr int kAngleDecimals = 8;
constexpr int kMetreDecimals = 3;

const char* const kDrivers[] = {"GPKG", "ESRI Shapefile", "GeoJSON", "FlatGeobuf", "DXF", nullptr};

// GDAL's driver of a format (none for CSV, which the program reads itself).
const char* GisDriverName(GisFormat format) {
  switch (format) {
    case GisFormat::GeoPackage: return "GPKG";
    case GisFormat::Shapefile: return "ESRI Shapefile";
    case GisFormat::GeoJson: return "GeoJSON";
    case GisFormat::FlatGeobuf: return "FlatGeobuf";
    case GisFormat::Dxf: return "DXF";
    case GisFormat::Csv: return "";
  }
  return "";
}

std::string Utf8Shown(std::string_view bytes);

// ---------------------------------------------------------------------------
// Vertices through the mapper, as GDAL's geometries hand them over.

class VertexTransform final : public OGRCoordinateTransformation {
 public:
  VertexTransform(const VertexMapper& mapper, std::vector<int>& tallies) : mapper_(mapper), tallies_(tallies) {}

  // Before each geometry: whether its vertices have heights.
  void Begin(bool hasZ) {
    hasZ_ = hasZ;
    failed_ = false;
    vertices_ = 0;
    tallies_.clear();
  }
  bool failed() const { return failed_; }
  long vertices() const { return vertices_; }

  OGRSpatialReference* GetSourceCS() override { return nullptr; }
  OGRSpatialReference* GetTargetCS() override { return nullptr; }
  int Transform(int count, double* x, double* y, double* z, double* /*t*/, int* success) override {
    bool any = false;
    for (int i = 0; i < count; ++i) {
      double height = z != nullptr ? z[i] : 0.0;
      int tally = -1;
      const bool ok = mapper_.Map(x[i], y[i], height, hasZ_ && z != nullptr, tally);
      if (z != nullptr && hasZ_) z[i] = height;
      if (success != nullptr) success[i] = ok ? TRUE : FALSE;
      if (ok && tally >= 0) tallies_.push_back(tally);
      any = any || ok;
      failed_ = failed_ || !ok;
    }
    vertices_ += count;
    return any ? TRUE : FALSE;
  }
  OGRCoordinateTransformation* Clone() const override { return new VertexTransform(*this); }
  OGRCoordinateTransformation* GetInverse() const override { return nullptr; }

 private:
  const VertexMapper& mapper_;
  std::vector<int>& tallies_;
  bool hasZ_ = false;
  bool failed_ = false;
  long vertices_ = 0;
};

// Whether a feature's GeoJSON text (GDAL's native data) has an "id" member
// at its top level: the file gave the feature its id.
bool TopLevelId(const char* json) {
  if (json == nullptr) return false;
  int depth = 0;
  bool key = false;  // the string just read sits at the top level
  for (const char* p = json; *p != '\0'; ++p) {
    switch (*p) {
      case '{':
      case '[':
        ++depth;
        break;
      case '}':
      case ']':
        --depth;
        break;
      case '"': {
        const char* start = ++p;
        while (*p != '\0' && *p != '"') p += (*p == '\\' && p[1] != '\0') ? 2 : 1;
        if (*p == '\0') return false;
        key = depth == 1 && p - start == 2 && std::strncmp(start, "id", 2) == 0;
        continue;
      }
      case ':':
        if (key) return true;
        break;
      default:
        break;
    }
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') key = false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The input

struct InputLayer {
  std::string name;
  OGRLayer* layer = nullptr;  // GDAL; null for a CSV
  OGRwkbGeometryType geometryType = wkbPoint;
  DeclaredCrs crs;
  long count = -1;  // features, -1 when not known
};

struct Input {
  GisFormat format = GisFormat::GeoPackage;
  GDALDatasetUniquePtr dataset;
  std::vector<InputLayer> layers;
  bool keepsIds = false;  // its feature ids are stored in the file (GeoPackage, GeoJSON "id")
  // CSV
  CsvLayout csv;
  char decimalMark = '.';  // the file's, for a value written without one
  std::unique_ptr<LineBlockReader> lines;
  std::vector<char> firstBlock;  // read already, the header line first
};

Message NotReadable(const std::string& path, std::string reason) {
  return Message{MessageIcon::Warning, {}, {"IL FILE", path, "NON E' UN FILE GIS O CAD LEGGIBILE", std::move(reason)}};
}

// The header line of a first block (byte order mark removed).
std::string_view FirstLine(std::vector<char>& block) {
  char* begin = block.data();
  char* end = begin + (block.size() - kLineSlack);
  begin = SkipByteOrderMark(begin, end);
  const char* lineEnd = FindLineEnd(begin, end);
  return {begin, static_cast<std::size_t>(lineEnd - begin)};
}

// The decimal mark of a CSV: the first coordinate of the first block's rows
// that has one; a point when none has.
char CsvDecimalMark(std::vector<char>& block, const CsvLayout& layout) {
  char* begin = block.data();
  char* end = begin + (block.size() - kLineSlack);
  long number = 0;
  char mark = '\0';
  std::vector<CsvField> fields;
  ForEachLine(begin, end, [&](char* line, char* lineEnd) {
    if (++number == 1 || mark != '\0') return;
    if (!SplitCsvLine(std::string_view(line, static_cast<std::size_t>(lineEnd - line)), layout.separator, fields))
      return;
    for (int column : {layout.first, layout.second}) {
      if (column >= static_cast<int>(fields.size())) continue;
      double v = 0;
      int decimals = 0;
      char m = '\0';
      if (ParseCsvNumber(fields[static_cast<std::size_t>(column)].text, layout.separator, v, decimals, m) &&
          m != '\0') {
        mark = m;
        return;
      }
    }
  });
  return mark != '\0' ? mark : '.';
}

bool OpenCsv(const GisRunRequest& r, Input& in, MessageSink& sink) {
  in.format = GisFormat::Csv;
  in.lines = std::make_unique<LineBlockReader>(r.dataPath);
  if (!in.lines->ok()) {
    sink.Show(in.lines->failure());
    return false;
  }
  in.lines->Next(in.firstBlock, kCsvBlockBytes);
  if (in.lines->failed()) {
    sink.Show(in.lines->failure());
    return false;
  }
  std::optional<CsvLayout> layout;
  if (!in.firstBlock.empty()) layout = CsvLayoutFromHeader(FirstLine(in.firstBlock), r.inputGeographic, r.columns);
  if (!layout) {
    if (r.columns.given()) {
      sink.Warning({"IL FILE", r.dataPath, "NON HA NELLA RIGA DI INTESTAZIONE LE COLONNE",
                    r.columns.first + ", " + r.columns.second +
                        (r.columns.id.empty() ? "" : ", " + r.columns.id) +
                        (r.columns.height.empty() ? "" : ", " + r.columns.height)});
    } else {
      sink.Warning({"IL FILE", r.dataPath, "NON HA NELLA RIGA DI INTESTAZIONE I NOMI",
                    r.inputGeographic ? "DELLE COLONNE DI LATITUDINE E LONGITUDINE"
                                      : "DELLE COLONNE DELLE COORDINATE NORD ED EST"});
    }
    return false;
  }
  in.csv = *layout;
  in.decimalMark = CsvDecimalMark(in.firstBlock, in.csv);
  InputLayer layer;
  layer.name = FileBaseName(r.dataPath);
  layer.geometryType = in.csv.height >= 0 ? wkbPoint25D : wkbPoint;
  in.layers.push_back(std::move(layer));
  return true;
}

// WGS 84 longitude-latitude, as OGC:CRS84 or EPSG:4326.
bool IsGeoJsonDefault(const OGRSpatialReference& srs) {
  const char* authority = srs.GetAuthorityName(nullptr);
  const char* code = srs.GetAuthorityCode(nullptr);
  if (authority == nullptr || code == nullptr) return false;
  return (EQUAL(authority, "OGC") && EQUAL(code, "CRS84")) || (EQUAL(authority, "EPSG") && EQUAL(code, "4326"));
}

bool OpenGdal(const GisRunRequest& r, Input& in, MessageSink& sink) {
  const char* const geoJsonOptions[] = {"NATIVE_DATA=YES", nullptr};
  in.dataset.reset(GDALDataset::Open(r.dataPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, kDrivers,
                                     geoJsonOptions, nullptr));
  if (!in.dataset) {
    const FileState state = StateOf(r.dataPath);
    if (!state.exists || !state.regular) {
      sink.Show(FileErrorMessage(FileAction::Open, r.dataPath, LastGdalError()));
    } else {
      sink.Show(NotReadable(r.dataPath, LastGdalError()));
    }
    return false;
  }
  const std::string driver = in.dataset->GetDriver()->GetDescription();
  for (GisFormat f : {GisFormat::GeoPackage, GisFormat::Shapefile, GisFormat::GeoJson, GisFormat::FlatGeobuf,
                      GisFormat::Dxf})
    if (driver == GisDriverName(f)) in.format = f;
  in.keepsIds = in.format == GisFormat::GeoPackage || in.format == GisFormat::GeoJson;
  for (OGRLayer* layer : in.dataset->GetLayers()) {
    if (!r.layer.empty() && r.layer != layer->GetName()) continue;
    InputLayer l;
    l.name = layer->GetName();
    l.layer = layer;
    l.geometryType = layer->GetGeomType();
    const OGRSpatialReference* srs = layer->GetSpatialRef();
    // GeoJSON's own CRS, WGS 84, is what GDAL gives a file that names none
    // (RFC 7946); many files of plane coordinates name none either.
    if (in.format == GisFormat::GeoJson && srs != nullptr && IsGeoJsonDefault(*srs)) srs = nullptr;
    l.crs = IdentifyCrs(srs);
    const GIntBig count = layer->GetFeatureCount(FALSE);
    l.count = count >= 0 ? static_cast<long>(count) : -1;
    in.layers.push_back(std::move(l));
  }
  if (in.layers.empty()) {
    if (!r.layer.empty()) {
      sink.Warning({"IL FILE", r.dataPath, "NON CONTIENE LO STRATO " + r.layer});
    } else {
      sink.Warning({"IL FILE", r.dataPath, "NON CONTIENE STRATI"});
    }
    return false;
  }
  for (const InputLayer& l : in.layers) {
    if (l.layer->GetLayerDefn()->GetGeomFieldCount() == 0 || l.geometryType == wkbNone) {
      sink.Warning({"LO STRATO " + l.name + " DEL FILE", r.dataPath, "NON CONTIENE GEOMETRIE"});
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The output

struct OutputLayer {
  OGRLayer* layer = nullptr;
  std::vector<int> fieldMap;  // input field -> output field (-1: not written)
};

struct Output {
  GisFormat format = GisFormat::GeoPackage;
  std::unique_ptr<TemporaryFileSet> files;
  GDALDatasetUniquePtr dataset;
  std::vector<OutputLayer> layers;  // one per input layer
  bool transactions = false;
  long inTransaction = 0;
  // CSV
  std::unique_ptr<TextFileWriter> text;
  char separator = ',';
  char decimalMark = '.';
};

// A GDAL configuration option set for this thread while the guard lives.
class ThreadConfig {
 public:
  ThreadConfig(const char* key, const char* value) : key_(key) {
    if (const char* old = CPLGetThreadLocalConfigOption(key, nullptr)) previous_ = old;
    CPLSetThreadLocalConfigOption(key, value);
  }
  ~ThreadConfig() { CPLSetThreadLocalConfigOption(key_, previous_ ? previous_->c_str() : nullptr); }
  ThreadConfig(const ThreadConfig&) = delete;
  ThreadConfig& operator=(const ThreadConfig&) = delete;

 private:
  const char* key_;
  std::optional<std::string> previous_;
};

// The parts a dataset of the format is written as, its main file first (the
// path's own extension), and the files its driver makes and removes itself.
void DatasetParts(GisFormat format, const std::string& path, std::vector<std::string>& parts,
                  std::vector<std::string>& transient) {
  const std::size_t dot = path.rfind('.');
  std::string main = dot == std::string::npos ? std::string() : path.substr(dot);
  for (char& c : main) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  parts = {main};
  switch (format) {
    case GisFormat::Shapefile:
      for (const char* s : {".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx"}) parts.push_back(s);
      break;
    case GisFormat::GeoPackage:
      for (const char* s : {"-journal", "-wal", "-shm"}) parts.push_back(main + s);
      break;
    case GisFormat::Dxf:
      transient.push_back(main + ".tmp");
      break;
    default:
      break;
  }
}

// The output layer of one input layer, with the fields of its features.
bool CreateLayer(const GisRunRequest& r, const Input& in, const InputLayer& source, Output& out,
                 const OGRSpatialReference* srs, MessageSink& sink) {
  std::vector<const char*> options;
  std::string fidOption;
  if (out.format == GisFormat::FlatGeobuf) options.push_back("SPATIAL_INDEX=NO");  // keeps the order
  if (out.format == GisFormat::GeoPackage && source.layer != nullptr && *source.layer->GetFIDColumn() != '\0') {
    fidOption = std::string("FID=") + source.layer->GetFIDColumn();
    options.push_back(fidOption.c_str());
  }
  options.push_back(nullptr);
  OGRLayer* layer = out.dataset->CreateLayer(source.name.c_str(), const_cast<OGRSpatialReference*>(srs),
                                             source.geometryType, const_cast<char**>(options.data()));
  if (layer == nullptr) {
    sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, LastGdalError()));
    return false;
  }
  OutputLayer made;
  made.layer = layer;
  const auto addField = [&](const OGRFieldDefn& field) -> bool {
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    const int before = defn->GetFieldCount();
    OGRFieldDefn copy(&field);
    if (layer->CreateField(&copy, TRUE) == OGRERR_NONE && layer->GetLayerDefn()->GetFieldCount() == before + 1) {
      made.fieldMap.push_back(before);
      return true;
    }
    if (out.format == GisFormat::Dxf) {
      // The DXF writer keeps its own fields only ("Layer" and the like).
      made.fieldMap.push_back(layer->GetLayerDefn()->GetFieldIndex(field.GetNameRef()));
      return true;
    }
    sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, LastGdalError()));
    return false;
  };
  if (source.layer != nullptr) {
    OGRFeatureDefn* defn = source.layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
      if (!addField(*defn->GetFieldDefn(i))) return false;
  } else {
    // A CSV's columns other than the coordinates, as texts.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < in.csv.header.size(); ++i) {
      const int c = static_cast<int>(i);
      if (c == in.csv.first || c == in.csv.second || c == in.csv.height) {
        made.fieldMap.push_back(-1);
        continue;
      }
      std::string name = Utf8Shown(in.csv.header[i].text);
      if (name.empty()) name = "campo" + std::to_string(i + 1);
      while (std::find(names.begin(), names.end(), name) != names.end()) name += "_";
      names.push_back(name);
      OGRFieldDefn field(name.c_str(), OFTString);
      if (!addField(field)) return false;
    }
  }
  out.layers.push_back(std::move(made));
  return true;
}

// The header line of a CSV output.
std::string CsvHeader(const GisRunRequest& r, const Input& in, const Output& out) {
  const char* firstName = r.outputGeographic ? "lat" : "nord";
  const char* secondName = r.outputGeographic ? "lon" : "est";
  std::string line;
  const std::string sep(1, out.separator);
  if (in.format == GisFormat::Csv) {
    const bool sameKind = r.inputGeographic == r.outputGeographic;
    for (std::size_t i = 0; i < in.csv.header.size(); ++i) {
      if (i > 0) line += sep;
      const int c = static_cast<int>(i);
      if (!sameKind && c == in.csv.first) {
        line += firstName;
      } else if (!sameKind && c == in.csv.second) {
        line += secondName;
      } else {
        line += in.csv.header[i].raw;
      }
    }
    return line;
  }
  const InputLayer& source = in.layers.front();
  OGRFeatureDefn* defn = source.layer->GetLayerDefn();
  for (int i = 0; i < defn->GetFieldCount(); ++i)
    line += CsvQuoted(Utf8ToCp1252(defn->GetFieldDefn(i)->GetNameRef()), out.separator) + sep;
  line += std::string(firstName) + sep + secondName;
  if (OGR_GT_HasZ(source.geometryType)) line += sep + "quota";
  return line;
}

bool OpenOutput(const GisRunRequest& r, const Input& in, Output& out, MessageSink& sink) {
  if (out.format == GisFormat::Csv) {
    out.text = std::make_unique<TextFileWriter>(r.resultsPath);
    if (!out.text->ok()) {
      sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, out.text->error()));
      return false;
    }
    if (in.format == GisFormat::Csv) {
      out.separator = in.csv.separator;
      out.decimalMark = in.decimalMark;
    }
    out.text->WriteLine(CsvHeader(r, in, out));
    return true;
  }
  std::vector<std::string> parts, transient;
  DatasetParts(out.format, r.resultsPath, parts, transient);
  out.files = std::make_unique<TemporaryFileSet>(r.resultsPath, parts, transient);
  if (!out.files->ok()) {
    sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, ErrorText(out.files->error())));
    return false;
  }
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(GisDriverName(out.format));
  if (driver != nullptr) {
    // A GeoPackage is a new file under a temporary name, put on the disk and
    // renamed when complete, and thrown away on any failure: SQLite need not
    // keep a rollback journal on the disk nor wait for the disk at each
    // transaction. A page cache of a fixed size spares it most reads of the
    // pages it has written (a bounded memory, whatever the features).
    const ThreadConfig journal("OGR_SQLITE_JOURNAL", "MEMORY");
    const ThreadConfig synchronous("OGR_SQLITE_SYNCHRONOUS", "OFF");
    const ThreadConfig cache("OGR_SQLITE_CACHE", "32");  // MB
    out.dataset.reset(driver->Create(out.files->path().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  }
  if (!out.dataset) {
    sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, LastGdalError()));
    return false;
  }
  std::unique_ptr<OGRSpatialReference> srs;
  if (r.outputSystem && DeclaresCrs(out.format)) srs = OutputSrs(*r.outputSystem);
  for (const InputLayer& layer : in.layers)
    if (!CreateLayer(r, in, layer, out, srs.get(), sink)) return false;
  out.transactions = out.dataset->TestCapability(ODsCTransactions) != 0;
  if (out.transactions && out.dataset->StartTransaction() != OGRERR_NONE) out.transactions = false;
  return true;
}

// ---------------------------------------------------------------------------
// The chunks of the stream

struct Chunk {
  std::size_t layer = 0;
  // Input: features read from a GDAL layer, or a block of CSV lines.
  std::vector<OGRFeatureUniquePtr> in;
  long firstOrdinal = 0;  // number in its layer of in[0], from 1
  std::vector<char> bytes;
  bool header = false;  // the block opens with the header line (and maybe a byte order mark)
  long lines = 0;       // lines of the block
  // Output.
  std::vector<OGRFeatureUniquePtr> out;  // GDAL: the features to write
  std::vector<std::string> outIds;       // their ids, for a message that names one
  std::string text;                      // CSV: the lines, joined by CR LF
  long written = 0;                      // features written by this chunk
  long vertices = 0;
  std::vector<long> tallies;
  struct Dropped {
    long line;  // CSV row without an identifier: its line in the block; else 0
    std::string id;
  };
  std::vector<Dropped> dropped;
  struct Fault {
    long line;  // in the block, from 1
    std::string_view first;
  };
  std::vector<Fault> faults;
  std::vector<std::string> refusal;  // a feature the output cannot hold: the message
};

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
  const double rome_;
  std::atomic<bool> failed_{false};
  // Belong to the finishing thread.
  std::vector<std::string> failure_;
  GisRunResult* result_ = nullptr;
  long lines_ = 0;  // CSV lines of the blocks finished, the header included
  long total_ = 0;
};

std::string Utf8Shown(std::string_view bytes) {
  // Bytes that are UTF-8 already stay; any other are Windows-1252.
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const std::size_t follow = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (follow == 4 || i + follow >= bytes.size() + (follow == 0 ? 1 : 0)) return Cp1252ToUtf8(bytes);
    for (std::size_t k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return Cp1252ToUtf8(bytes);
    i += follow + 1;
  }
  return std::string(bytes);
}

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
  if (out_.format == GisFormat::Csv) {
    if (g != nullptr && wkbFlatten(g->getGeometryType()) == wkbPoint && !g->IsEmpty()) return true;
    typeName = g == nullptr ? "SENZA GEOMETRIA" : g->getGeometryName();
    return false;
  }
  if (g == nullptr) return true;
  if (out_.format == GisFormat::Shapefile) {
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
      case wkbGeometryCollection:
        for (const OGRGeometry* part : *g->toGeometryCollection())
          if (!Holdable(part, typeName)) return false;
        return true;
      default:
        typeName = g->getGeometryName();
        return false;
    }
  }
  return true;
}

void Stream::Refuse(Chunk& chunk, const std::string& id, const std::string& typeName) const {
  if (!chunk.refusal.empty()) return;
  chunk.refusal = {"IL FORMATO " + std::string(GisFormatName(out_.format)) + " NON PUO' CONTENERE",
                   "LA GEOMETRIA " + typeName + " DELL'ELEMENTO " + id, "NESSUN FILE E' STATO SCRITTO"};
}

// A coordinate as a CSV output writes it: angles in the run's notation,
// at least the batch's decimals (more when the value it replaces had more).
std::string Stream::CoordinateText(double value, bool angle, bool latitude, std::string_view original) const {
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
    if (f.IsFieldSetAndNotNull(i)) line += CsvQuoted(Utf8ToCp1252(f.GetFieldAsString(i)), out_.separator);
    line += sep;
  }
  const OGRPoint* p = f.GetGeometryRef()->toPoint();
  line += CoordinateText(p->getY(), r_.outputGeographic, true, {}) + sep +
          CoordinateText(p->getX(), r_.outputGeographic, false, {});
  if (OGR_GT_HasZ(in_.layers.front().geometryType)) line += sep + CsvNumberText(p->getZ(), kMetreDecimals, out_.decimalMark);
  return line;
}

void Stream::ProcessFeatures(Chunk& chunk) const {
  std::vector<int> tallies;
  VertexTransform transform(mapper_, tallies);
  const OutputLayer* layer = out_.format == GisFormat::Csv ? nullptr : &out_.layers[chunk.layer];
  for (std::size_t i = 0; i < chunk.in.size(); ++i) {
    OGRFeature& f = *chunk.in[i];
    const long ordinal = chunk.firstOrdinal + static_cast<long>(i);
    OGRGeometry* g = f.GetGeometryRef();
    long vertices = 0;
    tallies.clear();
    if (g != nullptr) {
      transform.Begin(g->Is3D());
      if (g->transform(&transform) != OGRERR_NONE || transform.failed()) {
        chunk.dropped.push_back({0, FeatureId(chunk, f, ordinal)});
        continue;
      }
      vertices = transform.vertices();
    }
    std::string typeName;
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
    OGRFeatureUniquePtr made(OGRFeature::CreateFeature(layer->layer->GetLayerDefn()));
    made->SetFieldsFrom(&f, layer->fieldMap.data(), TRUE);
    made->SetGeometryDirectly(f.StealGeometry());
    made->SetStyleString(f.GetStyleString());
    if (in_.keepsIds && (in_.format == GisFormat::GeoPackage || TopLevelId(f.GetNativeData())))
      made->SetFID(f.GetFID());
    chunk.outIds.push_back(FeatureId(chunk, f, ordinal));
    chunk.out.push_back(std::move(made));
  }
}

void Stream::ProcessCsv(Chunk& chunk) const {
  const CsvLayout& csv = in_.csv;
  const bool heights = csv.height >= 0 && mapper_.MapsHeights();
  const bool geographicIn = r_.inputGeographic;
  const OutputLayer* layer = out_.format == GisFormat::Csv ? nullptr : &out_.layers.front();
  const char* missing[3] = {geographicIn ? "ERRORE NELLA LETTURA NELLA LATITUDINE" : "ERRORE NELLA LETTURA NELLA COORD. NORD",
                            geographicIn ? "ERRORE NELLA LETTURA NELLA LONGITUDINE" : "ERRORE NELLA LETTURA NELLA COOR. EST",
                            "ERRORE NELLA LETTURA NELLA QUOTA"};
  std::vector<CsvField> fields;
  char* begin = chunk.bytes.data();
  char* end = begin + (chunk.bytes.size() - kLineSlack);
  long number = 0;
  chunk.lines = ForEachLine(begin, end, [&](char* lineBegin, char* lineEnd) {
    ++number;
    if (chunk.header && number == 1) return;
    const std::string_view line(lineBegin, static_cast<std::size_t>(lineEnd - lineBegin));
    if (line.find_first_not_of(" \t") == std::string_view::npos) return;  // an empty line
    if (!SplitCsvLine(line, csv.separator, fields)) {
      chunk.faults.push_back({number, "ERRORE NELLA LETTURA DELLE COORDINATE"});
      return;
    }
    double v[3] = {0, 0, 0};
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
      chunk.dropped.push_back({id.empty() ? number : 0, Utf8Shown(id)});
      return;
    }
    ++chunk.vertices;
    if (tally >= 0) ++chunk.tallies[static_cast<std::size_t>(tally)];
    ++chunk.written;
    if (layer == nullptr) {
      // The line as it was, the coordinates replaced.
      if (!chunk.text.empty()) chunk.text += "\r\n";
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
          chunk.text += CoordinateText(z, false, false, fields[i].text);
        } else {
          chunk.text += fields[i].raw;
        }
      }
      return;
    }
    OGRFeatureUniquePtr made(OGRFeature::CreateFeature(layer->layer->GetLayerDefn()));
    for (std::size_t i = 0; i < fields.size() && i < layer->fieldMap.size(); ++i)
      if (layer->fieldMap[i] >= 0) made->SetField(layer->fieldMap[i], Utf8Shown(fields[i].text).c_str());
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
    chunk.outIds.push_back(id.empty() ? std::to_string(number) : Utf8Shown(id));
    chunk.out.push_back(std::move(made));
  });
}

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
  chunk.in.clear();
}

void Stream::Fail(std::vector<std::string> lines) {
  if (failure_.empty()) failure_ = std::move(lines);
  failed_.store(true, std::memory_order_relaxed);
}

void Stream::Finish(Chunk& chunk) {
  if (failed_.load(std::memory_order_relaxed)) return;
  const QuietGdalErrors quiet;
  GisRunResult& result = *result_;
  // CSV faulty lines, in file order, with the lines of the blocks before.
  for (const Chunk::Fault& f : chunk.faults) sink_.Show(FaultyLineMessage(f.first, lines_ + f.line));
  for (const Chunk::Dropped& d : chunk.dropped) {
    ++result.dropped;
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
    for (long i = 0; i < chunk.written; ++i) r_.progress(result.features + 1 + i, total_);
  }
  result.features += chunk.written;
}

bool Stream::Run(GisRunResult& result) {
  result_ = &result;
  result.tallies.assign(mapper_.TallyCount(), 0);
  for (const InputLayer& l : in_.layers) {
    if (l.count < 0) {
      total_ = 0;
      break;
    }
    total_ += l.count;
  }
  OrderedWorkers<Chunk> work(
      r_.threads, static_cast<bool>(r_.progress), [this](Chunk& c) { Process(c); }, [this](Chunk& c) { Finish(c); });
  if (in_.format == GisFormat::Csv) {
    Chunk* chunk = &work.Next();
    chunk->layer = 0;
    chunk->header = true;
    chunk->bytes.swap(in_.firstBlock);
    work.Submit(chunk->bytes.size() >= kCsvBlockBytes / 4);
    while (!failed_.load(std::memory_order_relaxed)) {
      chunk = &work.Next();
      if (!in_.lines->Next(chunk->bytes, kCsvBlockBytes)) break;
      chunk->layer = 0;
      chunk->header = false;
      work.Submit(chunk->bytes.size() >= kCsvBlockBytes / 4);
    }
    work.Drain();
    if (in_.lines->failed() && failure_.empty()) failure_ = in_.lines->failure().lines;
  } else {
    const QuietGdalErrors quiet;
    for (std::size_t l = 0; l < in_.layers.size() && !failed_.load(std::memory_order_relaxed); ++l) {
      OGRLayer* layer = in_.layers[l].layer;
      layer->ResetReading();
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
  if (!OutputReadsNothing(r, dataFormat.value_or(GisFormat::GeoJson), *outFormat, sink)) return result;
  if (*outFormat == GisFormat::GeoJson && r.outputSystem && r.outputSystem->epsg == 0) {
    sink.Warning({"IL FORMATO GEOJSON DICHIARA SOLO CODICI EPSG:",
                  "IL SISTEMA " + SystemDescription(*r.outputSystem) + " NON NE HA UNO",
                  "SCEGLIERE UN ALTRO FORMATO PER IL FILE DI OUTPUT"});
    return result;
  }

  Input in;
  if (dataFormat == GisFormat::Csv) {
    if (!OpenCsv(r, in, sink)) return result;
  } else if (!OpenGdal(r, in, sink)) {
    return result;
  }
  result.inputFormat = in.format;
  result.outputFormat = *outFormat;
  if (in.layers.size() > 1 && !HoldsSeveralLayers(*outFormat)) {
    sink.Warning({"IL FILE DI INPUT CONTIENE " + std::to_string(in.layers.size()) + " STRATI:",
                  "IL FORMATO " + std::string(GisFormatName(*outFormat)) + " NE CONTIENE UNO SOLO",
                  "(SCEGLIERE UNO STRATO O IL FORMATO GEOPACKAGE)"});
    return result;
  }
  if (r.checkCrs && DeclaresCrs(in.format)) {
    for (const InputLayer& l : in.layers)
      if (!r.checkCrs(l.crs, sink)) return result;
  }

  Output out;
  out.format = *outFormat;
  if (!OpenOutput(r, in, out, sink)) return result;
  // A run that fails past here has written nothing: no counts either.
  const auto failed = [&] {
    GisRunResult none;
    none.inputFormat = in.format;
    none.outputFormat = *outFormat;
    return none;
  };
  Stream stream(r, in, out, mapper, sink);
  if (!stream.Run(result)) return failed();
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
      sink.Show(FileErrorMessage(FileAction::Write, r.resultsPath,
                                 out.files->error() != 0 ? ErrorText(out.files->error()) : closing));
      return failed();
    }
  }
  result.completed = true;
  return result;
}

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
