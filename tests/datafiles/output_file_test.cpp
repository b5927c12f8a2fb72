// Every writer that puts a finished file in place of the chosen one (plain
// text, .xlsx, .xls) keeps what the user set up around that file: the
// permissions (and, where the system allows, the group) of the file it
// replaces, and a symbolic link, whose target takes the new contents.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/data_files.hpp"
#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;

struct WriterCase {
  const char* name;
  const char* extension;
  const char* magic;  // the first bytes of a file the writer made
};

class OutputFile : public ::testing::TestWithParam<WriterCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prisk-output-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& stem) const { return (dir_ / (stem + GetParam().extension)).string(); }

  // One small file through the writer under test.
  void Write(const std::string& path) const {
    const std::string extension = GetParam().extension;
    if (extension == ".txt") {
      TextFileWriter writer(path);
      writer.WriteLine("P1 45.3 9.1");
      ASSERT_TRUE(writer.Commit()) << writer.error();
      return;
    }
    std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(path);
    book->WriteText(1, 1, "P1");
    book->WriteNumber(1, 2, 45.3);
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool WrittenByTheWriter(const std::string& path) {
    return Bytes(path).rfind(GetParam().magic, 0) == 0;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // Every name in the folder and its subfolders, temporary files included.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      names.push_back(e.path().lexically_relative(dir_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_P(OutputFile, ReplacedFileKeepsItsPermissions) {
  const std::string path = File("risultati");
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0444}}) {
    std::ofstream(path, std::ios::binary) << "vecchio\r\n";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    Write(path);
    EXPECT_TRUE(WrittenByTheWriter(path)) << std::oct << mode;
    EXPECT_EQ(Mode(path), mode) << std::oct << mode;
    fs::remove(path);
  }
  // A new file has the permissions the system gives a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  Write(path);
  EXPECT_EQ(Mode(path), 0666 & ~mask);
  EXPECT_EQ(Names(), std::vector<std::string>{fs::path(path).filename().string()});
}

TEST_P(OutputFile, ReplacedFileKeepsItsGroupWhereTheSystemAllows) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can hand a file to another group here";
  const std::string path = File("condiviso");
  std::ofstream(path, std::ios::binary) << "vecchio\r\n";
  const gid_t other = 65534;  // nogroup
  ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), other), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  Write(path);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, other);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link to a link to the file, both relative: the links stay as they were,
// the file at the end of the chain takes the new contents and keeps its
// permissions, and the temporary file was made beside it (nothing is left in
// either folder).
TEST_P(OutputFile, WritesThroughSymbolicLinks) {
  fs::create_directory(dir_ / "dati");
  const std::string target = (dir_ / "dati" / (std::string("vero") + GetParam().extension)).string();
  std::ofstream(target, std::ios::binary) << "vecchio\r\n";
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string middle = (dir_ / "dati" / "medio").string();
  fs::create_symlink(fs::path(target).filename(), middle);
  const std::string link = File("collegamento");
  fs::create_symlink("dati/medio", link);

  Write(link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path("dati/medio"));
  EXPECT_TRUE(fs::is_symlink(middle));
  EXPECT_TRUE(WrittenByTheWriter(target));
  EXPECT_EQ(Mode(target), 0600u);
  EXPECT_EQ(Names(), (std::vector<std::string>{fs::path(link).filename().string(), "dati", "dati/medio",
                                               "dati/" + fs::path(target).filename().string()}));
}

TEST_P(OutputFile, DanglingLinkCreatesItsTarget) {
  fs::create_directory(dir_ / "dati");
  const std::string link = File("collegamento");
  fs::create_symlink("dati/nuovo", link);
  Write(link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(WrittenByTheWriter((dir_ / "dati" / "nuovo").string()));
  EXPECT_EQ(Names(), (std::vector<std::string>{fs::path(link).filename().string(), "dati", "dati/nuovo"}));
}

// A report and its parameter file appear together: when the second cannot be
// written, the first keeps the previous run's contents (it used to be
// replaced and then removed, losing both versions); when both can, both are
// replaced.
TEST_P(OutputFile, APairOfFilesAppearsTogetherOrNotAtAll) {
  const std::string report = File("relazione");
  const std::string parameters = File("parametri");
  const std::string unreachable = (dir_ / "manca" / ("parametri" + std::string(GetParam().extension))).string();
  std::ofstream(report, std::ios::binary) << "relazione precedente";
  std::ofstream(parameters, std::ios::binary) << "parametri precedenti";
  const FileKind kind = std::string(GetParam().extension) == ".txt" ? FileKind::Ascii : FileKind::Excel;
  auto file = [&](const std::string& path) {
    ::prisk::OutputFile f;
    f.path = path;
    f.kind = kind;
    f.lines = {"P1 45.3 9.1"};
    f.fill = [](WorkbookWriter& book) {
      book.WriteText(1, 1, "P1");
      book.WriteNumber(1, 2, 45.3);
    };
    return f;
  };

  RecordingSink sink;
  EXPECT_FALSE(WriteOutputFiles({file(report), file(unreachable)}, sink));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_NE(sink.messages[0].Text().find(unreachable), std::string::npos) << sink.messages[0].Text();
  EXPECT_EQ(Bytes(report), "relazione precedente");
  EXPECT_EQ(Names(), (std::vector<std::string>{fs::path(parameters).filename().string(),
                                               fs::path(report).filename().string()}));

  sink.messages.clear();
  EXPECT_TRUE(WriteOutputFiles({file(report), file(parameters)}, sink));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_TRUE(WrittenByTheWriter(report));
  EXPECT_TRUE(WrittenByTheWriter(parameters));
}

INSTANTIATE_TEST_SUITE_P(Writers, OutputFile,
                         ::testing::Values(WriterCase{"text", ".txt", "P1 45.3 9.1\r\n"},
                                           WriterCase{"xlsx", ".xlsx", "PK\x03\x04"},
                                           WriterCase{"xls", ".xls", "\xD0\xCF\x11\xE0"}),
                         [](const ::testing::TestParamInfo<WriterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace prisk
