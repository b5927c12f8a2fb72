#pragma once
// Modules the program loads while it runs: shared objects opened with the
// system's dynamic loader (dlopen on POSIX), the one place the program calls
// it. A module loaded stays for the rest of the run.

#include <string>
#include <vector>

namespace prisk {

// The folder of the running program, with its trailing '/' (empty when the
// system does not tell).
std::string ProgramFolder();

// Opens the first of `paths` that exists (with the libraries it needs) and
// gives the address of its symbol `name`: null, with the loader's words in
// `error`, when no path names a module that loads and has it.
void* LoadModuleSymbol(const std::vector<std::string>& paths, const char* name, std::string& error);

}  // namespace prisk
