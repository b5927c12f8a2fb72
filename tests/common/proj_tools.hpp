#pragma once
// PROJ's command-line programs (Debian proj-bin: cct, cs2cs, projinfo) run
// as child processes by the tests that check what the program exports for
// PROJ against the program's own computation. Numbers are read back without
// the C library's locale, and the children run with LC_ALL=C.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace prisk::testing {

struct ChildRun {
  int status = -1;  // exit status, -1 when the program could not be run or did not exit
  std::string out, err;
};

// Runs `argv` (argv[0] looked up in PATH) with `input` on its standard input
// and `environment` ("NAME=value") added to (or replacing in) this process's.
inline ChildRun RunChild(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment = {}) {
  namespace fs = std::filesystem;
  static int counter = 0;
  const fs::path base = fs::temp_directory_path() /
                        ("prisk_child_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  const std::string in = base.string() + ".in", out = base.string() + ".out", err = base.string() + ".err";
  std::ofstream(in, std::ios::binary) << input;

  std::vector<std::string> env(environment);
  env.emplace_back("LC_ALL=C");
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& given : env) replaced = replaced || std::string_view(given).substr(0, given.find('=')) == name;
    if (!replaced) env.emplace_back(entry);
  }
  std::vector<std::string> args(argv);
  std::vector<char*> argp, envp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ChildRun run;
  pid_t pid = -1;
  if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  auto slurp = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  run.out = slurp(out);
  run.err = slurp(err);
  for (const std::string& p : {in, out, err}) std::remove(p.c_str());
  return run;
}

// The numbers of a line of output separated by blanks or tabs; a field that
// is not a number (cct's "inf" time) ends the list.
inline std::vector<double> NumbersOf(std::string_view line) {
  std::vector<double> values;
  std::size_t i = 0;
  while (true) {
    i = line.find_first_not_of(" \t\r", i);
    if (i == std::string_view::npos) break;
    const std::size_t end = line.find_first_of(" \t\r", i);
    const std::string_view field = line.substr(i, end == std::string_view::npos ? end : end - i);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (ec != std::errc() || ptr != field.data() + field.size()) break;
    values.push_back(v);
    if (end == std::string_view::npos) break;
    i = end;
  }
  return values;
}

// The output of cct or cs2cs, one entry per input record: its numbers, or
// none for a record PROJ refused (cct: a "# Record n ..." comment followed by
// the reason on a line of its own; cs2cs: "*" fields).
inline std::vector<std::vector<double>> RecordsOf(const std::string& output) {
  std::vector<std::vector<double>> records;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("# Record", 0) == 0) {
      records.emplace_back();
      std::getline(lines, line);  // the reason
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    records.push_back(NumbersOf(line));
  }
  return records;
}

}  // namespace prisk::testing
