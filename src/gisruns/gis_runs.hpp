#pragma once
// The GIS runs of the tools: "Esegui" of the conversion and of the two
// application windows (and prisk3k-cli convert, spatial-apply, plane-apply)
// when the files are GIS or CAD datasets. Each one makes the checks of its
// tool's run, hands every vertex of the dataset to the tool's own per-point
// computation through RunGisDataset (gisfiles/gis_run.hpp), and ends with
// its summary and, when features were left out, the list of their ids.
//
//   conversion  ConvertVertex: the same steps as a point of a file, so a
//               vertex gets the coordinates the plain-text batch gives that
//               point; the output declares the output system (EPSG code from
//               geodesy/system_definitions.hpp, or its PROJ definition).
//   spatial     ApplySpatialParametersDegrees: geographic vertices, decimal
//               degrees and ellipsoidal heights.
//   plane       ApplyPlaneParameters: plane vertices, North and East.

#include <optional>
#include <string>

#include "datafiles/csv_points.hpp"
#include "gisfiles/gis_run.hpp"
#include "gridconv/batch.hpp"
#include "plane/plane_runs.hpp"
#include "spatial/spatial_runs.hpp"

namespace prisk {

// What a GIS run takes besides the tool's request.
struct GisOptions {
  std::string layer;          // only this layer of the data (empty: every layer)
  CsvColumnNames columns;     // a CSV's coordinate columns by name (else by the header)
  bool anglesPacked = false;  // a CSV's angles in packed gg.ppssdddd (point-file notation)
};

// The conversion of a dataset (request.kind is ignored; request.capacity
// too: a dataset streams through). In order: the checks of RunBatch
// (CheckBatchRequest); plane output in the automatic zone refused ("PER UN
// FILE GIS O CAD DI OUTPUT" / "SCEGLIERE IL FUSO DELLE COORDINATE PIANE:" /
// "IL FUSO AUTOMATICO NON E' AMMESSO": one file, one system); each layer's
// declared CRS against the input system and zone (another of the four
// systems or another zone stops the run, naming both; none, or one the
// program does not know, a warning, and the choice stands); the run; the
// summary ("PROCEDURA TERMINATA CON SUCCESSO:", the features written, the
// vertices computed, the features left out, the global-geoid note, the
// vertices of each portion of a mosaic, the system the file declares or,
// for DXF and CSV, the one its coordinates are in).
GisRunResult RunGisConversion(const BatchRequest& request, const GisOptions& options, MessageSink& sink,
                              const BatchProgress& progress = {});

// The spatial application to a dataset of geographic coordinates: the
// checks of CheckSpatialApplication, a dataset that declares plane
// coordinates refused, the run (progress: request.progress) and the summary
// ("PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  n  PARAMETRI", the
// vertices, the features written and left out). The output declares no
// system: the parameters' arrival system has no code.
GisRunResult RunGisSpatialApplication(const SpatialApplicationRequest& request,
                                      const std::optional<SpatialParameterSet>& loaded, const GisOptions& options,
                                      MessageSink& sink);

// The plane application to a dataset of plane coordinates, likewise
// (CheckPlaneApplication; geographic coordinates refused). countTextIsCp1252:
// the parameters came from a plain-text file.
GisRunResult RunGisPlaneApplication(const PlaneApplicationRequest& request, const PlaneParameterSet& set,
                                    bool countTextIsCp1252, const GisOptions& options, MessageSink& sink,
                                    const ProgressCallback& progress = {});

}  // namespace prisk
