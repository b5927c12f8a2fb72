// prisk3k-cli convert / point: the conversion between ROMA40, ED50, ETRF89
// and ETRF2000 of a file of points (the batch, without capacity: points
// stream through) or of one point typed as arguments.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "datafiles/file_kind.hpp"
#include "gridconv/batch.hpp"
#include "gridconv/grid_mosaic.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/selection.hpp"

namespace prisk::cli {
namespace {

// The option lines shared by the usages of convert and point. OptionsInHelp reads completion from
// these texts: "--from-coords geo|plane" gives the choices geo and plane, and SYSTEM, PATH and Z
// are placeholders. SYSTEM is completed with the system names and PATH with files; Z gets no
// values. Editing a line here therefore changes what the shell offers.
constexpr const char* kSelectionHelp =
    "  --grid PATH             grid portion file (*.GK?), or a folder: every *.GK?\n"
    "                          file directly in it (not in its sub-folders); may be\n"
    "                          repeated, files and folders mixed: all the portions\n"
    "                          form one mosaic, and each point is converted by the\n"
    "                          first portion, in the order of the upper-cased file\n"
    "                          names, that covers it; a file named twice is used\n"
    "                          once; not needed within one system\n"
    "  --from SYSTEM           ROMA40, ED50, ETRF89 or ETRF2000\n"
    "  --from-coords geo|plane geographic (packed gg.ppssdddd; ROMA40 longitudes\n"
    "                          from the Rome meridian) or plane (North East, metres)\n"
    "  --from-zone Z           zone of plane input: 0 automatic (ROMA40 only),\n"
    "                          1 Gauss-Boaga Ovest / UTM 32, 2 Gauss-Boaga Est / UTM 33,\n"
    "                          3 UTM 34, 4 Fuso Italia (ETRF89, ETRF2000)\n"
    "                          (default: 0 for ROMA40, else 1)\n"
    "  --to SYSTEM             output system\n"
    "  --to-coords geo|plane   output coordinates\n"
    "  --to-zone Z             zone of plane output, 0 automatic (default)\n"
    "  --heights               convert heights too (geoid <-> ellipsoidal heights;\n"
    "                          not between ROMA40 and ED50 nor within one system)\n";

// Printed by convert --help and with each usage error of RunConvert. Completion offers the options
// this text names, but the parser accepts only kConvertValueOptions and the flag heights. An
// option added in one place alone is either offered and refused, or accepted and never offered.
const std::string kConvertUsage =
    std::string("Usage: prisk3k-cli convert --from SYSTEM --from-coords geo|plane [--from-zone Z]\n"
                "         --to SYSTEM --to-coords geo|plane [--to-zone Z] [--grid PATH]... [--heights]\n"
                "         [--layer NAME] [--columns NAMES] [--angles packed|degrees] DATA RESULTS\n"
                "Converts every point of DATA (plain text or workbook: identifier, two\n"
                "coordinates and, with --heights, the height) and writes RESULTS of the\n"
                "same kind; or every vertex of every feature of a GIS or CAD dataset, into\n"
                "a dataset that declares the output system (plane output needs --to-zone).\n"
                "No limit on the number of points.\n") +
    kSelectionHelp +
    "  --threads N             converting threads (default: one per processor;\n"
    "                          the results are the same for any N)\n" + kGisOptionsHelp +
    "Example: prisk3k-cli convert --grid data/grids/F900.GK1 --from ROMA40 --from-coords plane\n"
    "         --to ETRF2000 --to-coords plane --to-zone 2 --heights strade_gb.gpkg strade_utm33.gpkg\n";

// Both the help check in RunProgram and the completion stop reading options at the "--" written
// before the values.
const std::string kPointUsage =
    std::string("Usage: prisk3k-cli point --from SYSTEM --from-coords geo|plane [--from-zone Z]\n"
                "         --to SYSTEM --to-coords geo|plane [--to-zone Z] [--grid PATH]... [--heights]\n"
                "         -- VALUE1 VALUE2 [HEIGHT]\n"
                "Converts one point as the keyboard mode of the conversion window does and\n"
                "prints the output boxes, one per line: the two coordinates, the height when\n"
                "it is converted, the zone when the output zone is automatic.\n") +
    kSelectionHelp;

// Point's parser gets only the seven selection options. Unlike kConvertValueOptions, it lacks
// threads and the GIS options, which RunPoint never reads.
const std::vector<std::string> kValueOptions{"grid", "from", "from-coords", "from-zone",
                                             "to",   "to-coords", "to-zone"};
// The selection options, plus threads and the layer, columns and angles options that
// ParseGisOptions reads.
const std::vector<std::string> kConvertValueOptions{"grid",    "from",  "from-coords", "from-zone", "to",
                                                    "to-coords", "to-zone", "threads",   "layer",     "columns",
                                                    "angles"};

// An exact, case-sensitive match on the text of a SystemItems entry, so "roma40" is refused.
// ParseSelection turns nullopt into a usage error.
std::optional<int> SystemIndex(const std::string& name) {
  for (const ListItem& item : SystemItems()) {
    if (item.text == name) return item.value;
  }
  return std::nullopt;
}

// Only these two spellings are accepted; any other text gives nullopt.
std::optional<int> KindIndex(const std::string& name) {
  if (name == "geo") return kKindGeographic;
  if (name == "plane") return kKindPlane;
  return std::nullopt;
}

// Matches the text against the decimal form of each offered value. "01" or " 1" does not equal
// "1", and a number missing from the offered list fails.
std::optional<int> ZoneIndex(const std::string& text, const std::vector<ListItem>& offered) {
  for (const ListItem& item : offered) {
    if (text == std::to_string(item.value)) return item.value;
  }
  return std::nullopt;
}

// The selection from the options; false with the problem on a usage error.
bool ParseSelection(const ArgParser& p, ConversionSelection& s, std::string& problem) {
  // Checked before any value is read, so the dereferences of p.Value for these four options below
  // always have a value.
  for (const char* required : {"from", "from-coords", "to", "to-coords"}) {
    if (!p.Has(required)) {
      problem = std::string("--") + required + " is required";
      return false;
    }
  }
  const auto from = SystemIndex(*p.Value("from"));
  const auto to = SystemIndex(*p.Value("to"));
  if (!from || !to) {
    problem = "SYSTEM is ROMA40, ED50, ETRF89 or ETRF2000";
    return false;
  }
  const auto fromKind = KindIndex(*p.Value("from-coords"));
  const auto toKind = KindIndex(*p.Value("to-coords"));
  if (!fromKind || !toKind) {
    problem = "--from-coords and --to-coords take geo or plane";
    return false;
  }
  s.inputSystem = *from;
  s.outputSystem = *to;
  s.inputKind = *fromKind;
  s.outputKind = *toKind;
  // Defaults that only --from-zone or --to-zone overwrite.
  s.inputZone = FirstInputZone(*from);
  s.outputZone = kFirstOutputZone;
  if (auto z = p.Value("from-zone")) {
    // Input zones are checked against the input system's list and output zones against the output
    // system's, so the same number can be accepted on one side and refused on the other.
    const auto zone = ZoneIndex(*z, InputProjectionItems(*from));
    if (!zone) {
      problem = "--from-zone " + *z + " is not a zone of " + SystemName(*from) + " input";
      return false;
    }
    s.inputZone = *zone;
  }
  if (auto z = p.Value("to-zone")) {
    const auto zone = ZoneIndex(*z, OutputProjectionItems(*to));
    if (!zone) {
      problem = "--to-zone " + *z + " is not a zone of " + SystemName(*to) + " output";
      return false;
    }
    s.outputZone = *zone;
  }
  s.convertHeights = p.Has("heights");
  // A heights request for a pair whose rules disable heights is refused as a usage error rather
  // than ignored.
  if (s.convertHeights && !RulesForPair(s.inputSystem, s.outputSystem).heightsEnabled) {
    problem = "--heights: heights of " + SystemName(s.inputSystem) + " and " + SystemName(s.outputSystem) +
              " are of the same kind";
    return false;
  }
  return true;
}

// Loads every --grid as one mosaic. False when grids were named and none
// could be loaded (the messages shown); a mosaic goes on with the portions
// that loaded, after the warning that lists the others.
bool LoadGrids(const ArgParser& p, GridMosaic& grids, MessageSink& sink) {
  // Without --grid, true is returned and the mosaic stays default-constructed. Whether a pair
  // needs grids is not checked here.
  const std::vector<std::string> paths = p.Values("grid");
  if (paths.empty()) return true;
  grids = LoadGridMosaic(paths, sink);
  return grids.loaded();
}

// The order matters for what is reported. Positionals and the selection are checked first, then
// the grids are loaded, and only then are the GIS options parsed. A bad GIS option is therefore
// reported after any grid loading and its messages.
int RunConvert(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink) {
  ArgParser parser(kConvertValueOptions, {"heights"}, {"grid"});
  if (!parser.Parse(args)) return UsageError(kConvertUsage, parser.error());
  if (parser.positional().size() != 2) return UsageError(kConvertUsage, "DATA and RESULTS expected");
  BatchRequest request;
  std::string problem;
  if (!ParseSelection(parser, request.selection, problem)) return UsageError(kConvertUsage, problem);
  GridMosaic grids;
  if (!LoadGrids(parser, grids, sink)) return kExitMessage;
  // The request keeps the address of the local mosaic, which is valid because the request is used
  // only within this function.
  request.mosaic = &grids;
  request.dataPath = parser.positional()[0];
  request.resultsPath = parser.positional()[1];
  GisOptions gis;
  if (!ParseGisOptions(parser, gis, problem)) return UsageError(kConvertUsage, problem);
  request.kind = DataFileKind(common, request.dataPath, gis);
  // Checked once the kind is known, because whether the given GIS options fit depends on it.
  if (!GisOptionsFitKind(parser, request.kind, problem)) return UsageError(kConvertUsage, problem);
  request.decimalSeparator = common.decimalSeparator;
  request.capacity = 0;
  if (auto threads = parser.Value("threads")) {
    double n = 0;
    // The range comes before the cast so a huge or infinite value never reaches the int
    // conversion, and NaN fails the range test. "--threads 4" gives 4; "2.5" fails because 2 !=
    // 2.5, and "100" fails the range.
    if (!ParseNumberArgument(*threads, n) || !(n >= 1 && n <= 99) || n != static_cast<int>(n)) {
      return UsageError(kConvertUsage, "--threads takes a number from 1 to 99");
    }
    request.threads = static_cast<unsigned>(n);
  }
  // A null GisRuns table counts as a failed run; otherwise its convert entry replaces RunBatch for
  // GIS data.
  if (request.kind == FileKind::Gis) {
    const GisRunsTable* runs = GisRuns(sink);
    return runs != nullptr && runs->convert(request, gis, sink, {}).completed ? kExitOk : kExitMessage;
  }
  return RunBatch(request, sink).completed ? kExitOk : kExitMessage;
}

// The values are parsed only to validate them, so "abc" is reported before any missing selection
// option. The strings themselves go to ConvertKeyboardPoint as typed, as the keyboard boxes would
// hold them.
int RunPoint(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink) {
  ArgParser parser(kValueOptions, {"heights"}, {"grid"});
  if (!parser.Parse(args)) return UsageError(kPointUsage, parser.error());
  const auto& values = parser.positional();
  if (values.size() < 2 || values.size() > 3) return UsageError(kPointUsage, "VALUE1 VALUE2 [HEIGHT] expected");
  for (const std::string& v : values) {
    double unused = 0;
    if (!ParseNumberArgument(v, unused)) return UsageError(kPointUsage, "not a number: " + v);
  }
  ConversionSelection selection;
  std::string problem;
  if (!ParseSelection(parser, selection, problem)) return UsageError(kPointUsage, problem);
  GridMosaic grids;
  if (!LoadGrids(parser, grids, sink)) return kExitMessage;

  // Without a third value, the height box is an empty string.
  const KeyboardEntry entry{values[0], values[1], values.size() > 2 ? values[2] : std::string()};
  const KeyboardResult result = ConvertKeyboardPoint(selection, grids, entry, common.decimalSeparator);
  // The messages are shown even when the point converted, so warnings come before the printed
  // boxes.
  for (const Message& m : result.messages) sink.Show(m);
  if (!result.converted) return kExitMessage;
  std::ostream& out = ProgramOutput();
  // The lines are the first and second coordinates, then the height only when non-empty, then the
  // zone only for plane output whose zone box is visible. Geographic output without heights prints
  // exactly two lines.
  out << result.first << '\n' << result.second << '\n';
  if (!result.height.empty()) out << result.height << '\n';
  if (selection.outputKind == kKindPlane && OutputZoneBoxVisible(selection)) out << result.zone << '\n';
  out.flush();
  return kExitOk;
}

}  // namespace

// Each entry holds a name, a summary for the general help, the usage used for --help and
// completion, and the run function.
std::vector<Subcommand> ConvertSubcommands() {
  return {
      {"convert", "convert a file of points between ROMA40, ED50, ETRF89, ETRF2000", kConvertUsage, RunConvert},
      {"point", "convert one point given as arguments", kPointUsage, RunPoint},
  };
}

}  // namespace prisk::cli
