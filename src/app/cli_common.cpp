/*
 * Implements the shared machinery of the command line: a sink that prints messages as text, an
 * option parser, readers for numbers and for the diagnostics and GIS options, and redirection of
 * the program's output and error streams. Arguments first pass through ExtractCommonOptions, which
 * strips --decimal-separator and --kind, then through an ArgParser built from a subcommand's
 * option names; ReadDiagnosticsOptions, ParseGisOptions and GisOptionsFitKind then read that
 * parser. ProgramOutput and ProgramError read two file-scope pointers that a ProgramStreams object
 * swaps for its lifetime, so UsageError writes wherever the current holder points.
 */
#include "app/cli_common.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <ostream>

#include "datafiles/gis_format.hpp"
#include "shell/paths.hpp"

namespace prisk::cli {

StreamSink::StreamSink(std::ostream& out) : out_(out) {}

// Flushes after every message so it appears in order with anything else written to the same
// stream; shown_ counts every message printed.
void StreamSink::Show(const Message& message) {
  out_ << '[' << IconName(message.icon) << ']';
  if (!message.title.empty()) out_ << ' ' << message.title;
  out_ << '\n';
  for (const std::string& line : message.lines) out_ << line << '\n';
  out_.flush();
  ++shown_;
}

ArgParser::ArgParser(std::vector<std::string> valueOptions, std::vector<std::string> flags,
                     std::vector<std::string> repeatable)
    : valueOptions_(std::move(valueOptions)), flags_(std::move(flags)), repeatable_(std::move(repeatable)) {}

// Clears the results of any earlier call so a parser can be reused; parsing stops at the first
// error, leaving given_ with the options read before it.
bool ArgParser::Parse(const std::vector<std::string>& args) {
  given_.clear();
  positional_.clear();
  error_.clear();
  const auto contains = [](const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Every argument after "--" is positional, even one that starts with "--".
    if (arg == "--") {
      positional_.insert(positional_.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    // Anything shorter than three characters or not opening with "--" is positional, so "-", "-x"
    // and a negative number such as "-1.5" all pass through as positionals.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      positional_.push_back(arg);
      continue;
    }
    const std::size_t eq = arg.find('=');
    // The name runs from after "--" to the first "=": "--alpha=0.01" gives "alpha" with value
    // "0.01", and "--snoop" gives "snoop".
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    // Checked against the options already stored, so the second mention fails unless its name is
    // in repeatable_; an unknown name is never stored and fails below instead.
    if (Has(name) && !contains(repeatable_, name)) {
      error_ = "option --" + name + " given twice";
      return false;
    }
    if (contains(flags_, name)) {
      if (eq != std::string::npos) {
        error_ = "option --" + name + " takes no value";
        return false;
      }
      // A flag is stored with an empty value so Has finds it.
      given_.emplace_back(name, std::string());
    } else if (contains(valueOptions_, name)) {
      if (eq != std::string::npos) {
        given_.emplace_back(name, arg.substr(eq + 1));
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value whatever it looks like, even "--" or another
        // option name.
        given_.emplace_back(name, args[++i]);
      } else {
        error_ = "option --" + name + " needs a value";
        return false;
      }
    } else {
      error_ = "unknown option --" + name;
      return false;
    }
  }
  return true;
}

bool ArgParser::Has(std::string_view name) const {
  return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

std::optional<std::string> ArgParser::Value(std::string_view name) const {
  for (const auto& g : given_)
    if (g.first == name) return g.second;
  return std::nullopt;
}

std::vector<std::string> ArgParser::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& g : given_)
    if (g.first == name) values.push_back(g.second);
  return values;
}

std::string ArgParser::ValueOr(std::string_view name, std::string fallback) const {
  std::optional<std::string> v = Value(name);
  return v ? *v : std::move(fallback);
}

bool ParseNumberArgument(std::string_view text, double& value) {
  std::string t(text);
  // Commas become points, so "1,5" reads 1.5, while "1,2,3" becomes "1.2.3" and is refused because
  // text is left over.
  std::replace(t.begin(), t.end(), ',', '.');
  // std::from_chars accepts a leading '-' but not '+', so a '+' is skipped here.
  std::size_t start = !t.empty() && t[0] == '+' ? 1 : 0;
  // Digits or a point must open the number (after its sign): no "inf", "nan".
  const std::size_t body = start < t.size() && t[start] == '-' && start == 0 ? 1 : start;
  if (body >= t.size() || !(std::isdigit(static_cast<unsigned char>(t[body])) || t[body] == '.'))
    return false;
  const char* first = t.data() + start;
  const char* last = t.data() + t.size();
  double v = 0;
  const auto res = std::from_chars(first, last, v, std::chars_format::general);
  // The whole text must be consumed: "12m" fails, and so does a value outside the range of double.
  if (res.ec != std::errc() || res.ptr != last) return false;
  value = v;
  return true;
}

std::vector<std::string> DiagnosticsValueOptions() { return {"diagnostics", "sigma-apriori", "alpha", "power"}; }

const char* const kDiagnosticsUsage =
    "  --diagnostics FILE.json  the diagnostics also as JSON (every run writes them\n"
    "                     beside REPORT as REPORT_diagnostica.txt, .xlsx or .xls)\n"
    "  --sigma-apriori M  a-priori standard deviation of a coordinate, metres: Baarda's\n"
    "                     w-test and the global test (default: sigma0, Pope's tau-test)\n"
    "  --alpha A          significance of each residual's test, two-sided,\n"
    "                     0 < A < 0.5 (default 0.001)\n"
    "  --power B          power for the minimal detectable bias, 0 < B < 1 (default 0.80)\n"
    "  --snoop            data snooping: remove the point with the largest |w| above the\n"
    "                     critical value and estimate again while one is left\n";

bool ReadDiagnosticsOptions(const ArgParser& parser, DiagnosticsOptions& options, std::string& problem) {
  // Resets to defaults first, so any option not given keeps the TestSettings default and the snoop
  // flag its parsed state.
  options = DiagnosticsOptions{};
  options.snoop = parser.Has(kSnoopFlag);
  if (const std::optional<std::string> json = parser.Value("diagnostics")) {
    if (json->empty()) {
      problem = "--diagnostics needs a file name";
      return false;
    }
    options.jsonPath = *json;
  }
  struct Numeric {
    const char* name;
    bool (*valid)(double);
    const char* range;
  };
  const Numeric numerics[] = {{"sigma-apriori", &ValidSigmaApriori, "must be greater than 0"},
                              {"alpha", &ValidAlpha, "must be greater than 0 and less than 0.5"},
                              {"power", &ValidPower, "must be greater than 0 and less than 1"}};
  // Each given value is parsed, then range-checked by its validator, then stored; the first
  // failure stops with problem set.
  for (const Numeric& n : numerics) {
    const std::optional<std::string> text = parser.Value(n.name);
    if (!text) continue;
    double value = 0;
    if (!ParseNumberArgument(*text, value)) {
      problem = std::string("not a number for --") + n.name + ": " + *text;
      return false;
    }
    if (!n.valid(value)) {
      problem = std::string("--") + n.name + " " + n.range;
      return false;
    }
    if (std::string_view(n.name) == "sigma-apriori") options.tests.sigmaApriori = value;
    if (std::string_view(n.name) == "alpha") options.tests.alpha = value;
    if (std::string_view(n.name) == "power") options.tests.power = value;
  }
  return true;
}

namespace {
// Default to the standard streams; only ProgramStreams changes them.
std::ostream* g_output = &std::cout;
std::ostream* g_error = &std::cerr;
}  // namespace

std::ostream& ProgramOutput() { return *g_output; }
std::ostream& ProgramError() { return *g_error; }

// Saves the current pointers so nested holders restore them in reverse order; copying is deleted
// so each restore happens once.
ProgramStreams::ProgramStreams(std::ostream& out, std::ostream& err)
    : previousOut_(g_output), previousErr_(g_error) {
  g_output = &out;
  g_error = &err;
}

ProgramStreams::~ProgramStreams() {
  g_output = previousOut_;
  g_error = previousErr_;
}

int UsageError(std::string_view usage, std::string_view problem) {
  std::ostream& err = ProgramError();
  err << "prisk3k-cli: " << problem << '\n';
  if (!usage.empty()) {
    err << usage;
    // A newline is added only when the usage text lacks one, so the text always ends a line.
    if (usage.back() != '\n') err << '\n';
  }
  err.flush();
  return kExitUsage;
}

bool ExtractCommonOptions(std::vector<std::string>& args, CommonOptions& common,
                          std::string& error) {
  // Both outputs are reset before scanning so nothing from an earlier call carries over; a
  // repeated common option overwrites the previous value.
  common.decimalSeparator = DecimalSeparatorFromEnvironment();
  common.kind.reset();
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // The "--" itself is kept in rest, so the subcommand's ArgParser still sees where its
      // options end.
      rest.insert(rest.end(), args.begin() + static_cast<long>(i), args.end());
      break;
    }
    std::string name;
    for (const char* option : {"--decimal-separator", "--kind"}) {
      const std::string o = option;
      // Only the exact name or the name followed by "=" matches; "--kinds" stays in rest for the
      // subcommand's parser.
      if (arg == o || arg.compare(0, o.size() + 1, o + "=") == 0) name = o;
    }
    if (name.empty()) {
      rest.push_back(arg);
      continue;
    }
    std::string value;
    // Longer than the name means the "=value" form; "--kind=" yields an empty value, which the
    // checks below refuse.
    if (arg.size() > name.size()) {
      value = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = "option " + name + " needs a value";
      return false;
    }
    if (name == "--decimal-separator") {
      if (value != "," && value != ".") {
        error = "--decimal-separator takes ',' or '.', not '" + value + "'";
        return false;
      }
      common.decimalSeparator = value[0];
    } else {
      if (value == "ascii") {
        common.kind = FileKind::Ascii;
      } else if (value == "excel") {
        common.kind = FileKind::Excel;
      } else if (value == "gis") {
        common.kind = FileKind::Gis;
      } else {
        error = "--kind takes ascii, excel or gis, not '" + value + "'";
        return false;
      }
    }
  }
  args = std::move(rest);
  return true;
}

bool ParseGisOptions(const ArgParser& parser, GisOptions& options, std::string& problem) {
  // The layer is reset to empty, but columns and anglesPacked keep the caller's values when their
  // options are absent.
  options.layer = parser.ValueOr("layer", "");
  if (auto columns = parser.Value("columns")) {
    if (!ParseCsvColumnNames(*columns, options.columns)) {
      problem = "--columns takes ID,N,E[,H] or ID,LAT,LON[,H] (ID and H may be empty), not '" + *columns + "'";
      return false;
    }
  }
  if (auto angles = parser.Value("angles")) {
    if (*angles != "packed" && *angles != "degrees") {
      problem = "--angles takes packed or degrees, not '" + *angles + "'";
      return false;
    }
    options.anglesPacked = *angles == "packed";
  }
  return true;
}

// An explicit --kind wins, then detection of a GIS dataset, then the path's extension.
FileKind DataFileKind(const CommonOptions& common, const std::string& dataPath, const GisOptions& options) {
  if (common.kind) return *common.kind;
  if (IsGisDataset(dataPath, options.columns)) return FileKind::Gis;
  return FileKindForPath(dataPath);
}

bool GisOptionsFitKind(const ArgParser& parser, FileKind kind, std::string& problem) {
  // For any other kind, the first GIS option found is reported, even one given an empty value.
  if (kind == FileKind::Gis) return true;
  for (const char* option : {"layer", "columns", "angles"}) {
    if (parser.Has(option)) {
      problem = std::string("--") + option + " goes only with GIS data (--kind gis, or a GIS file's extension)";
      return false;
    }
  }
  return true;
}

std::vector<Subcommand> AllSubcommands() {
  std::vector<Subcommand> all;
  // The tables are joined in this fixed order, which is the order of prisk3k-cli --help.
  for (auto list : {ConvertSubcommands(), SpatialSubcommands(), PlaneSubcommands(), GridExportSubcommands()})
    for (auto& s : list) all.push_back(std::move(s));
  return all;
}

}  // namespace prisk::cli
