/*
 * Maps a path's extension to a GIS or CAD format through one table, and answers questions about
 * each format: its name in messages, whether it declares a CRS or holds several layers, and which
 * side files go with a dataset. Extensions match in any letter case. GeoJSON has two entries, and
 * its name comes from the first. Whether a CSV counts as a GIS dataset also depends on its first
 * line, read through the plain text reader with its messages going to a local RecordingSink.
 */
#include "datafiles/gis_format.hpp"

#include <cctype>

#include "datafiles/plain_text_reader.hpp"

namespace prisk {
namespace {

struct FormatEntry {
  GisFormat format;
  const char* extension;  // lower case, without the point
  const char* name;
};

constexpr FormatEntry kFormats[] = {
    {GisFormat::GeoPackage, "gpkg", "GEOPACKAGE"}, {GisFormat::Shapefile, "shp", "SHAPEFILE"},
    {GisFormat::GeoJson, "geojson", "GEOJSON"},    {GisFormat::GeoJson, "json", "GEOJSON"},
    {GisFormat::FlatGeobuf, "fgb", "FLATGEOBUF"},  {GisFormat::Dxf, "dxf", "DXF"},
    {GisFormat::Csv, "csv", "CSV"},
};

const FormatEntry& EntryOf(GisFormat format) {
  for (const FormatEntry& e : kFormats)
    if (e.format == format) return e;
  // Reached only by a value outside the six enumerators, since each of them has an entry.
  return kFormats[0];
}

// The extension of the last component of a path (after its last point).
std::string_view Extension(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A point in a folder name is not taken: "data.v2/points" has no extension, "a.tar.gz" gives
  // "gz", and "file." gives an empty one.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<GisFormat> GisFormatForPath(std::string_view path) {
  const std::string_view extension = Extension(path);
  for (const FormatEntry& e : kFormats)
    if (EqualNoCase(extension, e.extension)) return e.format;
  return std::nullopt;
}

const char* GisFormatName(GisFormat format) { return EntryOf(format).name; }

const char* GisExtensionsText() { return ".gpkg .shp .geojson .json .fgb .dxf .csv"; }

bool DeclaresCrs(GisFormat format) { return format != GisFormat::Dxf && format != GisFormat::Csv; }

bool HoldsSeveralLayers(GisFormat format) { return format == GisFormat::GeoPackage; }

SideFileSuffixes SideFileSuffixesOf(GisFormat format) {
  switch (format) {
    case GisFormat::Shapefile: return {{".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx"}, {}};
    case GisFormat::GeoPackage: return {{}, {"-journal", "-wal", "-shm"}};
    default: return {};
  }
}

std::vector<std::string> DatasetSideFiles(std::string_view path, GisFormat format) {
  const std::string_view extension = Extension(path);
  // The stem drops the extension and its point: "roads.SHP" gives "roads"; a path without
  // extension stays whole.
  const std::string stem(path.substr(0, path.size() - extension.size() - (extension.empty() ? 0 : 1)));
  // Suffixes go to upper case only when the extension has no lower-case letter: "roads.SHP" gets
  // "roads.SHX", but "roads.Shp" gets "roads.shx".
  bool upper = !extension.empty();
  for (char c : extension)
    if (std::islower(static_cast<unsigned char>(c))) upper = false;
  std::vector<std::string> sides;
  const auto add = [&](const char* suffix) {
    std::string s = suffix;
    if (upper)
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    sides.push_back(stem + s);
  };
  const SideFileSuffixes suffixes = SideFileSuffixesOf(format);
  for (const char* s : suffixes.forExtension) add(s);
  // Journal suffixes follow the whole path, unchanged in case: "db.gpkg" gives "db.gpkg-wal".
  for (const char* s : suffixes.afterName) sides.push_back(std::string(path) + s);
  return sides;
}

bool IsGisDataset(const std::string& path, const CsvColumnNames& columns) {
  const std::optional<GisFormat> format = GisFormatForPath(path);
  if (!format) return false;
  if (*format != GisFormat::Csv) return true;
  RecordingSink quiet;
  std::vector<std::string> lines;
  // Only the first line is read; a file that fails to read or is empty is no dataset.
  if (!ReadFirstLines(path, 1, TextFileRole::Points, quiet, lines) || lines.empty()) return false;
  std::string_view first = lines.front();
  if (first.rfind("\xEF\xBB\xBF", 0) == 0) first.remove_prefix(3);
  return CsvHeaderNamesCoordinates(first, columns);
}

}  // namespace prisk
