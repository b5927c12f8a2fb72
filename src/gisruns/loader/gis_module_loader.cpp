// The loading of prisk3k-gis.so (gis_module.hpp). Nothing here needs GDAL.

#include <mutex>
#include <string>
#include <vector>

#include "gisruns/gis_module.hpp"
#include "shell/platform_files.hpp"
#include "shell/platform_modules.hpp"

namespace prisk {

const GisRunsTable* GisRuns(MessageSink& sink) {
  // The mutex makes concurrent first calls load the module once. A loaded table is kept, but a
  // failure leaves table null, so the next call tries again.
  static std::mutex loading;
  static const GisRunsTable* table = nullptr;
  const std::lock_guard lock(loading);
  if (table != nullptr) return table;
  const std::string here = ProgramFolder();
  // The paths are tried in order: beside the program, the modules folder below it, then the
  // build's path. The build's path is tried even when the program folder is unknown.
  std::vector<std::string> paths;
  if (!here.empty()) {
    paths.push_back(here + kGisModuleFile);
    paths.push_back(here + "../lib/prisk3k/modules/" + kGisModuleFile);
  }
  paths.push_back(PRISK_GIS_MODULE_BUILT);
  std::string error;
  const auto entry = reinterpret_cast<GisModuleEntry>(LoadModuleSymbol(paths, kGisModuleEntry, error));
  if (entry != nullptr) table = entry(ThisTemporaryFileList());
  if (table == nullptr) sink.Warning({"IMPOSSIBILE CARICARE IL MODULO DEI FILE GIS E CAD", error});
  return table;
}

}  // namespace prisk
