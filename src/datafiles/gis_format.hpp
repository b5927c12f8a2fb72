#pragma once
// The GIS and CAD formats the program reads and writes, known by the
// extension of a path: GeoPackage (.gpkg), ESRI Shapefile (.shp and its side
// files), GeoJSON (.geojson, .json), FlatGeobuf (.fgb), DXF (.dxf) and CSV
// with a header row (.csv). All but CSV go through GDAL's drivers in
// gisfiles; a CSV is read and written by the program itself (csv_points.hpp),
// so that its separator, decimal mark and notation are kept. Nothing here
// needs GDAL: the front ends tell GIS data from point files with it before
// the GIS module is loaded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/csv_points.hpp"

namespace prisk {

enum class GisFormat { GeoPackage, Shapefile, GeoJson, FlatGeobuf, Dxf, Csv };

// The format of a path by its extension (any letter case); nullopt for any
// other extension.
std::optional<GisFormat> GisFormatForPath(std::string_view path);

// The format's name in messages: "GEOPACKAGE", "SHAPEFILE", "GEOJSON",
// "FLATGEOBUF", "DXF", "CSV".
const char* GisFormatName(GisFormat format);

// The extensions the program knows, as a line of a message:
// ".gpkg .shp .geojson .json .fgb .dxf .csv".
const char* GisExtensionsText();

// Whether a file of the format declares its coordinate reference system
// (DXF and CSV do not).
bool DeclaresCrs(GisFormat format);

// Whether a file of the format holds several layers (GeoPackage only: a
// Shapefile, GeoJSON, FlatGeobuf, DXF or CSV file is one layer).
bool HoldsSeveralLayers(GisFormat format);

// The side files of the format: suffixes that take the place of the main
// file's extension (a Shapefile's ".shx", ".dbf", ".prj", ".cpg", ".qix",
// ".sbn", ".sbx") or follow its whole name (a GeoPackage's SQLite journals
// "-journal", "-wal", "-shm"), in lower case.
struct SideFileSuffixes {
  std::vector<const char*> forExtension;
  std::vector<const char*> afterName;
};
SideFileSuffixes SideFileSuffixesOf(GisFormat format);

// The files of a dataset of the format at `path` besides `path` itself that
// are read or written with it: a Shapefile's .shx, .dbf, .prj, .cpg (and the
// spatial indexes .qix, .sbn, .sbx); a GeoPackage's SQLite journals
// (-journal, -wal, -shm). Same stem, suffixes in the letter case of the
// path's own extension.
std::vector<std::string> DatasetSideFiles(std::string_view path, GisFormat format);

// Whether a path names a dataset the GIS runs read: a known GIS extension,
// and for .csv a first line that names coordinate columns
// (CsvHeaderNamesCoordinates; a byte order mark before it is skipped).
bool IsGisDataset(const std::string& path, const CsvColumnNames& columns = {});

}  // namespace prisk
