// prisk3k-cli spatial-estimate and spatial-apply: the runs of the spatial
// windows over files named on the command line, without their capacity.

#include <optional>
#include <string>

#include "adjustment/diagnostics_files.hpp"
#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "geodesy/ellipsoid.hpp"
#include "spatial/spatial_runs.hpp"

namespace prisk::cli {
namespace {

// Only the spatial part of the estimate usage; EstimateUsage appends the diagnostics options'
// text, so use that function and not this constant wherever the full usage is shown.
constexpr const char* kEstimateUsage =
    "Usage: prisk3k-cli spatial-estimate --parameters N --from ELLIPSOID --to ELLIPSOID\n"
    "         [--from-a A --from-invf F] [--to-a A --to-invf F] [OPTIONS] DATA REPORT PARAMETERS\n"
    "Estimates N (3 to 7) parameters of a spatial similarity from the double points of DATA\n"
    "and writes the report and the parameter file.\n"
    "  --parameters N     3 (Tx, Ty, Tz), 4 (+ S), 5 (+ Rz, S), 6 (+ Rx, Ry, Rz), 7 (all)\n"
    "  --from, --to       departure and arrival ellipsoid: Bessel_1841, Clarke_1880, Krassovsky_1940,\n"
    "                     Hayford, WGS84, GRS80 or Definito_dall'utente\n"
    "  --from-a, --from-invf, --to-a, --to-invf\n"
    "                     semi-major axis (m, greater than 0) and inverse flattening (not 0) of a\n"
    "                     Definito_dall'utente ellipsoid\n"
    "  --kind ascii|excel the kind of every file (default: by the extension of DATA)\n"
    "  --decimal-separator ,|.  the separator written into the files (default: the locale's)\n";

// Built on each call, so RunEstimate's usage errors and the subcommand table in SpatialSubcommands
// show the same text.
std::string EstimateUsage() { return std::string(kEstimateUsage) + kDiagnosticsUsage; }

// A namespace-scope string made once from the apply text followed by the GIS options' help,
// because spatial-apply takes the GIS options as well.
const std::string kApplyUsage =
    std::string("Usage: prisk3k-cli spatial-apply [OPTIONS] PARAMETERS DATA RESULTS\n"
                "Applies a spatial parameter file to the points of DATA and writes RESULTS;\n"
                "or to every vertex of a GIS or CAD dataset of geographic coordinates\n"
                "(decimal degrees, ellipsoidal heights).\n"
                "  --kind ascii|excel|gis the kind of the files (default: by the extension of DATA;\n"
                "                     with gis the parameter file's kind is its own extension's)\n"
                "  --decimal-separator ,|.  the separator written into the files (default: the locale's)\n") +
    kGisOptionsHelp;

// The ellipsoid of --from or --to with its typed values, or a usage problem.
struct EllipsoidChoice {
  // Stays -1 when the option is missing or the name is unknown; in those cases `problem` is set.
  int index = -1;
  // Filled only when the matching -a or -invf option is given with a user-defined ellipsoid; no
  // range check is made here, since ChosenEllipsoid receives the value as it was typed.
  std::optional<double> a;
  std::optional<double> invF;
  // Empty means the choice is usable; callers test this before they read any other field.
  std::string problem;
};

// Reads --OPTION, then --OPTION-a and --OPTION-invf, and stops at the first problem. Example:
// "--to WGS84 --to-a 6378137" gives "--to-a goes only with --to Definito_dall'utente", whether or
// not the value is a valid number.
EllipsoidChoice ParseEllipsoid(const ArgParser& parser, const std::string& option) {
  EllipsoidChoice choice;
  const std::optional<std::string> name = parser.Value(option);
  if (!name) {
    choice.problem = "--" + option + " is required";
    return choice;
  }
  const std::optional<int> index = EllipsoidByName(*name);
  if (!index) {
    choice.problem = "unknown ellipsoid for --" + option + ": " + *name;
    return choice;
  }
  choice.index = *index;
  // Each suffix is paired with the field it fills; "-a" is handled before "-invf", so a bad -a
  // value stops the parse before -invf is looked at.
  for (const auto& [suffix, target] : {std::pair<std::string, std::optional<double>*>{"-a", &choice.a},
                                       std::pair<std::string, std::optional<double>*>{"-invf", &choice.invF}}) {
    const std::optional<std::string> text = parser.Value(option + suffix);
    if (!text) continue;
    // The placement check comes before the number check, so "--from-a abc" with a named ellipsoid
    // reports the placement and not the bad number.
    if (choice.index != kUserEllipsoidIndex) {
      choice.problem = "--" + option + suffix + " goes only with --" + option + " Definito_dall'utente";
      return choice;
    }
    double value = 0;
    if (!ParseNumberArgument(*text, value)) {
      choice.problem = "not a number for --" + option + suffix + ": " + *text;
      return choice;
    }
    *target = value;
  }
  return choice;
}

// Every usage check (arguments, three files, --parameters, both ellipsoids, diagnostics, --kind)
// is made before ChosenEllipsoid, so a usage error never follows an ellipsoid message already
// shown to the sink.
int RunEstimate(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink) {
  const std::string usage = EstimateUsage();
  // Options that take a value; the diagnostics options add theirs, and kSnoopFlag is the only
  // option that takes none.
  std::vector<std::string> valueOptions = {"parameters", "from", "to", "from-a", "from-invf", "to-a", "to-invf"};
  for (std::string& o : DiagnosticsValueOptions()) valueOptions.push_back(std::move(o));
  ArgParser parser(valueOptions, {kSnoopFlag});
  if (!parser.Parse(args)) return UsageError(usage, parser.error());
  if (parser.positional().size() != 3)
    return UsageError(usage, "three files expected: DATA REPORT PARAMETERS");
  const std::optional<std::string> count = parser.Value("parameters");
  if (!count) return UsageError(usage, "--parameters is required");
  double n = 0;
  // Read as a number and compared exactly. Example: "7" gives 7 and is accepted, while "3.5"
  // matches none of 3 to 7 and is refused, so the static_cast below is exact.
  if (!ParseNumberArgument(*count, n) || (n != 3 && n != 4 && n != 5 && n != 6 && n != 7))
    return UsageError(usage, "--parameters must be 3, 4, 5, 6 or 7");
  const EllipsoidChoice from = ParseEllipsoid(parser, "from");
  if (!from.problem.empty()) return UsageError(usage, from.problem);
  const EllipsoidChoice to = ParseEllipsoid(parser, "to");
  if (!to.problem.empty()) return UsageError(usage, to.problem);
  DiagnosticsOptions diagnostics;
  std::string problem;
  if (!ReadDiagnosticsOptions(parser, diagnostics, problem)) return UsageError(usage, problem);
  // common.kind is empty when no --kind was given; only an explicit gis is refused here.
  if (common.kind == FileKind::Gis) return UsageError(usage, "--kind gis goes only with the applications");

  // The checks of a user-defined ellipsoid come first, departure then arrival.
  const std::optional<Ellipsoid> departure = ChosenEllipsoid(true, from.index, from.a, from.invF, sink);
  // A nullopt means ChosenEllipsoid has already shown its message, so the run ends with
  // kExitMessage and not a usage error.
  if (!departure) return kExitMessage;
  const std::optional<Ellipsoid> arrival = ChosenEllipsoid(false, to.index, to.a, to.invF, sink);
  if (!arrival) return kExitMessage;

  SpatialEstimationRequest request;
  request.dataPath = parser.positional()[0];
  request.reportPath = parser.positional()[1];
  request.parameterPath = parser.positional()[2];
  // With no --kind, DATA's extension decides, and that kind is used for the report and the
  // parameter file too.
  request.kind = common.kind.value_or(FileKindForPath(request.dataPath));
  request.n = static_cast<int>(n);
  request.departure = *departure;
  request.arrival = *arrival;
  request.decimalSeparator = common.decimalSeparator;
  request.capacity = kNoCapacity;
  request.tests = diagnostics.tests;
  request.snoop = diagnostics.snoop;
  request.jsonPath = diagnostics.jsonPath;
  SpatialEstimationResult result;
  // RunSpatialEstimation shows its own failures; the summary, and then the snoop message, are
  // shown only after a run that succeeded.
  if (!RunSpatialEstimation(request, sink, result)) return kExitMessage;
  sink.Show(SpatialEstimationSummary(result));
  if (request.snoop) sink.Show(SnoopMessage(result.diagnostics, request.decimalSeparator));
  return kExitOk;
}

// The parser takes the GIS value options for every kind; GisOptionsFitKind then refuses any that
// do not fit the kind chosen for DATA.
int RunApply(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink) {
  ArgParser parser(kGisValueOptions);
  if (!parser.Parse(args)) return UsageError(kApplyUsage, parser.error());
  if (parser.positional().size() != 3)
    return UsageError(kApplyUsage, "three files expected: PARAMETERS DATA RESULTS");
  SpatialApplicationRequest request;
  request.parameterPath = parser.positional()[0];
  request.dataPath = parser.positional()[1];
  request.resultsPath = parser.positional()[2];
  GisOptions gis;
  std::string problem;
  if (!ParseGisOptions(parser, gis, problem)) return UsageError(kApplyUsage, problem);
  // The kind must be known before GisOptionsFitKind, which checks the GIS options against it.
  request.kind = DataFileKind(common, request.dataPath, gis);
  if (!GisOptionsFitKind(parser, request.kind, problem)) return UsageError(kApplyUsage, problem);
  request.decimalSeparator = common.decimalSeparator;
  request.capacity = kNoCapacity;
  // As in the window, the parameter file is read first; a faulty one has
  // shown its message and the run stops there.
  const std::optional<SpatialParameterSet> loaded =
      ReadSpatialParameterFile(ParameterFileKind(request.kind, request.parameterPath), request.parameterPath,
                               request.decimalSeparator, sink);
  if (!loaded) return kExitMessage;
  if (request.kind == FileKind::Gis) {
    const GisRunsTable* runs = GisRuns(sink);
    // A null table ends the run with kExitMessage; otherwise the `completed` flag of the GIS
    // spatial run chooses the exit status.
    return runs != nullptr && runs->spatial(request, loaded, gis, sink).completed ? kExitOk : kExitMessage;
  }
  std::vector<SpatialPoint> points;
  // `points` receives the points computed by the run, but only the success flag is used here.
  return RunSpatialApplication(request, loaded, sink, points) ? kExitOk : kExitMessage;
}

}  // namespace

// Each entry gives the subcommand's name, one-line description, usage text and run function.
std::vector<Subcommand> SpatialSubcommands() {
  return {
      {"spatial-estimate", "estimate 3 to 7 spatial parameters from double points", EstimateUsage(),
       &RunEstimate},
      {"spatial-apply", "apply a spatial parameter file to a file of points", kApplyUsage, &RunApply},
  };
}

}  // namespace prisk::cli
