#include "app/cli.hpp"

namespace prisk::cli {

std::vector<Subcommand> PlaneSubcommands() { return {}; }

}  // namespace prisk::cli
