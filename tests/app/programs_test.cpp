// The two programs as the shell runs them: the version both print (the
// project's), the help of the desktop program, which needs no display
// (help2man reads it while the programs are built), and its usage errors.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>

#include "shell/version.hpp"

namespace {

struct Finished {
  int status = -1;
  std::string output;  // standard output and error
};

// Runs `command` through the shell.
Finished Shell(const std::string& command) {
  Finished run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const char* path) { return "'" + std::string(path) + "'"; }

TEST(Programs, CommandLinePrintsTheProjectVersion) {
  const Finished run = Shell(Quoted(PRISK_CLI_PROGRAM) + " --version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, std::string("prisk3k-cli ") + prisk::kProgramVersion + "\n");
}

#ifdef PRISK_GUI_PROGRAM
TEST(Programs, DesktopProgramHelpAndVersionNeedNoDisplay) {
  // The X11 platform without a display would end the program at its start.
  const std::string noDisplay = "env -u WAYLAND_DISPLAY DISPLAY= QT_QPA_PLATFORM=xcb " + Quoted(PRISK_GUI_PROGRAM);
  const Finished version = Shell(noDisplay + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("prisk3k ") + prisk::kProgramVersion + "\n");
  const Finished help = Shell(noDisplay + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: prisk3k [FILE]\n", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("Exit status:"), std::string::npos);
}

TEST(Programs, DesktopProgramUsageErrors) {
  const std::string program = "QT_QPA_PLATFORM=offscreen " + Quoted(PRISK_GUI_PROGRAM);
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--nessuna", "prisk3k: unknown option --nessuna (see prisk3k --help)\n"},
      {"a.GK1 b.GK1", "prisk3k: one file at most: b.GK1 (see prisk3k --help)\n"},
      {"--screenshot", "prisk3k: --screenshot needs a file name (see prisk3k --help)\n"},
  };
  for (const auto& c : cases) {
    const Finished run = Shell(program + " " + c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
  }
}
#endif

}  // namespace
