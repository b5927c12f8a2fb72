#pragma once
// Pieces shared by the subcommands of prisk3k-cli.
//
// A subcommand's run function gets its arguments with the common options
// (--decimal-separator, --kind) already removed. It parses the rest with
// ArgParser, reports a usage error with UsageError (status kExitUsage), runs
// the core with the sink it is given (a StreamSink on standard error) and
// returns kExitOk, or kExitMessage when a message ended the run.
//
//   int RunPoint(const std::vector<std::string>& args, const CommonOptions& common,
//                MessageSink& sink) {
//     ArgParser parser({"from", "to"}, {"heights"});
//     if (!parser.Parse(args) || parser.positional().size() != 2)
//       return UsageError(kPointUsage, parser.error().empty() ? "two coordinates expected"
//                                                            : parser.error());
//     double north = 0;
//     if (!ParseNumberArgument(parser.positional()[0], north))
//       return UsageError(kPointUsage, "not a number: " + parser.positional()[0]);
//     const std::string from = parser.ValueOr("from", "ETRF89");
//     ...
//   }

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adjustment/outlier_tests.hpp"
#include "app/cli.hpp"
#include "gisruns/gis_module.hpp"
#include "shell/messages.hpp"

namespace prisk::cli {

// Prints every message as the command line shows it: one line "[warning]",
// "[information]" or "[error]" (followed by a blank and the title when the
// message has one), then each of its lines on a line of its own, exactly
// (trailing blanks kept). Texts are UTF-8.
class StreamSink : public MessageSink {
 public:
  explicit StreamSink(std::ostream& out);
  void Show(const Message& message) override;
  int shown() const { return shown_; }

 private:
  std::ostream& out_;
  int shown_ = 0;
};

// Options of the form "--name value" or "--name=value" (value options) and
// "--name" (flags), in any order among positional arguments. "--" ends the
// options: everything after it is positional; a lone "-" is positional.
class ArgParser {
 public:
  // Names without the leading "--".
  // Names in `repeatable` (value options) may be given more than once.
  explicit ArgParser(std::vector<std::string> valueOptions, std::vector<std::string> flags = {},
                     std::vector<std::string> repeatable = {});

  // False on an unknown option, a value option without its value, a flag
  // given a value, or an option given twice; error() then says which, in a
  // line fit for UsageError.
  bool Parse(const std::vector<std::string>& args);

  bool Has(std::string_view name) const;  // given (flag or value option)
  std::optional<std::string> Value(std::string_view name) const;  // the first one given
  std::vector<std::string> Values(std::string_view name) const;   // every one, in order
  std::string ValueOr(std::string_view name, std::string fallback) const;
  const std::vector<std::string>& positional() const { return positional_; }
  const std::string& error() const { return error_; }

 private:
  std::vector<std::string> valueOptions_;
  std::vector<std::string> flags_;
  std::vector<std::string> repeatable_;
  std::vector<std::pair<std::string, std::string>> given_;
  std::vector<std::string> positional_;
  std::string error_;
};

// A whole argument as a number: optional sign, digits with a decimal point or
// comma, optional exponent; nothing else may follow. Locale-independent.
bool ParseNumberArgument(std::string_view text, double& value);

// The options of the estimations' diagnostics, for ArgParser: value options
// "diagnostics", "sigma-apriori", "alpha", "power" and the flag "snoop".
std::vector<std::string> DiagnosticsValueOptions();
inline constexpr const char* kSnoopFlag = "snoop";

struct DiagnosticsOptions {
  TestSettings tests;
  bool snoop = false;
  std::string jsonPath;  // --diagnostics, empty when not given
};

// Reads the diagnostics options of a parsed command line. False with
// `problem` (a line for UsageError) on a value that is no number or out of
// its range: --alpha in (0, 0.5), --power in (0, 1), --sigma-apriori > 0.
bool ReadDiagnosticsOptions(const ArgParser& parser, DiagnosticsOptions& options, std::string& problem);

// The lines of the estimations' usage texts that describe those options.
extern const char* const kDiagnosticsUsage;

// Prints "prisk3k-cli: <problem>" and the usage text to the error stream of
// the running program (see ProgramStreams) and returns kExitUsage.
int UsageError(std::string_view usage, std::string_view problem);

// The output and error streams that RunProgram was given, for a subcommand
// that prints something of its own (a usage error, a computed result);
// std::cout and std::cerr outside RunProgram.
std::ostream& ProgramOutput();
std::ostream& ProgramError();

// Makes ProgramOutput()/ProgramError() the given streams for its lifetime,
// then restores the previous ones (RunProgram holds one while it runs).
class ProgramStreams {
 public:
  ProgramStreams(std::ostream& out, std::ostream& err);
  ~ProgramStreams();
  ProgramStreams(const ProgramStreams&) = delete;
  ProgramStreams& operator=(const ProgramStreams&) = delete;

 private:
  std::ostream* previousOut_;
  std::ostream* previousErr_;
};

// Removes the common options from args (anywhere before "--") into common.
// The decimal separator defaults to the environment's locale. False with
// error on a bad value or a missing one.
bool ExtractCommonOptions(std::vector<std::string>& args, CommonOptions& common,
                          std::string& error);

// The options of a run over GIS data: --layer NAME, --columns ID,N,E[,H]
// (or ID,LAT,LON[,H]) and --angles packed|degrees, given to the parser as
// value options (kGisValueOptions). False with the problem on a bad value.
inline const std::vector<std::string> kGisValueOptions{"layer", "columns", "angles"};
bool ParseGisOptions(const ArgParser& parser, GisOptions& options, std::string& problem);

// The kind of a run's data: --kind, else a GIS dataset by its extension (a
// .csv only when its first line names coordinate columns: IsGisDataset),
// else by the extension (.xls/.xlsx workbooks, anything else plain text).
FileKind DataFileKind(const CommonOptions& common, const std::string& dataPath, const GisOptions& options);

// The GIS options belong to GIS data: false with the problem when one is
// given for data of another kind.
bool GisOptionsFitKind(const ArgParser& parser, FileKind kind, std::string& problem);

// The text of the GIS options for a subcommand's usage.
inline constexpr const char* kGisOptionsHelp =
    "GIS and CAD data (GeoPackage .gpkg, Shapefile .shp, GeoJSON .geojson/.json,\n"
    "FlatGeobuf .fgb, DXF .dxf, CSV .csv with a header row): picked by the\n"
    "extension or with --kind=gis; a .csv whose first line names no coordinate\n"
    "columns stays a plain-text point file. The results path's extension gives\n"
    "the output format. Coordinates as GIS has them: x East or longitude\n"
    "(decimal degrees east of Greenwich, ROMA40 too), y North or latitude.\n"
    "  --layer NAME            only this layer of the data\n"
    "  --columns ID,N,E[,H]    the CSV columns by header name (or ID,LAT,LON[,H];\n"
    "                          ID and H may be left empty); default: by the names\n"
    "                          id/nome/name/punto, lat/latitudine, lon/long/\n"
    "                          longitudine, n/nord/north/northing/y, e/est/east/\n"
    "                          easting/x, h/q/quota/height/z/ellh\n"
    "  --angles packed|degrees CSV angles as the point files hold them (packed\n"
    "                          gg.ppssdddd, ROMA40 longitudes from the Rome\n"
    "                          meridian) or in decimal degrees (default)\n";

// Every subcommand of the program, in the order of prisk3k-cli --help.
std::vector<Subcommand> AllSubcommands();

// An option as a help text shows it: "--name" followed, after one blank or
// "=", by a value placeholder in capitals ("--grid PATH", "[--from-zone Z]")
// or by the values it takes, separated by "|" ("--from-coords geo|plane",
// "--kind ascii | excel"). Two blanks or more end the option: what follows is
// its description ("--heights   convert heights too"). An option named more
// than once in the text takes what each mention says.
struct HelpOption {
  std::string name;                  // without the leading "--"
  bool takesValue = false;           // a placeholder or values were shown
  std::string placeholder;           // "PATH", "SYSTEM", ... (empty when none was shown)
  std::vector<std::string> choices;  // the values shown, in order
};
// The options of a help text, in the order of their first mention.
std::vector<HelpOption> OptionsInHelp(std::string_view text);

// The shell's completion (prisk3k-cli --complete WORD...). `words` are the
// words typed after the program name, the last one the word being completed
// (empty at the start of a new word). The candidates come from the help
// texts, a subcommand's usage with the frame's help (`frameHelp`) for the
// options every subcommand takes, so they offer what the help tells: the
// subcommands, the options, the values an option lists, the systems for
// SYSTEM and the ellipsoids for ELLIPSOID. Candidates start with the word
// being completed; the line kCompleteFiles (kCompleteFolders) asks the shell
// for the file (folder) names.
inline constexpr const char* kCompleteFiles = ":files";
inline constexpr const char* kCompleteFolders = ":folders";
std::vector<std::string> CompletionCandidates(const std::vector<std::string>& words,
                                              const std::vector<Subcommand>& subcommands,
                                              std::string_view frameHelp);

// The whole command line over a given subcommand table: args without the
// program name; help and version go to out, messages and usage errors to err.
// Returns the exit status. Main is RunProgram(argv, AllSubcommands(), cout, cerr).
int RunProgram(std::vector<std::string> args, const std::vector<Subcommand>& subcommands,
               std::ostream& out, std::ostream& err);

}  // namespace prisk::cli
