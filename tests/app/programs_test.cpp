// The two programs as the shell runs them: the version both print (the
// project's), the help of the desktop program, which needs no display
// (help2man reads it while the programs are built), and its usage errors.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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
      {"--window", "prisk3k: --window needs a window name (see prisk3k --help)\n"},
      {"--window ca_spazi", "prisk3k: unknown window: ca_spazi (see prisk3k --help)\n"},
      {"--window ca_spaz a.GK1", "prisk3k: a grid file opens the conversion window, not ca_spaz (see prisk3k --help)\n"},
  };
  for (const auto& c : cases) {
    const Finished run = Shell(program + " " + c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
  }
}

// A picture of a named window: a tool window, the about window, an example
// window over its tool window. The PNG has the window's size, not the main
// window's (670 wide) nor the screen's.
TEST(Programs, DesktopProgramScreenshotOfANamedWindow) {
  const std::string program = "QT_QPA_PLATFORM=offscreen " + Quoted(PRISK_GUI_PROGRAM);
  const std::string png = ::testing::TempDir() + "prisk3k_window.png";
  std::vector<std::pair<long, long>> sizes;
  for (const char* name : {"avvio", "ca_spaz", "Infofrm", "es_ca_spaz_ex"}) {
    std::remove(png.c_str());
    const Finished run = Shell(program + " --screenshot " + Quoted(png.c_str()) + " --window " + name);
    EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
    FILE* file = fopen(png.c_str(), "rb");
    ASSERT_NE(file, nullptr) << name;
    unsigned char head[24] = {};
    const std::size_t n = fread(head, 1, sizeof head, file);
    fclose(file);
    ASSERT_EQ(n, sizeof head);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG") << name;
    auto big = [&](int at) { return (long(head[at]) << 24) | (long(head[at + 1]) << 16) | (long(head[at + 2]) << 8) | head[at + 3]; };
    sizes.emplace_back(big(16), big(20));  // the IHDR width and height
  }
  for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_NE(sizes[i], sizes[0]) << i;
  EXPECT_NE(sizes[1], sizes[2]);
  EXPECT_NE(sizes[2], sizes[3]);
  std::remove(png.c_str());
}
#endif

}  // namespace
