// The system's file calls: where a write under a path lands, and the
// temporary files that a program ended by a signal removes before it ends.

#include "shell/platform_files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../common/file_bytes.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prisk-platform-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(PlatformFiles, WriteTargetFollowsLinksToTheirEnd) {
  fs::create_directory(dir_ / "dati");
  std::ofstream(P("dati/vero.txt")) << "x";
  fs::create_symlink("vero.txt", P("dati/relativo"));
  fs::create_symlink("dati/relativo", P("catena"));
  fs::create_symlink(P("dati/vero.txt"), P("assoluto"));
  fs::create_symlink("dati/manca.txt", P("sospeso"));
  fs::create_symlink("anello2", P("anello1"));
  fs::create_symlink("anello1", P("anello2"));
  const struct {
    std::string path, target;
  } cases[] = {
      {P("dati/vero.txt"), P("dati/vero.txt")},  // a plain file
      {P("nuovo.txt"), P("nuovo.txt")},          // nothing there yet
      {P("dati/relativo"), P("dati/vero.txt")},  // read from the link's folder
      {P("catena"), P("dati/vero.txt")},         // a link to a link
      {P("assoluto"), P("dati/vero.txt")},
      {P("sospeso"), P("dati/manca.txt")},  // dangling: the file a write creates
      {P("anello1"), P("anello1")},         // a loop: the path itself
      {"relativo.txt", "relativo.txt"},
  };
  for (const auto& c : cases) {
    const std::string target = WriteTarget(c.path);
    // Compared as the file system reads them ("dati/./x" is "dati/x").
    EXPECT_EQ(fs::path(target).lexically_normal(), fs::path(c.target).lexically_normal()) << c.path;
  }
}

// A folder and the missing ones above it; the ones made are listed, outermost
// first, so that a failed run removes only those.
TEST_F(PlatformFiles, CreateFoldersMakesWhatIsMissingAndListsIt) {
  fs::create_directory(dir_ / "c'era");
  std::vector<std::string> made;
  EXPECT_EQ(CreateFolders(P("c'era/a/b/"), made), 0);
  EXPECT_EQ(made, (std::vector<std::string>{P("c'era/a"), P("c'era/a/b")}));
  EXPECT_TRUE(fs::is_directory(dir_ / "c'era" / "a" / "b"));
  made.clear();
  EXPECT_EQ(CreateFolders(P("c'era/a//b"), made), 0);
  EXPECT_TRUE(made.empty());
  std::ofstream(P("file")) << "x";
  EXPECT_EQ(CreateFolders(P("file"), made), ENOTDIR);
  EXPECT_EQ(CreateFolders(P("file/sub"), made), ENOTDIR);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(RemoveFolder(P("c'era/a")), ENOTEMPTY);
  EXPECT_EQ(RemoveFolder(P("c'era/a/b")), 0);
}

TEST_F(PlatformFiles, TemporaryFileTakesThePlaceOfTheTargetOnlyOnCommit) {
  std::ofstream(P("risultati.txt"), std::ios::binary) << "vecchio";
  {
    TemporaryFile file(P("risultati.txt"));
    ASSERT_TRUE(file.ok()) << ErrorText(file.error());
    EXPECT_EQ(fs::path(file.path()).parent_path(), dir_);
    EXPECT_EQ(fs::path(file.path()).filename().string().rfind(".prisk3k-", 0), 0u);
    // Eight parts: more than one call of the system takes at once on some systems.
    EXPECT_TRUE(file.Write({"a", "", "b", "c", "d", "e", "f", "g", "h", "i"}));
    EXPECT_EQ(testing::ReadAll(P("risultati.txt")), "vecchio");
    TemporaryFile moved(std::move(file));  // the temporary file goes with it
    EXPECT_FALSE(file.ok());
    ASSERT_TRUE(moved.Commit()) << ErrorText(moved.error());
  }
  EXPECT_EQ(testing::ReadAll(P("risultati.txt")), "abcdefghi");
  {
    TemporaryFile discarded(P("risultati.txt"));
    ASSERT_TRUE(discarded.Write({"mai"}));
  }
  EXPECT_EQ(testing::ReadAll(P("risultati.txt")), "abcdefghi");
  EXPECT_EQ(Names(), std::vector<std::string>{"risultati.txt"});
}

// A dataset written by name as several files (a Shapefile): the parts the
// library wrote take their places together, a part of the old dataset that
// the new one lacks goes, and nothing of it shows before Commit().
TEST_F(PlatformFiles, TemporaryFileSetPutsEveryPartInPlaceOnCommit) {
  const std::vector<std::string> parts{".shp", ".shx", ".dbf", ".prj", ".cpg"};
  for (const char* old : {"strade.shp", "strade.shx", "strade.dbf", "strade.prj"})
    std::ofstream(P(old), std::ios::binary) << "vecchio";
  fs::permissions(P("strade.dbf"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    TemporaryFileSet set(P("strade.shp"), parts, {".dxf.tmp"});
    ASSERT_TRUE(set.ok()) << ErrorText(set.error());
    EXPECT_EQ(fs::path(set.path()).parent_path(), dir_);
    const std::string stem = set.path().substr(0, set.path().size() - 4);
    EXPECT_EQ(fs::path(stem).filename().string().rfind(".prisk3k-", 0), 0u);
    EXPECT_EQ(set.targets(), (std::vector<std::string>{P("strade.shp"), P("strade.shx"), P("strade.dbf"),
                                                       P("strade.prj"), P("strade.cpg")}));
    for (const char* written : {".shp", ".shx", ".dbf", ".cpg", ".dxf.tmp"})
      std::ofstream(stem + written, std::ios::binary) << "nuovo" << written;
    EXPECT_EQ(testing::ReadAll(P("strade.shp")), "vecchio");
    ASSERT_TRUE(set.Commit()) << ErrorText(set.error());
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"strade.cpg", "strade.dbf", "strade.shp", "strade.shx"}));
  EXPECT_EQ(testing::ReadAll(P("strade.shp")), "nuovo.shp");
  EXPECT_EQ(testing::ReadAll(P("strade.cpg")), "nuovo.cpg");
  // The replaced file's permissions go to its successor.
  EXPECT_EQ(fs::status(P("strade.dbf")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Upper-case names stay upper-case; a set discarded leaves nothing.
  {
    TemporaryFileSet set(P("LIMITI.SHP"), parts);
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(set.targets()[2], P("LIMITI.DBF"));
    std::ofstream(set.path(), std::ios::binary) << "x";
  }
  EXPECT_EQ(Names().size(), 4u);
  // A folder under the chosen name is refused before anything is made.
  fs::create_directory(dir_ / "cartella.gpkg");
  TemporaryFileSet folder(P("cartella.gpkg"), {".gpkg"});
  EXPECT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), EISDIR);
}

// A program ended by SIGINT, SIGTERM or SIGHUP while it writes large files
// removes its temporary files, leaves the file it was replacing as it was,
// and ends by that signal, as it would have without the cleanup.
class CleanupOnSignal : public PlatformFiles, public ::testing::WithParamInterface<int> {
 protected:
  // The sizes of the temporary files in the folder.
  std::vector<std::uintmax_t> TemporarySizes() const {
    std::vector<std::uintmax_t> sizes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec))
      if (e.path().filename().string().rfind(".prisk3k-", 0) == 0) sizes.push_back(e.file_size(ec));
    return sizes;
  }

  // Waits up to 30 s for `ready`, while the child works; a child that never
  // gets there is killed.
  template <typename Ready>
  ::testing::AssertionResult ChildGetsThere(pid_t child, Ready ready) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return ::testing::AssertionFailure() << "the child never made its files";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
  }

  // Sends `signal` to the child: it must end by that signal.
  static ::testing::AssertionResult EndsBy(pid_t child, int signal) {
    if (kill(child, signal) != 0) return ::testing::AssertionFailure() << "kill failed";
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "waitpid failed";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != signal)
      return ::testing::AssertionFailure() << "status " << status;
    return ::testing::AssertionSuccess();
  }
};

TEST_P(CleanupOnSignal, NoTemporaryFileIsLeftAndTheOldFileIsKept) {
  const int signal = GetParam();
  std::ofstream(P("risultati.txt"), std::ios::binary) << "vecchio\r\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallTemporaryFileCleanup();
    TemporaryFile replacing(P("risultati.txt"));
    TemporaryFile fresh(P("nuovo.txt"));
    const std::string chunk(1 << 20, 'x');
    // Writes until the signal comes; past 64 MiB each it waits for it.
    for (int i = 0; i < 64; ++i)
      if (!replacing.Write({chunk}) || !fresh.Write({chunk})) _exit(3);
    for (;;) pause();
  }
  // Mid-run: both temporary files exist and hold a few megabytes.
  ASSERT_TRUE(ChildGetsThere(child, [&] {
    const std::vector<std::uintmax_t> sizes = TemporarySizes();
    return sizes.size() == 2 && std::all_of(sizes.begin(), sizes.end(), [](auto s) { return s >= (4u << 20); });
  }));
  EXPECT_TRUE(EndsBy(child, signal));
  EXPECT_EQ(Names(), std::vector<std::string>{"risultati.txt"});
  EXPECT_EQ(testing::ReadAll(P("risultati.txt")), "vecchio\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, CleanupOnSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT    ? "SIGINT"
                                              : info.param == SIGTERM ? "SIGTERM"
                                                                      : "SIGHUP");
                         });

// The parts a library writes under a set's stem go too, though the set
// never opened them.
TEST_F(CleanupOnSignal, ThePartsOfATemporaryFileSetGo) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallTemporaryFileCleanup();
    TemporaryFileSet set(P("strade.shp"), {".shp", ".shx", ".dbf"});
    if (!set.ok()) _exit(3);
    const std::string stem = set.path().substr(0, set.path().size() - 4);
    for (const char* part : {".shp", ".shx", ".dbf"}) std::ofstream(stem + part) << "x";
    for (;;) pause();
  }
  ASSERT_TRUE(ChildGetsThere(child, [&] { return TemporarySizes().size() >= 4; }));
  EXPECT_TRUE(EndsBy(child, SIGTERM));
  EXPECT_TRUE(Names().empty()) << Names().size() << " names left";
}

// An export holds many files under temporary names until the last
// one is finished: every one of them goes on a signal, not only the first
// few the cleanup list had room for at start.
TEST_F(CleanupOnSignal, HundredsOfTemporaryFilesAllGo) {
  constexpr int kFiles = 1000;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallTemporaryFileCleanup();
    std::vector<TemporaryFile> files;
    files.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
      files.emplace_back(P("griglia" + std::to_string(i) + ".gsb"));
      // Finished (closed) as the export finishes them, so no descriptor limit applies.
      if (!files.back().ok() || !files.back().Finish()) _exit(3);
    }
    for (;;) pause();
  }
  ASSERT_TRUE(ChildGetsThere(child, [&] { return TemporarySizes().size() >= static_cast<std::size_t>(kFiles); }));
  EXPECT_TRUE(EndsBy(child, SIGTERM));
  EXPECT_TRUE(Names().empty()) << Names().size() << " names left";
}

// A signal the program was started to ignore (nohup) stays ignored.
TEST(CleanupSignals, ASignalIgnoredAtStartStaysIgnored) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    InstallTemporaryFileCleanup();
    ::raise(SIGHUP);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace prisk
