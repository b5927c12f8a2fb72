#include "app/cli.hpp"

namespace prisk::cli {

std::vector<Subcommand> ConvertSubcommands() { return {}; }

}  // namespace prisk::cli
