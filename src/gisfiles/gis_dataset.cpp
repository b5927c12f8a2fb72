/*
 * Opens the two ends of a GIS run and prepares them for the feature loop. The input is read either
 * as a CSV by the program, finding the coordinate columns in the header line and the decimal mark
 * in the first block, or through GDAL with the drivers listed here, with each layer's CRS
 * identified. The output is a CSV text file with its header line, or a GDAL dataset created under
 * temporary file names with one output layer per input layer, each holding a field map. OpenOutput
 * reads what OpenCsv or OpenGdal filled in, so the input must be opened first.
 */
#include "gisfiles/gis_dataset.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "datafiles/text_encoding.hpp"
#include "shell/paths.hpp"

namespace prisk::dataset {
namespace {

// GDAL's allowed-driver list: null-terminated, and the same names GisDriverName returns, so
// OpenGdal can map the opening driver back to a GisFormat; CSV is absent because the program reads
// it itself.
const char* const kDrivers[] = {"GPKG", "ESRI Shapefile", "GeoJSON", "FlatGeobuf", "DXF", nullptr};

// ---------------------------------------------------------------------------
// The input



Message NotReadable(const std::string& path, std::string reason) {
  // The reason is GDAL's own last error text, shown as the message's last line.
  return Message{MessageIcon::Warning, {}, {"IL FILE", path, "NON E' UN FILE GIS O CAD LEGGIBILE", std::move(reason)}};
}

// The header line of a first block (byte order mark removed).
std::string_view FirstLine(std::vector<char>& block) {
  char* begin = block.data();
  // The last kLineSlack bytes of the block are left out of the searched range.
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
    // The first coordinate column is tried before the second. A short row without the column is
    // skipped, and a number parsed without a mark leaves the search to later columns and rows.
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

// WGS 84 longitude-latitude, as OGC:CRS84 or EPSG:4326.
bool IsGeoJsonDefault(const OGRSpatialReference& srs) {
  const char* authority = srs.GetAuthorityName(nullptr);
  const char* code = srs.GetAuthorityCode(nullptr);
  if (authority == nullptr || code == nullptr) return false;
  // GDAL reports both forms for a GeoJSON file, so OpenGdal treats either as "no CRS declared".
  return (EQUAL(authority, "OGC") && EQUAL(code, "CRS84")) || (EQUAL(authority, "EPSG") && EQUAL(code, "4326"));
}

// ---------------------------------------------------------------------------
// The output

// The parts a dataset of the format is written as, its main file first (the
// path's own extension), and the files its driver makes and removes itself.
void DatasetParts(GisFormat format, const std::string& path, std::vector<std::string>& parts,
                  std::vector<std::string>& transient) {
  const std::size_t dot = path.rfind('.');
  // The extension keeps its dot and is lower-cased ("out.SHP" gives ".shp"); a path without a dot
  // gives an empty main part.
  std::string main = dot == std::string::npos ? std::string() : path.substr(dot);
  for (char& c : main) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  parts = {main};
  const SideFileSuffixes suffixes = SideFileSuffixesOf(format);
  for (const char* s : suffixes.forExtension) parts.push_back(s);
  // After-name suffixes are appended to the extension, e.g. ".dxf" plus a suffix; the DXF writer's
  // own ".dxf.tmp" is listed as transient.
  for (const char* s : suffixes.afterName) parts.push_back(main + s);
  if (format == GisFormat::Dxf) transient.push_back(main + ".tmp");
}

// The output layer of one input layer, with the fields of its features.
bool CreateLayer(const GisRunRequest& r, const Input& in, const InputLayer& source, Output& out,
                 const OGRSpatialReference* srs, MessageSink& sink) {
  std::vector<const char*> options;
  std::string fidOption;
  if (out.format == GisFormat::FlatGeobuf) options.push_back("SPATIAL_INDEX=NO");  // keeps the order
  // The GeoPackage keeps the source's FID column name. fidOption is declared outside this block
  // because the pointer pushed into options refers into it until CreateLayer returns.
  if (out.format == GisFormat::GeoPackage && source.layer != nullptr && *source.layer->GetFIDColumn() != '\0') {
    fidOption = std::string("FID=") + source.layer->GetFIDColumn();
    options.push_back(fidOption.c_str());
  }
  // GDAL's option list must end with a null pointer.
  options.push_back(nullptr);
  OGRLayer* layer = out.dataset->CreateLayer(source.name.c_str(), const_cast<OGRSpatialReference*>(srs),
                                             source.geometryType, const_cast<char**>(options.data()));
  if (layer == nullptr) {
    sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, LastGdalError()));
    return false;
  }
  OutputLayer made;
  made.layer = layer;
  // A field counts as created only if the call succeeds and the definition grows by exactly one;
  // its output index is then the old field count, recorded in the same order as the input fields.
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
      // Coordinate and height columns still get a -1 entry so that fieldMap stays indexed by
      // header column.
      if (c == in.csv.first || c == in.csv.second || c == in.csv.height) {
        made.fieldMap.push_back(-1);
        continue;
      }
      std::string name = Utf8Shown(in.csv.header[i].text);
      // Column names are 1-based: an unnamed third column becomes "campo3"; a repeated name gets
      // underscores, "x" then "x_" then "x__".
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
    // Coordinate column names are replaced only when the conversion changes the kind: a header
    // "nord;est;nome" written as geographic becomes "lat;lon;nome"; otherwise every name is copied
    // raw.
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
  // For GIS input only the first layer's fields name the columns. They are converted to
  // Windows-1252 and quoted, then followed by the coordinates and, when the output has a height
  // column, "quota".
  const InputLayer& source = in.layers.front();
  OGRFeatureDefn* defn = source.layer->GetLayerDefn();
  for (int i = 0; i < defn->GetFieldCount(); ++i)
    line += CsvQuoted(Utf8ToCp1252(defn->GetFieldDefn(i)->GetNameRef()), out.separator) + sep;
  line += std::string(firstName) + sep + secondName;
  if (out.heightColumn) line += sep + "quota";
  return line;
}

}  // namespace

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


// Tracks brace/bracket depth and skips string contents, honouring backslash escapes, so braces
// inside strings are ignored. Only a string "id" at depth 1 that is immediately followed, past
// whitespace, by ':' gives true: {"type":"Feature","id":7} is true, {"properties":{"id":1}} and
// {"name":"id"} are false, and an unterminated string is false.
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
        // continue skips the reset below, so the closing quote does not clear key.
        continue;
      }
      case ':':
        if (key) return true;
        break;
      default:
        break;
    }
    // Any other non-blank character, a comma or value included, ends the chance that the last
    // string was a key.
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') key = false;
  }
  return false;
}


bool OpenCsv(const GisRunRequest& r, Input& in, MessageSink& sink) {
  in.format = GisFormat::Csv;
  in.lines = std::make_unique<LineBlockReader>(r.dataPath);
  if (!in.lines->ok()) {
    sink.Show(in.lines->failure());
    return false;
  }
  // The first block stays in in.firstBlock so the data can later start from it; the reader
  // continues after it.
  in.lines->Next(in.firstBlock, kCsvBlockBytes);
  if (in.lines->failed()) {
    sink.Show(in.lines->failure());
    return false;
  }
  std::optional<CsvLayout> layout;
  if (!in.firstBlock.empty()) layout = CsvLayoutFromHeader(FirstLine(in.firstBlock), r.inputGeographic, r.columns);
  if (!layout) {
    // When no columns were named and the header fits the other kind of coordinates, the request's
    // own message about the kind is shown instead of a generic one. An empty file leaves layout
    // empty and reaches the last warning.
    if (!r.columns.given() && !r.otherKindLines.empty() && !in.firstBlock.empty() &&
        CsvLayoutFromHeader(FirstLine(in.firstBlock), !r.inputGeographic, r.columns)) {
      sink.Warning(r.otherKindLines);
    } else if (r.columns.given()) {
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
  // With a height column the single layer holds 3D points.
  layer.geometryType = in.csv.height >= 0 ? wkbPoint25D : wkbPoint;
  in.layers.push_back(std::move(layer));
  return true;
}

bool OpenGdal(const GisRunRequest& r, Input& in, MessageSink& sink) {
  const char* const geoJsonOptions[] = {"NATIVE_DATA=YES", nullptr};
  // NATIVE_DATA=YES makes the GeoJSON driver keep each feature's original JSON, which TopLevelId
  // inspects.
  in.dataset.reset(GDALDataset::Open(r.dataPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, kDrivers,
                                     geoJsonOptions, nullptr));
  if (!in.dataset) {
    const FileState state = StateOf(r.dataPath);
    // A missing or non-regular path is reported as an open failure; an existing file that no
    // listed driver accepts is reported as not a readable GIS file.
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
    // FALSE lets GDAL return -1 instead of scanning the whole layer when counting is costly.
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
    // One layer without geometry rejects the whole input.
    if (l.layer->GetLayerDefn()->GetGeomFieldCount() == 0 || l.geometryType == wkbNone) {
      sink.Warning({"LO STRATO " + l.name + " DEL FILE", r.dataPath, "NON CONTIENE GEOMETRIE"});
      return false;
    }
  }
  return true;
}

bool OpenOutput(const GisRunRequest& r, const Input& in, Output& out, MessageSink& sink) {
  if (out.format == GisFormat::Csv) {
    out.text = std::make_unique<TextFileWriter>(r.resultsPath);
    if (!out.text->ok()) {
      sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, out.text->error()));
      return false;
    }
    if (in.format == GisFormat::Csv) {
      // CSV to CSV keeps the input's separator and decimal mark, so unchanged columns can be
      // copied as they are.
      out.separator = in.csv.separator;
      out.decimalMark = in.decimalMark;
    } else {
      const OGRwkbGeometryType type = in.layers.front().geometryType;
      out.heightColumn = OGR_GT_HasZ(type) || wkbFlatten(type) == wkbUnknown;
    }
    out.text->WriteLine(CsvHeader(r, in, out));
    return true;
  }
  std::vector<std::string> parts, transient;
  DatasetParts(out.format, r.resultsPath, parts, transient);
  // Every part, side files included, is created under a temporary name; the dataset is created at
  // files->path() rather than at the results path.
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
    // GDAL's options for this thread while the guards live.
    const CPLConfigOptionSetter journal("OGR_SQLITE_JOURNAL", "MEMORY", false);
    const CPLConfigOptionSetter synchronous("OGR_SQLITE_SYNCHRONOUS", "OFF", false);
    const CPLConfigOptionSetter cache("OGR_SQLITE_CACHE", "32", false);  // MB
    out.dataset.reset(driver->Create(out.files->path().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  }
  if (!out.dataset) {
    sink.Show(FileErrorMessage(FileAction::Create, r.resultsPath, LastGdalError()));
    return false;
  }
  std::unique_ptr<OGRSpatialReference> srs;
  // Without an output system, or for a format that declares none, layers are created with a null
  // CRS; OutputSrs may also return null.
  if (r.outputSystem && DeclaresCrs(out.format)) srs = OutputSrs(*r.outputSystem);
  for (const InputLayer& layer : in.layers)
    if (!CreateLayer(r, in, layer, out, srs.get(), sink)) return false;
  out.transactions = out.dataset->TestCapability(ODsCTransactions) != 0;
  // If starting a transaction fails, writing goes on without transactions instead of failing the
  // run.
  if (out.transactions && out.dataset->StartTransaction() != OGRERR_NONE) out.transactions = false;
  return true;
}

std::string Utf8Shown(std::string_view bytes) {
  // Bytes that are UTF-8 already stay; any other are Windows-1252.
  if (ValidUtf8(bytes) == bytes) return std::string(bytes);
  return Cp1252ToUtf8(bytes);
}

}  // namespace prisk::dataset
