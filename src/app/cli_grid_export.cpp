// prisk3k-cli grid-export: the grids of grid portion files, the conversion
// pipelines and the coordinate reference systems, written for PROJ.
//
// The portions are the --grid files, put in the upper-cased order of their
// file names, the order in which the program chooses among portions. A folder
// of portions (the mosaic) hands its portions to ExportGrids in its own order
// the same way: only the loading below differs.

#include <algorithm>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "gridconv/grid_export.hpp"
#include "gridconv/grid_portion.hpp"
#include "shell/paths.hpp"

namespace prisk::cli {
namespace {

const std::string kGridExportUsage =
    "Usage: prisk3k-cli grid-export --grid FILE [--grid FILE]... OUTDIR\n"
    "Writes into OUTDIR (created when absent), for PROJ, the grids of the grid\n"
    "portion files as NTv2 (.gsb) and GTX (.gtx) files, pipelines.txt (the PROJ\n"
    "pipeline from every system to every other, for cct), crs.txt (the EPSG code\n"
    "or PROJ string of each system and zone) and README.txt.\n"
    "  --grid FILE   a grid portion file (*.GK?); repeat it for several portions,\n"
    "                which the pipelines list in the upper-cased order of their\n"
    "                file names, as the program chooses among portions\n";

std::string UpperFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// Takes every "--grid FILE" / "--grid=FILE" before "--" out of args.
bool ExtractGrids(std::vector<std::string>& args, std::vector<std::string>& grids, std::string& problem) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<long>(i), args.end());
      break;
    }
    if (a == "--grid") {
      if (i + 1 >= args.size()) {
        problem = "option --grid needs a value";
        return false;
      }
      grids.push_back(args[++i]);
    } else if (a.rfind("--grid=", 0) == 0) {
      grids.push_back(a.substr(7));
    } else {
      rest.push_back(a);
    }
  }
  args = std::move(rest);
  return true;
}

int RunGridExport(const std::vector<std::string>& given, const CommonOptions&, MessageSink& sink) {
  std::vector<std::string> args = given;
  std::vector<std::string> paths;
  std::string problem;
  if (!ExtractGrids(args, paths, problem)) return UsageError(kGridExportUsage, problem);
  ArgParser parser({});
  if (!parser.Parse(args)) return UsageError(kGridExportUsage, parser.error());
  if (paths.empty()) return UsageError(kGridExportUsage, "--grid is required");
  if (parser.positional().size() != 1) return UsageError(kGridExportUsage, "OUTDIR expected");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      if (SameFile(paths[i], paths[k])) return UsageError(kGridExportUsage, "--grid " + paths[i] + " given twice");
    }
  }
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& a, const std::string& b) { return UpperFileName(a) < UpperFileName(b); });

  std::vector<GridPortion> grids(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!LoadGridPortionFile(paths[i], grids[i], sink)) return kExitMessage;
  }
  std::vector<PortionToExport> portions;
  for (std::size_t i = 0; i < paths.size(); ++i) portions.push_back({paths[i], grids[i]});
  return ExportGrids(portions, parser.positional()[0], sink) ? kExitOk : kExitMessage;
}

}  // namespace

std::vector<Subcommand> GridExportSubcommands() {
  return {{"grid-export", "write grid portions, pipelines and systems for PROJ", kGridExportUsage, RunGridExport}};
}

}  // namespace prisk::cli
