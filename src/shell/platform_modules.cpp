// POSIX implementation of platform_modules.hpp.

#include "shell/platform_modules.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prisk {

// Reads the /proc/self/exe link into a 4096-byte buffer. A failed read gives an empty string. So
// does a read that fills the whole buffer, since it may be cut short. So does a path with no '/'.
// Example: "/opt/p/bin/prisk" gives "/opt/p/bin/".
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void* LoadModuleSymbol(const std::vector<std::string>& paths, const char* name, std::string& error) {
  error.clear();
  for (const std::string& path : paths) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) continue;
    // Its own names first: the module keeps to the code it was built with.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      error = why != nullptr ? why : path;
      continue;
    }
    if (void* symbol = ::dlsym(module, name)) return symbol;
    error = path + ": " + name;
  }
  // Reached with an empty error only when every path was skipped as empty or missing: error then
  // names the first path, or the symbol when the list itself is empty.
  if (error.empty()) error = paths.empty() ? std::string(name) : paths.front();
  return nullptr;
}

}  // namespace prisk
