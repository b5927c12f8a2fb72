#pragma once
// The frame of prisk3k-cli: common options, subcommand table, message printing.

#include <optional>
#include <string>
#include <vector>

#include "datafiles/file_kind.hpp"
#include "shell/messages.hpp"

namespace prisk::cli {

// Options every subcommand takes, parsed (and removed from the arguments) by
// the frame before the subcommand runs.
struct CommonOptions {
  char decimalSeparator = '.';   // --decimal-separator, else the environment's locale
  // --kind ascii|excel|gis; else by the data file (DataFileKind).
  std::optional<FileKind> kind;
};

// Exit statuses.
inline constexpr int kExitOk = 0;       // the run completed and wrote its files
inline constexpr int kExitMessage = 1;  // a message ended the run
inline constexpr int kExitUsage = 2;    // a usage error

struct Subcommand {
  std::string name;
  std::string summary;  // one line for prisk3k-cli --help
  std::string usage;    // full text for prisk3k-cli NAME --help
  // args: what remains after the common options. Usage errors are printed to
  // standard error by the subcommand, which returns kExitUsage.
  int (*run)(const std::vector<std::string>& args, const CommonOptions& common, MessageSink& sink);
};

// Each tool contributes its subcommands (cli_<tool>.cpp).
std::vector<Subcommand> ConvertSubcommands();  // convert, point
std::vector<Subcommand> SpatialSubcommands();  // spatial-estimate, spatial-apply
std::vector<Subcommand> PlaneSubcommands();    // plane-estimate, plane-apply
std::vector<Subcommand> GridExportSubcommands();  // grid-export

// The whole program: returns the exit status.
int Main(int argc, char** argv);

}  // namespace prisk::cli
