#pragma once
// The GIS runs in a module of their own, prisk3k-gis.so, which the windows
// and prisk3k-cli load the first time they meet GIS data. GDAL and the
// hundred and more libraries it needs come with the module, so a run over
// point files starts as quickly as one of a program without GIS (a few
// milliseconds instead of some thirty).
//
// The module holds its own copy of the core code it uses; its temporary
// files are listed in the program's list (UseTemporaryFileList), so that an
// interrupted run leaves none.
//
//   const GisRunsTable* gis = GisRuns(sink);
//   if (gis == nullptr) return;  // the message is shown
//   gis->convert(request, options, sink, progress);

#include "gisruns/gis_runs.hpp"

namespace prisk {

struct TemporaryFileList;

// The runs of gis_runs.hpp, as the module hands them over.
struct GisRunsTable {
  GisRunResult (*convert)(const BatchRequest&, const GisOptions&, MessageSink&, const BatchProgress&);
  GisRunResult (*spatial)(const SpatialApplicationRequest&, const std::optional<SpatialParameterSet>&,
                          const GisOptions&, MessageSink&);
  GisRunResult (*plane)(const PlaneApplicationRequest&, const PlaneParameterSet&, bool, const GisOptions&,
                        MessageSink&, const ProgressCallback&);
};

// The module's entry: called once with the program's list of temporary files.
using GisModuleEntry = const GisRunsTable* (*)(TemporaryFileList* programFiles);
inline constexpr const char* kGisModuleEntry = "prisk3k_gis_runs";
inline constexpr const char* kGisModuleFile = "prisk3k-gis.so";

// The module's runs, loaded on the first call and kept: the module beside the
// program, in ../lib/prisk3k/modules/ from it, or where the build put it. Null when
// it cannot be loaded, after the warning "IMPOSSIBILE CARICARE IL MODULO DEI
// FILE GIS E CAD" with the loader's words.
const GisRunsTable* GisRuns(MessageSink& sink);

}  // namespace prisk
