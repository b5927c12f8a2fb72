// Writing text files: CR LF lines, Windows-1252 bytes, nothing half-written.

#include "datafiles/text_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datafiles/text_encoding.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prisk-textfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    return names;
  }

  fs::path dir_;
};

TEST_F(TextFileTest, CommittedFileHoldsTheLinesEndedByCrLf) {
  const std::string path = (dir_ / "risultati.txt").string();
  {
    TextFileWriter writer(path);
    ASSERT_TRUE(writer.ok()) << writer.error();
    writer.WriteLine("' RISULTATI");
    writer.WriteLine("");
    writer.WriteLine(Utf8ToCp1252("P1  45° 30' 12.0000''  "));
    EXPECT_FALSE(fs::exists(path));  // nothing under the name before Commit
    ASSERT_TRUE(writer.Commit()) << writer.error();
  }
  EXPECT_EQ(Bytes(path), "' RISULTATI\r\n\r\nP1  45\xB0 30' 12.0000''  \r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"risultati.txt"});  // no temporary left
}

TEST_F(TextFileTest, UncommittedRunLeavesNothingAndKeepsTheOldFile) {
  const std::string fresh = (dir_ / "nuovo.txt").string();
  const std::string old = (dir_ / "vecchio.txt").string();
  std::ofstream(old, std::ios::binary) << "contenuto precedente\r\n";
  {
    TextFileWriter a(fresh);
    TextFileWriter b(old);
    ASSERT_TRUE(a.ok() && b.ok());
    a.WriteLine("mezza riga");
    b.WriteLine("mezza riga");
  }  // a run that ended with a message: never committed
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Bytes(old), "contenuto precedente\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"vecchio.txt"});
}

TEST_F(TextFileTest, CommitReplacesAnExistingFile) {
  const std::string path = (dir_ / "parametri.txt").string();
  std::ofstream(path, std::ios::binary) << "una riga molto piu' lunga della nuova\r\n";
  TextFileWriter writer(path);
  writer.WriteLine("1");
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(Bytes(path), "1\r\n");
}

// The temporary name must fit wherever the chosen one fits: a name of 250
// bytes (the limit is 255) is written like any other, and the finished file
// has the permissions of a newly created one, not the temporary's private ones.
TEST_F(TextFileTest, LongNameIsWrittenWithTheUsualPermissions) {
  const std::string name = std::string(246, 'r') + ".txt";
  const std::string path = (dir_ / name).string();
  TextFileWriter writer(path);
  ASSERT_TRUE(writer.ok()) << writer.error();
  writer.WriteLine("P1");
  ASSERT_TRUE(writer.Commit()) << writer.error();
  EXPECT_EQ(Bytes(path), "P1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(TextFileTest, MissingFolderIsReportedAndCreatesNothing) {
  const std::string missing = (dir_ / "non_esiste" / "risultati.txt").string();
  TextFileWriter writer(missing);
  EXPECT_FALSE(writer.ok());
  EXPECT_FALSE(writer.error().empty());
  writer.WriteLine("x");
  EXPECT_FALSE(writer.Commit());
  EXPECT_TRUE(Names().empty());
}

TEST_F(TextFileTest, ReadOnlyFolderIsReportedAndCreatesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const fs::path locked = dir_ / "sola_lettura";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  TextFileWriter refused((locked / "risultati.txt").string());
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(refused.Commit());
  EXPECT_TRUE(fs::is_empty(locked));
  fs::permissions(locked, fs::perms::owner_all);
}

// A folder or a named pipe (as a device node would be) under the chosen name
// is refused before anything is written: renaming onto it would replace the
// node, or fail only once the whole file had been written.
TEST_F(TextFileTest, AnOutputThatIsNoPlainFileIsRefusedAtOnce) {
  const fs::path folder = dir_ / "cartella";
  fs::create_directory(folder);
  const fs::path pipe = dir_ / "tubo";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  for (const fs::path& target : {folder, pipe}) {
    SCOPED_TRACE(target.string());
    TextFileWriter writer(target.string());
    EXPECT_FALSE(writer.ok());
    EXPECT_FALSE(writer.error().empty());
    writer.WriteLine("x");
    EXPECT_FALSE(writer.Commit());
  }
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cartella", "tubo"}));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST(FileErrorMessage, WarningNamingTheFileAndTheReason) {
  const Message m = FileErrorMessage(FileAction::Create, "/dati/risultati.txt", "Permission denied");
  EXPECT_EQ(m.icon, MessageIcon::Warning);
  EXPECT_EQ(m.lines, (std::vector<std::string>{"IMPOSSIBILE CREARE IL FILE", "/dati/risultati.txt",
                                               "Permission denied"}));
  const Message open = FileErrorMessage(FileAction::Open, "dati.txt");
  EXPECT_EQ(open.lines, (std::vector<std::string>{"IMPOSSIBILE APRIRE IL FILE", "dati.txt"}));
}

}  // namespace
}  // namespace prisk
