// prisk3k-cli grid-export: the grids of grid portion files, the conversion
// pipelines and the coordinate reference systems, written for PROJ.
//
// The portions are those of the --grid files and folders, loaded as the
// conversion loads them (one mosaic, in the upper-cased order of the file
// names, the order in which the program chooses among portions).

#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "gridconv/grid_export.hpp"
#include "gridconv/grid_mosaic.hpp"

namespace prisk::cli {
namespace {

const std::string kGridExportUsage =
    "Usage: prisk3k-cli grid-export --grid PATH [--grid PATH]... OUTDIR\n"
    "Writes into OUTDIR (created when absent), for PROJ, the grids of the grid\n"
    "portion files as NTv2 (.gsb) and GTX (.gtx) files, pipelines.txt (the PROJ\n"
    "pipeline from every system to every other, for cct), crs.txt (the EPSG code\n"
    "or PROJ string of each system and zone) and README.txt.\n"
    "  --grid PATH   a grid portion file (*.GK?) or a folder of them (every *.GK?\n"
    "                file directly in it); may be repeated, files and folders\n"
    "                mixed, as for convert. The pipelines list the portions in\n"
    "                the upper-cased order of their file names, as the program\n"
    "                chooses among them; a file named twice is exported once.\n"
    "A grid that cannot be loaded ends the run before anything is written.\n";

int RunGridExport(const std::vector<std::string>& args, const CommonOptions&, MessageSink& sink) {
  ArgParser parser({"grid"}, {}, {"grid"});
  if (!parser.Parse(args)) return UsageError(kGridExportUsage, parser.error());
  const std::vector<std::string> paths = parser.Values("grid");
  if (paths.empty()) return UsageError(kGridExportUsage, "--grid is required");
  if (parser.positional().size() != 1) return UsageError(kGridExportUsage, "OUTDIR expected");

  // The same mosaic the conversion would use; an export that left out a
  // portion asked for would give PROJ a different grid, so a failure stops it.
  bool complete = true;
  const GridMosaic grids = LoadGridMosaic(paths, sink, &complete);
  if (!complete || !grids.loaded()) return kExitMessage;
  return ExportGrids(PortionsToExport(grids), parser.positional()[0], sink) ? kExitOk : kExitMessage;
}

}  // namespace

std::vector<Subcommand> GridExportSubcommands() {
  return {{"grid-export", "write grid portions, pipelines and systems for PROJ", kGridExportUsage, RunGridExport}};
}

}  // namespace prisk::cli
