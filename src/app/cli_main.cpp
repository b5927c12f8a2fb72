#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"

#ifndef PRISK_VERSION
#define PRISK_VERSION "unknown"
#endif

namespace prisk::cli {
namespace {

void PrintHelp(std::ostream& out, const std::vector<Subcommand>& subcommands) {
  out << "Usage: prisk3k-cli SUBCOMMAND [OPTIONS] ARGUMENTS...\n"
         "       prisk3k-cli SUBCOMMAND --help\n"
         "       prisk3k-cli --help | --version\n"
         "\n"
         "Subcommands:\n";
  std::size_t width = 0;
  for (const Subcommand& s : subcommands) width = std::max(width, s.name.size());
  for (const Subcommand& s : subcommands)
    out << "  " << s.name << std::string(width - s.name.size() + 2, ' ') << s.summary << '\n';
  out << "\n"
         "Options every subcommand takes:\n"
         "  --decimal-separator , | .   decimal separator of the numbers written\n"
         "                              (default: the locale's, from LC_ALL,\n"
         "                              LC_NUMERIC or LANG)\n"
         "  --kind ascii | excel        kind of the files (default: by the data\n"
         "                              file's extension, .xls/.xlsx = excel)\n"
         "\n"
         "Messages go to standard error, one line [warning], [information] or\n"
         "[error] and then the message's lines.\n"
         "Exit status: 0 done, 1 a message ended the run, 2 usage error.\n";
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace

int Main(int argc, char** argv) {
  const std::vector<Subcommand> subcommands = AllSubcommands();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  if (args.empty()) {
    PrintHelp(std::cerr, subcommands);
    return kExitUsage;
  }
  const std::string first = args.front();
  if (first == "--help" || first == "-h") {
    PrintHelp(std::cout, subcommands);
    return kExitOk;
  }
  if (first == "--version") {
    std::cout << "prisk3k-cli " PRISK_VERSION "\n";
    return kExitOk;
  }
  const Subcommand* chosen = nullptr;
  for (const Subcommand& s : subcommands)
    if (s.name == first) chosen = &s;
  if (chosen == nullptr) {
    std::cerr << "prisk3k-cli: unknown subcommand '" << first << "' (see prisk3k-cli --help)\n";
    return kExitUsage;
  }
  args.erase(args.begin());
  if (AsksForHelp(args)) {
    std::cout << chosen->usage;
    if (chosen->usage.empty() || chosen->usage.back() != '\n') std::cout << '\n';
    return kExitOk;
  }
  CommonOptions common;
  std::string error;
  if (!ExtractCommonOptions(args, common, error)) return UsageError(chosen->usage, error);
  StreamSink sink(std::cerr);
  std::cout.flush();
  const int status = chosen->run(args, common, sink);
  std::cout.flush();
  return status;
}

}  // namespace prisk::cli
