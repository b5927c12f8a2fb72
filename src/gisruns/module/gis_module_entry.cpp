// The entry of prisk3k-gis.so: the GIS runs for the program that loads it.

#include "gisruns/gis_module.hpp"
#include "shell/platform_files.hpp"

extern "C" __attribute__((visibility("default"))) const prisk::GisRunsTable* prisk3k_gis_runs(
    prisk::TemporaryFileList* programFiles) {
  prisk::UseTemporaryFileList(programFiles);
  static const prisk::GisRunsTable table{&prisk::RunGisConversion, &prisk::RunGisSpatialApplication,
                                         &prisk::RunGisPlaneApplication};
  return &table;
}
