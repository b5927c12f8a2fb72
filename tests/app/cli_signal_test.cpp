// The programs themselves, ended by SIGINT, SIGTERM or SIGHUP: prisk3k-cli
// stopped in the middle of a large conversion leaves no temporary file and
// the results file of an earlier run as it was; both programs end by the
// signal, as they would without the cleanup.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string SignalName(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// Starts `program` with `args`, its output and messages thrown away.
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& extraEnvironment = {}) {
  std::vector<char*> argv;
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env(extraEnvironment);
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The signals whose handler the process has installed (Linux: "SigCgt" in
// /proc/PID/status), as a mask with bit (signal - 1).
std::uint64_t CaughtSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

// Writes `first` and then the lines line(1) ... line(1 000 000) to `path`,
// a megabyte at a time: data files long enough for a signal to come mid-run.
template <typename Line>
void WriteLines(const std::string& path, std::string first, Line line) {
  std::ofstream data(path, std::ios::binary);
  std::string block = std::move(first);
  for (int i = 1; i <= 1000000; ++i) {
    block += line(i);
    if (block.size() > (1 << 20)) {
      data << block;
      block.clear();
    }
  }
  data << block;
}

class ProgramSignal : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prisk-signal-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  // The bytes of the temporary files in the folder (a GIS run may write
  // several under one stem), -1 when there is none.
  std::intmax_t TemporarySize() const {
    std::intmax_t total = -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec))
      if (e.path().filename().string().rfind(".prisk3k-", 0) == 0) {
        const auto size = e.file_size(ec);
        total = std::max<std::intmax_t>(total, 0) + (ec ? 0 : static_cast<std::intmax_t>(size));
      }
    return total;
  }

  // Waits until the child's temporary files hold a megabyte, then stops it
  // (SIGSTOP), so that the signal under test surely comes mid-run.
  ::testing::AssertionResult StoppedMidRun() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (TemporarySize() < (1 << 20)) {
      if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << "no temporary file grew";
      if (waitpid(child_, nullptr, WNOHANG) != 0)
        return ::testing::AssertionFailure() << "the run ended before it could be interrupted";
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (kill(child_, SIGSTOP) != 0) return ::testing::AssertionFailure() << "kill failed";
    int status = 0;
    if (waitpid(child_, &status, WUNTRACED) != child_ || !WIFSTOPPED(status))
      return ::testing::AssertionFailure() << "the run ended before it could be interrupted";
    return ::testing::AssertionSuccess();
  }

  // Ends the child with the signal under test; true when it ended by it.
  ::testing::AssertionResult EndsBy(int signal) {
    if (kill(child_, signal) != 0) return ::testing::AssertionFailure() << "kill failed";
    if (kill(child_, SIGCONT) != 0) return ::testing::AssertionFailure() << "kill failed";
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t ended = 0;
    while ((ended = waitpid(child_, &status, WNOHANG)) == 0) {
      if (std::chrono::steady_clock::now() > deadline)
        return ::testing::AssertionFailure() << "still running after " << SignalName(signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    child_ = -1;
    if (ended < 0) return ::testing::AssertionFailure() << "waitpid failed";
    if (WIFSIGNALED(status) && WTERMSIG(status) == signal) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << status;
  }

  fs::path dir_;
  pid_t child_ = -1;
};

// One million points of ETRF89 to convert to plane coordinates (no grid
// needed), about 30 MB; the results file of an earlier run, private to its
// owner. The conversion is stopped (SIGSTOP) once its temporary file holds
// a megabyte, so that the signal surely comes in the middle of the run, then
// sent the signal and continued.
TEST_P(ProgramSignal, CommandLineRunLeavesNoTemporaryFile) {
  const int signal = GetParam();
  WriteLines(P("punti.txt"), "", [](int i) {
    return "P" + std::to_string(i) + " 45." + std::to_string(1000000 + i % 5000000) + " 9." +
           std::to_string(2000000 + i % 3000000) + "\r\n";
  });
  const std::string results = P("risultati.txt");
  std::ofstream(results, std::ios::binary) << "risultati precedenti\r\n";
  ASSERT_EQ(chmod(results.c_str(), 0600), 0);

  // One converting thread: the run is longer and leaves a processor to this test.
  child_ = Start(PRISK_CLI_PROGRAM, {"convert", "--threads", "1", "--kind", "ascii", "--decimal-separator", ".",
                                     "--from", "ETRF89", "--from-coords", "geo", "--to", "ETRF89", "--to-coords",
                                     "plane", P("punti.txt"), results});
  ASSERT_GT(child_, 0);
  ASSERT_TRUE(StoppedMidRun());
  ASSERT_GT(TemporarySize(), 0);

  EXPECT_TRUE(EndsBy(signal));
  EXPECT_EQ(TemporarySize(), -1);
  std::ifstream in(results, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "risultati precedenti\r\n");
  struct stat st {};
  ASSERT_EQ(stat(results.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A GIS run, in the module the program loads for it: the GeoPackage it
// writes under its temporary stem goes on the signal too, and the previous
// output stays as it was.
TEST_P(ProgramSignal, GisRunLeavesNoTemporaryFile) {
  const int signal = GetParam();
  WriteLines(P("punti.csv"), "id,lat,lon\r\n", [](int i) {
    return "P" + std::to_string(i) + ",45." + std::to_string(100000 + i % 800000) + ",9." +
           std::to_string(200000 + i % 700000) + "\r\n";
  });
  const std::string results = P("punti.gpkg");
  std::ofstream(results, std::ios::binary) << "geopackage precedente";
  child_ = Start(PRISK_CLI_PROGRAM, {"convert", "--threads", "1", "--from", "ETRF89", "--from-coords", "geo", "--to",
                                     "ETRF89", "--to-coords", "plane", "--to-zone", "1", P("punti.csv"), results});
  ASSERT_GT(child_, 0);
  ASSERT_TRUE(StoppedMidRun());
  EXPECT_TRUE(EndsBy(signal));
  EXPECT_EQ(TemporarySize(), -1);
  std::ifstream in(results, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "geopackage precedente");
}

#ifdef PRISK_GUI_PROGRAM
// The desktop program (offscreen) ends by Ctrl+C, a kill or a closed
// terminal as it did before it handled these signals.
TEST_P(ProgramSignal, DesktopProgramStillEndsByTheSignal) {
  const int signal = GetParam();
  child_ = Start(PRISK_GUI_PROGRAM, {}, {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_GT(child_, 0);
  const std::uint64_t handled = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1)) | (1ULL << (SIGHUP - 1));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((CaughtSignals(child_) & handled) != handled) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the handlers were never installed";
    ASSERT_EQ(waitpid(child_, nullptr, WNOHANG), 0) << "the program ended by itself";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(EndsBy(signal));
}
#endif

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return SignalName(info.param); });

}  // namespace
