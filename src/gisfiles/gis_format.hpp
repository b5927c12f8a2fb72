#pragma once
// The GIS and CAD formats the program reads and writes, known by the
// extension of a path: GeoPackage (.gpkg), ESRI Shapefile (.shp and its side
// files), GeoJSON (.geojson, .json), FlatGeobuf (.fgb), DXF (.dxf) and CSV
// with a header row (.csv). All but CSV go through GDAL's drivers; a CSV is
// read and written here (csv_points.hpp), so that its separator, decimal mark
// and notation are kept.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prisk {

enum class GisFormat { GeoPackage, Shapefile, GeoJson, FlatGeobuf, Dxf, Csv };

// The format of a path by its extension (any letter case); nullopt for any
// other extension.
std::optional<GisFormat> GisFormatForPath(std::string_view path);

// The format's name in messages: "GEOPACKAGE", "SHAPEFILE", "GEOJSON",
// "FLATGEOBUF", "DXF", "CSV".
const char* GisFormatName(GisFormat format);

// GDAL's driver ("GPKG", "ESRI Shapefile", ...); empty for CSV.
const char* GisDriverName(GisFormat format);

// The extensions the program knows, as a line of a message:
// ".gpkg .shp .geojson .json .fgb .dxf .csv".
const char* GisExtensionsText();

// Whether a file of the format declares its coordinate reference system
// (DXF and CSV do not).
bool DeclaresCrs(GisFormat format);

// Whether a file of the format holds several layers (GeoPackage only: a
// Shapefile, GeoJSON, FlatGeobuf, DXF or CSV file is one layer).
bool HoldsSeveralLayers(GisFormat format);

// The files of a dataset of the format at `path` besides `path` itself that
// are read or written with it: a Shapefile's .shx, .dbf, .prj, .cpg (and the
// spatial indexes .qix, .sbn, .sbx); a GeoPackage's SQLite journals
// (-journal, -wal, -shm). Same stem, suffixes in the letter case of the
// path's own extension.
std::vector<std::string> DatasetSideFiles(std::string_view path, GisFormat format);

}  // namespace prisk
