/*
 * Dispatches the command line. No arguments, or a first word of --help or -h, prints the general
 * help; --complete prints shell completion candidates computed from that same help text; --version
 * prints the version. Otherwise the first word names a subcommand: its usage answers a --help
 * before "--", the common options are extracted from the remaining words, and the rest go to its
 * run function with a StreamSink writing messages to err. Main collects argv and passes every
 * subcommand from AllSubcommands.
 */
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "shell/platform_files.hpp"
#include "shell/version.hpp"

namespace prisk::cli {
namespace {

void PrintHelp(std::ostream& out, const std::vector<Subcommand>& subcommands) {
  // The usage lines as GNU programs write them ("or:"), which help2man reads
  // into the synopsis of the manual page.
  out << "Usage: prisk3k-cli SUBCOMMAND [OPTIONS] ARGUMENTS...\n"
         "  or:  prisk3k-cli SUBCOMMAND --help\n"
         "  or:  prisk3k-cli --help | --version\n"
         "\n"
         "Subcommands:\n";
  // The summaries line up two spaces after the longest name. With "point" (5) and "convert" (7),
  // width is 7, so "point" is followed by 7 - 5 + 2 = 4 spaces and "convert" by 2.
  std::size_t width = 0;
  for (const Subcommand& s : subcommands) width = std::max(width, s.name.size());
  for (const Subcommand& s : subcommands)
    out << "  " << s.name << std::string(width - s.name.size() + 2, ' ') << s.summary << '\n';
  // CompletionCandidates reads this text as frameHelp and merges these options into every
  // subcommand's options. So "," and "." become the offered values of --decimal-separator, and
  // ascii, excel and gis those of --kind. --version is removed there and --help kept.
  out << "\n"
         "Options every subcommand takes:\n"
         "  --decimal-separator , | .   decimal separator of the numbers written\n"
         "                              (default: the locale's, from LC_ALL,\n"
         "                              LC_NUMERIC or LANG)\n"
         "  --kind ascii | excel | gis  kind of the files (default: by the data\n"
         "                              file's extension, .xls/.xlsx = excel;\n"
         "                              .gpkg .shp .geojson .json .fgb .dxf = gis,\n"
         "                              and .csv with a header naming coordinate\n"
         "                              columns; a parameter file keeps its own\n"
         "                              kind by its extension with gis data)\n"
         "\n"
         "Messages go to standard error, one line [warning], [information],\n"
         "[error] or [message] (a box without an icon) and then the message's lines.\n"
         "Exit status: 0 done, 1 a message ended the run, 2 usage error.\n";
}

// Only words before "--" count. "convert --from ROMA40 -h" asks for help, but "point -- -h" does
// not, so a value written after "--" is never taken for a help request.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace

int RunProgram(std::vector<std::string> args, const std::vector<Subcommand>& subcommands,
               std::ostream& out, std::ostream& err) {
  // With nothing asked, the help goes to err and the exit status is the usage error, unlike an
  // explicit --help.
  if (args.empty()) {
    PrintHelp(err, subcommands);
    return kExitUsage;
  }
  const std::string first = args.front();
  if (first == "--help" || first == "-h") {
    PrintHelp(out, subcommands);
    return kExitOk;
  }
  if (first == "--complete") {
    // For the shell's completion (bash-completion/prisk3k-cli), not listed
    // in the help: the candidates for the last of the words that follow.
    std::ostringstream help;
    // The help is rendered into a string so completion reads exactly the text the user sees,
    // including the subcommand list.
    PrintHelp(help, subcommands);
    args.erase(args.begin());
    for (const std::string& c : CompletionCandidates(args, subcommands, help.str())) out << c << '\n';
    return kExitOk;
  }
  if (first == "--version") {
    out << "prisk3k-cli " << kProgramVersion << '\n';
    return kExitOk;
  }
  // With two subcommands of the same name, the loop keeps the last one.
  const Subcommand* chosen = nullptr;
  for (const Subcommand& s : subcommands)
    if (s.name == first) chosen = &s;
  if (chosen == nullptr) {
    err << "prisk3k-cli: unknown subcommand '" << first << "' (see prisk3k-cli --help)\n";
    return kExitUsage;
  }
  args.erase(args.begin());
  if (AsksForHelp(args)) {
    out << chosen->usage;
    if (chosen->usage.empty() || chosen->usage.back() != '\n') out << '\n';
    return kExitOk;
  }
  CommonOptions common;
  std::string error;
  if (!ExtractCommonOptions(args, common, error)) {
    err << "prisk3k-cli: " << error << '\n' << chosen->usage;
    if (chosen->usage.empty() || chosen->usage.back() != '\n') err << '\n';
    return kExitUsage;
  }
  StreamSink sink(err);
  const ProgramStreams streams(out, err);
  out.flush();
  const int status = chosen->run(args, common, sink);
  out.flush();
  return status;
}

int Main(int argc, char** argv) {
  // Ctrl+C, a kill or a closed terminal leave no temporary file behind.
  InstallTemporaryFileCleanup();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RunProgram(std::move(args), AllSubcommands(), std::cout, std::cerr);
}

}  // namespace prisk::cli
