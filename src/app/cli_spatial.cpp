#include "app/cli.hpp"

namespace prisk::cli {

std::vector<Subcommand> SpatialSubcommands() { return {}; }

}  // namespace prisk::cli
