#include "app/cli.hpp"

namespace prisk::cli {

int Main(int, char**) { return kExitUsage; }

}  // namespace prisk::cli
