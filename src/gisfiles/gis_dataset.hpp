#pragma once
// The input and output datasets of a GIS run (internal to gisfiles): the
// input opened with GDAL or read as a CSV, its layers and their CRS; the
// output made under temporary names, its layers and fields, or a CSV.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/csv_points.hpp"
#include "datafiles/gis_format.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_file.hpp"
#include "gisfiles/gdal_support.hpp"
#include "gisfiles/gis_run.hpp"
#include "shell/messages.hpp"
#include "shell/platform_files.hpp"

namespace prisk::dataset {

// CSV bytes read at a time and handed to a worker.
inline constexpr std::size_t kCsvBlockBytes = std::size_t{64} << 10;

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

// Opens the data: a CSV (its header read and its first block kept), or a
// dataset GDAL opens, with its layers (only request.layer when given). False
// after the message that refuses it.
bool OpenCsv(const GisRunRequest& request, Input& in, MessageSink& sink);
bool OpenGdal(const GisRunRequest& request, Input& in, MessageSink& sink);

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
  // A GIS layer's points written with a height column: its type has heights,
  // or it is of any type (a DXF layer, a GeoPackage's GEOMETRY), whose 3D
  // points keep their heights there (a 2D point leaves it empty).
  bool heightColumn = false;
};

// Makes the output of `in`'s layers (under temporary names), or the CSV
// with its header line. False after the message that refuses it.
bool OpenOutput(const GisRunRequest& request, const Input& in, Output& out, MessageSink& sink);

// GDAL's driver of a format (none for CSV, which the program reads itself).
const char* GisDriverName(GisFormat format);

// Whether a feature's GeoJSON text (GDAL's native data) has an "id" member
// at its top level: the file gave the feature its id.
bool TopLevelId(const char* json);

// Text read from a file for a message or a UTF-8 field: bytes that are
// UTF-8 already stay, any other are read as Windows-1252.
std::string Utf8Shown(std::string_view bytes);

}  // namespace prisk::dataset
