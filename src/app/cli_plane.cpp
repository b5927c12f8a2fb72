// prisk3k-cli plane-estimate and plane-apply: the runs of ca_piane and
// Ap_piane from the command line, with the same files and messages. The
// command line has no capacity limit.

#include <cstdint>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "datafiles/file_kind.hpp"
#include "adjustment/diagnostics_files.hpp"
#include "plane/plane_runs.hpp"

namespace prisk::cli {
namespace {

// Completion reads --variant V as an option taking a value, but the placeholder V gets no values
// to offer.
constexpr const char* kEstimateUsage =
    "Usage: prisk3k-cli plane-estimate --variant V [OPTIONS] DATA REPORT PARAMETERS\n"
    "\n"
    "Estimates a plane transformation from the double points of DATA (identifier,\n"
    "North and East in the departure system, North and East in the arrival system,\n"
    "flag: 1 = used) and writes the report and the parameter file.\n"
    "\n"
    "  --variant V   0 rotation R; 1 translations Tn, Te; 2 Tn, Te and scale S;\n"
    "                3 Tn, Te, R; 4 Tn, Te, R, S; 5 Tn, Te, R, Sn, Se\n"
    "  --decimal-separator , | .   --kind ascii | excel   (see prisk3k-cli --help)\n";

// Built on each call because it joins two texts. RunEstimate builds it once per run, and
// PlaneSubcommands builds it once more for the table.
std::string EstimateUsage() { return std::string(kEstimateUsage) + kDiagnosticsUsage; }

const std::string kApplyUsage =
    std::string("Usage: prisk3k-cli plane-apply [OPTIONS] PARAMETERS DATA RESULTS\n"
                "\n"
                "Applies the plane parameter file PARAMETERS (written by plane-estimate) to\n"
                "the points of DATA (identifier, North, East) and writes RESULTS; or to every\n"
                "vertex of a GIS or CAD dataset of plane coordinates (East, North).\n"
                "\n"
                "  --decimal-separator , | .   --kind ascii | excel | gis   (see prisk3k-cli --help)\n") +
    kGisOptionsHelp;

// An explicit --kind wins; otherwise the data file's extension decides. Unlike DataFileKind in
// plane-apply, no GIS options are consulted.
FileKind KindFor(const CommonOptions& common, const std::string& dataPath) {
  return common.kind ? *common.kind : FileKindForPath(dataPath);
}

int RunEstimate(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink) {
  const std::string usage = EstimateUsage();
  std::vector<std::string> valueOptions = {"variant"};
  for (std::string& o : DiagnosticsValueOptions()) valueOptions.push_back(std::move(o));
  // The value options are variant plus those the diagnostics read, and kSnoopFlag is the only
  // flag.
  ArgParser parser(valueOptions, {kSnoopFlag});
  if (!parser.Parse(args)) return UsageError(usage, parser.error());
  if (parser.positional().size() != 3) {
    return UsageError(usage, "three files expected: DATA REPORT PARAMETERS");
  }
  const std::optional<std::string> variantText = parser.Value("variant");
  if (!variantText) return UsageError(usage, "--variant is required");
  // -1 lies outside the accepted range. "--variant 4" passes all four tests; "2.5" fails since 2
  // != 2.5, and "7" fails the range before PlaneVariantFromNumber is asked.
  double number = -1;
  PlaneVariant variant;
  // The range first: converting a huge or infinite number to an integer is undefined.
  if (!ParseNumberArgument(*variantText, number) || !(number >= 0 && number <= 5) ||
      number != static_cast<long>(number) || !PlaneVariantFromNumber(static_cast<long>(number), variant)) {
    return UsageError(usage, "--variant must be 0, 1, 2, 3, 4 or 5");
  }
  // Checked after the variant, so a bad variant is reported first even with --kind gis.
  if (common.kind == FileKind::Gis) return UsageError(usage, "--kind gis goes only with the applications");
  DiagnosticsOptions diagnostics;
  std::string problem;
  if (!ReadDiagnosticsOptions(parser, diagnostics, problem)) return UsageError(usage, problem);
  PlaneEstimationRequest rq;
  rq.dataPath = parser.positional()[0];
  rq.reportPath = parser.positional()[1];
  rq.parameterPath = parser.positional()[2];
  rq.kind = KindFor(common, rq.dataPath);
  rq.variant = variant;
  rq.decimalSeparator = common.decimalSeparator;
  rq.capacity = SIZE_MAX;
  rq.tests = diagnostics.tests;
  rq.snoop = diagnostics.snoop;
  rq.jsonPath = diagnostics.jsonPath;
  std::vector<PlaneDoublePoint> table;
  PlaneEstimate estimate;
  EstimationDiagnostics found;
  // RunPlaneEstimation fills the table, the estimate and the diagnostics. The summary uses the
  // estimate, and the snoop message is shown only when the snoop flag was given.
  if (!RunPlaneEstimation(rq, table, estimate, found, sink)) return kExitMessage;
  sink.Show(PlaneEstimationSummary(estimate));
  if (rq.snoop) sink.Show(SnoopMessage(found, rq.decimalSeparator));
  return kExitOk;
}

int RunApply(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink) {
  // Only the GIS value options, with no flags, since plane-apply takes no variant or diagnostics.
  ArgParser parser(kGisValueOptions);
  if (!parser.Parse(args)) return UsageError(kApplyUsage, parser.error());
  if (parser.positional().size() != 3) {
    return UsageError(kApplyUsage, "three files expected: PARAMETERS DATA RESULTS");
  }
  PlaneApplicationRequest rq;
  rq.parameterPath = parser.positional()[0];
  rq.dataPath = parser.positional()[1];
  rq.resultsPath = parser.positional()[2];
  GisOptions gis;
  std::string problem;
  if (!ParseGisOptions(parser, gis, problem)) return UsageError(kApplyUsage, problem);
  rq.kind = DataFileKind(common, rq.dataPath, gis);
  if (!GisOptionsFitKind(parser, rq.kind, problem)) return UsageError(kApplyUsage, problem);
  rq.decimalSeparator = common.decimalSeparator;
  rq.capacity = SIZE_MAX;
  // The parameter file is read first, as the window reads it when chosen; a
  // faulty one ends the run with its message.
  const FileKind parameterKind = ParameterFileKind(rq.kind, rq.parameterPath);
  PlaneParameterSet set;
  // An empty PARAMETERS argument skips the read and leaves the set default-constructed.
  if (!rq.parameterPath.empty() &&
      !ReadPlaneParameters(rq.parameterPath, parameterKind, rq.decimalSeparator, sink, set)) {
    return kExitMessage;
  }
  if (rq.kind == FileKind::Gis) {
    // Tells the GIS run whether the parameters came from a text file.
    const bool fromText = parameterKind == FileKind::Ascii;
    const GisRunsTable* runs = GisRuns(sink);
    return runs != nullptr && runs->plane(rq, set, fromText, gis, sink, {}).completed ? kExitOk : kExitMessage;
  }
  // RunPlaneApplication fills count with the points written, and the summary reports it with
  // whether the data is text.
  long count = 0;
  if (!RunPlaneApplication(rq, set, sink, count)) return kExitMessage;
  sink.Show(PlaneApplicationSummary(set, count, rq.kind == FileKind::Ascii));
  return kExitOk;
}

}  // namespace

// The usages here feed --help and completion, and the run functions are RunEstimate and RunApply.
std::vector<Subcommand> PlaneSubcommands() {
  return {
      {"plane-estimate", "estimate a plane transformation (1 to 5 parameters) from double points",
       EstimateUsage(), &RunEstimate},
      {"plane-apply", "apply a plane parameter file to a file of points", kApplyUsage, &RunApply},
  };
}

}  // namespace prisk::cli
