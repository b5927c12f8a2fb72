#pragma once
// What the GIS files share of GDAL (internal to gisfiles and its tests: the
// rest of the program sees no GDAL type). GDAL's messages are never printed:
// a failure is read with LastGdalError() and reported through the sink.

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>

#include "gisfiles/gis_crs.hpp"

namespace prisk {

// Registers GDAL's drivers once for the process; any thread may call it.
void RegisterGdal();

// Keeps GDAL's error messages on this thread from being printed for its
// lifetime (they are still recorded for LastGdalError).
class QuietGdalErrors {
 public:
  QuietGdalErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdalErrors() { CPLPopErrorHandler(); }
  QuietGdalErrors(const QuietGdalErrors&) = delete;
  QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;
};

// The last error GDAL recorded on this thread, empty when none.
std::string LastGdalError();

// What a layer's CRS is (null: none declared).
DeclaredCrs IdentifyCrs(const OGRSpatialReference* srs);

// The CRS a dataset in `definition`'s system declares: its EPSG code, or its
// PROJ string named as the table names it; x East or longitude first.
std::unique_ptr<OGRSpatialReference> OutputSrs(const SystemDefinition& definition);

}  // namespace prisk
