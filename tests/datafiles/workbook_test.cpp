// Workbooks written by WorkbookWriter and read back by WorkbookReader, in
// both formats; failures of reading and saving.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "datafiles/workbook.hpp"
#include "datafiles/workbook_cells.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;

// Each TempDir is a fresh directory under the system temporary folder, and it is deleted with
// everything in it when the object goes out of scope. The tests call Names() on it to show that a
// save left behind exactly the expected files and no temporary.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "prisk-wb-XXXXXX").string();
    // mkdtemp overwrites the six X's inside the buffer it is given, so the pattern has to be a
    // mutable string whose data() is passed in. The directory exists once the call returns.
    path_ = mkdtemp(pattern.data());
  }
  // Tests that make a subfolder read-only give back owner_all before the TempDir is destroyed, so
  // that remove_all can delete what is inside it.
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Only bare file names are collected. The iteration order is unspecified, so a caller that
    // compares the list with more than one entry has to sort it first.
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  fs::path path_;
};

// The file is read in binary mode, so CR LF and every other byte come back exactly as they were
// written.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The default ofstream mode truncates, so an existing file is replaced and not appended to.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Column letters count in base 26 with no zero digit. 26 is Z and 27 is AA. 702 = 26·26 + 26 is
// ZZ, so 703 is AAA. 16384 and 1048576 are the last column and row of an .xlsx sheet.
TEST(CellAddress, ColumnLettersAndRow) {
  const struct {
    int column, row;
    const char* address;
  } cases[] = {{1, 1, "A1"},     {2, 7, "B7"},     {26, 3, "Z3"},        {27, 1, "AA1"},
               {52, 10, "AZ10"}, {53, 2, "BA2"},   {702, 1, "ZZ1"},      {703, 1, "AAA1"},
               {16384, 1048576, "XFD1048576"}};
  for (const auto& c : cases) EXPECT_EQ(CellAddress(c.column, c.row), c.address);
}

// In these cases either separator is taken as the decimal mark when it is the only one present. A
// text holding both is refused, because thousands grouping is not accepted. Surrounding blanks and
// a leading sign are allowed. A bare point or sign, a dangling exponent and an overflow such as
// 1e999 all fail.
TEST(CellRules, NumberTextsInEitherNotation) {
  const struct {
    const char* text;
    char separator;
    bool ok;
    double value;
  } cases[] = {
      {"87.123", ',', true, 87.123},  // a point under a decimal comma is a decimal point, not thousands
      {"87,123", ',', true, 87.123},
      {"87.123", '.', true, 87.123},
      {"87,123", '.', true, 87.123},
      {" -12.5\t", ',', true, -12.5},
      {"+7", ',', true, 7},
      {"007", ',', true, 7},
      {"1,5E-7", ',', true, 1.5e-7},
      {".5", '.', true, 0.5},
      {"4512345.678", ',', true, 4512345.678},
      {"abc", ',', false, 0},
      {"12abc", ',', false, 0},
      {"1.234,5", ',', false, 0},
      {"1.2.3", '.', false, 0},
      {".", '.', false, 0},
      {"-", '.', false, 0},
      {"1E", '.', false, 0},
      {"1e999", '.', false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // v starts at -1 so that a success reported without a value being stored would be caught. The
    // value is compared only for the texts that should parse.
    double v = -1;
    EXPECT_EQ(ParseNumberText(c.text, c.separator, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

// At most 15 significant digits are expected. 0.1 + 0.2, which is 0.30000000000000004, becomes
// 0.3, and 123456789012345678 becomes 1.23456789012346E+17. 999999999999999 still fits as plain
// digits, while 1e15 and 1.5e-7 switch to a signed exponent of at least two digits. Negative zero
// shows as 0.
TEST(CellRules, UsualTextOfANumber) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {1001, "1001"},          {12.5, "12.5"},       {-0.25, "-0.25"},
      {0.1 + 0.2, "0.3"},      {4512345.678, "4512345.678"},
      {0, "0"},                {-0.0, "0"},          {1.5e-7, "1.5E-07"},
      {1e15, "1E+15"},         {123456789012345678.0, "1.23456789012346E+17"},
      {0.0001, "0.0001"},      {999999999999999, "999999999999999"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberCellText(c.x), c.text) << c.x;
}

// ------------------------------------------------------------ round trips

struct Written {
  // Row comes before column here, matching WriteText and WriteNumber. Expected and CellText take
  // the column first.
  int row, column;
  bool text;
  std::string utf8;
  double number;
};

const std::vector<Written>& Sample() {
  // The list is a function-local static, built once and shared by every test that writes it. Its
  // rows must be nondecreasing for the save to succeed, but the columns within a row may come in
  // any order.
  static const std::vector<Written> cells = {
      {1, 1, true, "Nome", 0},
      {1, 3, true, "Est", 0},  // columns of a row in any order
      {1, 2, true, "Nord", 0},
      {2, 1, true, "007", 0},
      {2, 2, false, "", 4512345.678},
      {2, 3, false, "", -0.000123456789012345},
      {2, 4, true, "87.123", 0},
      {2, 5, true, "87,123", 0},
      {3, 1, true, "Città ° € 北京 \xF0\x9F\x98\x80", 0},  // beyond Latin-1 and the BMP
      {3, 2, false, "", 1e300},
      {3, 3, false, "", std::numeric_limits<double>::denorm_min()},
      {3, 4, true, "<&>\"' _x0041_", 0},  // XML specials and a literal escape form
      {3, 5, true, "tab\there\r\nline", 0},
      {5, 1, true, "P5", 0},  // row 4 left empty
      {5, 2, false, "", 0.1},
      {5, 2, false, "", 12.25},  // the same cell twice: the last value stands
      {5, 30, false, "", 30},
      {5, 3, false, "", 0.1 + 0.2},
  };
  return cells;
}

// isNumber is what CellNumber should report. It is true for empty cells, which read as 0, and for
// text cells whose text parses.
struct Expected {
  int column, row;
  const char* text;
  double number;
  bool isNumber;
};

// libxlsxwriter writes numbers with 16 significant digits ("%.16G"), so a
// double that needs 17 comes back from .xlsx within one part in 10^15; .xls
// stores the double's own bytes.
void ExpectSample(const WorkbookReader& book, bool bitForBit) {
  // Cell (2,5) expects 12.25, the later of the two writes to it. (6,2) and row 4 were never
  // written, so they read as empty numbers. (3,3) is checked separately below, because its text is
  // not stable across formats.
  const Expected cases[] = {
      {1, 1, "Nome", 0, false},
      {2, 1, "Nord", 0, false},
      {3, 1, "Est", 0, false},
      {1, 2, "007", 7, true},  // a text cell: "007" stays "007"
      {2, 2, "4512345.678", 4512345.678, true},
      {3, 2, "-0.000123456789012345", -0.000123456789012345, true},
      {3, 5, "0.3", 0.1 + 0.2, true},  // needs all 17 digits to come back
      {4, 2, "87.123", 87.123, true},
      {5, 2, "87,123", 87.123, true},
      {1, 3, "Città ° € 北京 \xF0\x9F\x98\x80", 0, false},
      {2, 3, "1E+300", 1e300, true},
      {4, 3, "<&>\"' _x0041_", 0, false},
      {5, 3, "tab\there\r\nline", 0, false},
      {1, 4, "", 0, true},
      {1, 5, "P5", 0, false},
      {2, 5, "12.25", 12.25, true},
      {30, 5, "30", 30, true},
      {6, 2, "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CellAddress(c.column, c.row));
    EXPECT_EQ(book.CellText(c.column, c.row), c.text);
    double v = -1;
    EXPECT_EQ(book.CellNumber(c.column, c.row, ',', v), c.isNumber);
    // bitForBit is true only for the .xls runs. The .xlsx numbers are compared within a relative
    // 1e-15.
    if (c.isNumber && bitForBit) {
      EXPECT_EQ(v, c.number);
    } else if (c.isNumber) {
      EXPECT_NEAR(v, c.number, std::abs(c.number) * 1e-15);
    }
  }
  // The smallest subnormal is read with a decimal point, and it must come back exactly even from
  // .xlsx.
  double tiny = -1;
  ASSERT_TRUE(book.CellNumber(3, 3, '.', tiny));
  EXPECT_EQ(tiny, std::numeric_limits<double>::denorm_min());
}

// Xls() is true for both ".xls" and ".XLS", so the upper-case extension is expected to choose the
// legacy format.
class RoundTrip : public testing::TestWithParam<const char*> {
 protected:
  static bool Xls() { return std::string(GetParam()) != ".xlsx"; }
  // Write saves Sample under book plus the parameter's extension. It checks that the name does not
  // exist until Save and that afterwards the file is the folder's only entry, so no temporary
  // survives.
  std::string Write(const TempDir& dir) {
    const std::string path = dir.File(std::string("book") + GetParam());
    auto writer = WorkbookWriter::Create(path);
    for (const auto& c : Sample()) {
      if (c.text) writer->WriteText(c.row, c.column, c.utf8);
      else writer->WriteNumber(c.row, c.column, c.number);
    }
    EXPECT_FALSE(fs::exists(path));  // nothing under the name before Save
    std::string error;
    EXPECT_TRUE(writer->Save(error)) << error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{fs::path(path).filename().string()});
    return path;
  }
};

TEST_P(RoundTrip, TextsStayTextsAndNumbersStayExact) {
  TempDir dir;
  const std::string path = Write(dir);
  std::string error;
  const auto book = WorkbookReader::Open(path, error);
  ASSERT_TRUE(book) << error;
  ExpectSample(*book, Xls());
}

// A compound-file signature is expected for .xls and a ZIP local-file header for .xlsx. The
// renamed copy then shows that Open picks the format from the leading bytes, not from the
// extension.
TEST_P(RoundTrip, TheFormatFollowsTheNameAndReadingFollowsTheContent) {
  TempDir dir;
  const std::string path = Write(dir);
  const std::string bytes = ReadBytes(path);
  const bool xls = Xls();
  EXPECT_EQ(bytes.compare(0, 4, xls ? "\xD0\xCF\x11\xE0" : "PK\x03\x04"), 0);
  // A workbook renamed with the other extension still opens.
  const std::string renamed = dir.File(xls ? "renamed.xlsx" : "renamed.xls");
  fs::rename(path, renamed);
  std::string error;
  const auto book = WorkbookReader::Open(renamed, error);
  ASSERT_TRUE(book) << error;
  // Column 1, row 2 was written as the text "007", so the content was really parsed.
  EXPECT_EQ(book->CellText(1, 2), "007");
}

// libxlsxwriter formats numbers with the C library, which follows the numeric
// locale: the written file must not depend on it.
TEST_P(RoundTrip, ADecimalCommaLocaleChangesNothing) {
  // The current locale's name is copied, because the pointer that setlocale returns may be
  // overwritten by the next call to it.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "it_IT.UTF-8")) GTEST_SKIP() << "it_IT.UTF-8 is not installed";
  TempDir dir;
  const std::string path = Write(dir);
  std::string error;
  const auto book = WorkbookReader::Open(path, error);
  // The locale is restored before the assertion, because a failing ASSERT returns at once and
  // would leave the rest of the program running with a decimal comma.
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(book) << error;
  ExpectSample(*book, Xls());
}

// Each row holds an identifier in column 1, numbers in columns 2 and 4, and in odd rows a text
// such as "3,5" with a decimal comma in column 3. Row 1 is a header.
TEST_P(RoundTrip, PointsReadBackFromAWrittenWorkbook) {
  TempDir dir;
  const std::string path = dir.File(std::string("points") + GetParam());
  auto writer = WorkbookWriter::Create(path);
  writer->WriteText(1, 1, "Nome");
  for (int i = 0; i < 300; ++i) {
    writer->WriteText(i + 2, 1, "P" + std::to_string(i));
    writer->WriteNumber(i + 2, 2, 4500000 + i * 0.001);
    if (i % 2) writer->WriteText(i + 2, 3, std::to_string(i) + ",5");
    writer->WriteNumber(i + 2, 4, i % 4 + 0.5);
  }
  std::string error;
  ASSERT_TRUE(writer->Save(error)) << error;

  RecordingSink sink;
  std::vector<PointRecord> points;
  // Exactly 300 points with a capacity of 300 must fit. PointLayout{2, true} takes two values from
  // columns 2 and 3 and a code from column 4.
  ASSERT_EQ(ReadWorkbookPoints(path, PointLayout{2, true}, 300, ',', sink, points), ReadStatus::Ok);
  ASSERT_EQ(points.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(points[i].id, "P" + std::to_string(i));
    EXPECT_EQ(points[i].values[0], 4500000 + i * 0.001);
    // Even rows have no column 3, so that value reads as 0. For i = 3 the text "3,5" gives 3.5.
    EXPECT_EQ(points[i].values[1], i % 2 ? i + 0.5 : 0);
    // Column 4 holds 0.5, 1.5, 2.5 and 3.5. Halves are rounded to the even integer, giving 0, 2, 2
    // and 4.
    const int codes[] = {0, 2, 2, 4};  // halves to even
    EXPECT_EQ(points[i].code, codes[i % 4]);
    // lineNumber is the sheet row, so the first point, under the header, has number 2.
    EXPECT_EQ(points[i].lineNumber, i + 2);
  }
  EXPECT_TRUE(sink.messages.empty());

  // One point past the capacity: the capacity warning, no points.
  EXPECT_EQ(ReadWorkbookPoints(path, PointLayout{2, true}, 299, ',', sink, points),
            ReadStatus::OverCapacity);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].Text(), CapacityMessage(299).Text());
  EXPECT_TRUE(points.empty());
}

TEST_P(RoundTrip, AnEmptyWorkbookHasNoPoints) {
  TempDir dir;
  const std::string path = dir.File(std::string("empty") + GetParam());
  std::string error;
  ASSERT_TRUE(WorkbookWriter::Create(path)->Save(error)) << error;
  RecordingSink sink;
  // The vector starts with one stale record, to show that reading an empty workbook clears it.
  std::vector<PointRecord> points{PointRecord{}};
  EXPECT_EQ(ReadWorkbookPoints(path, PointLayout{2, false}, 10, '.', sink, points), ReadStatus::Ok);
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(sink.messages.empty());
}

// ------------------------------------------------------------ failures

TEST_P(RoundTrip, RowsBackwardsFailTheSave) {
  TempDir dir;
  const std::string path = dir.File(std::string("back") + GetParam());
  auto writer = WorkbookWriter::Create(path);
  // Row 3 is written before row 2. The error message's third line names the row that broke the
  // order, 2, and the save creates nothing.
  writer->WriteNumber(3, 1, 1);
  writer->WriteNumber(2, 1, 2);
  std::string error;
  EXPECT_FALSE(writer->Save(error));
  EXPECT_EQ(WorkbookErrorMessage(error).lines,
            (std::vector<std::string>{"IMPOSSIBILE SALVARE LA CARTELLA DI LAVORO", "NEL FILE " + path,
                                      "LE RIGHE NON SONO STATE SCRITTE IN ORDINE (RIGA 2)"}));
  EXPECT_TRUE(dir.Names().empty());
}

TEST_P(RoundTrip, AMissingFolderFailsTheSaveNamingTheFile) {
  TempDir dir;
  // The folder named in the path does not exist. The message must still name the full path, and
  // TempDir stays empty.
  const std::string path = dir.File(std::string("no-such-folder/out") + GetParam());
  auto writer = WorkbookWriter::Create(path);
  writer->WriteText(1, 1, "x");
  std::string error;
  EXPECT_FALSE(writer->Save(error));
  const auto lines = WorkbookErrorMessage(error).lines;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "IMPOSSIBILE SALVARE LA CARTELLA DI LAVORO");
  EXPECT_EQ(lines[1], "NEL FILE " + path);
  EXPECT_TRUE(dir.Names().empty());
}

TEST_P(RoundTrip, AReadOnlyFolderFailsTheSaveAndCreatesNothing) {
  // Permission bits do not stop the superuser, so this check would not hold under root.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  TempDir dir;
  const std::string folder = dir.File("locked");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string path = folder + "/out" + GetParam();
  auto writer = WorkbookWriter::Create(path);
  writer->WriteText(1, 1, "x");
  std::string error;
  EXPECT_FALSE(writer->Save(error));
  EXPECT_EQ(WorkbookErrorMessage(error).lines.at(1), "NEL FILE " + path);
  EXPECT_TRUE(fs::is_empty(folder));
  // Write access is given back so that the TempDir destructor can remove the folder.
  fs::permissions(folder, fs::perms::owner_all);
}

// A full disk, simulated with a file-size limit: the save fails, and neither
// the chosen name nor a temporary file is left behind.
TEST_P(RoundTrip, AFullDiskLeavesNothingBehind) {
  TempDir dir;
  const std::string path = dir.File(std::string("big") + GetParam());
  // Writing past the soft RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
  // signal ignored, the write fails instead, much as on a full disk. 5000 rows of eight cells are
  // well over 64 KiB.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool saved;
  {
    // The writer lives in its own scope, so it is destroyed before the limit is lifted and the
    // folder is listed. Whatever it does on destruction therefore also runs under the limit.
    auto writer = WorkbookWriter::Create(path);
    for (int row = 1; row <= 5000; ++row) {
      writer->WriteText(row, 1, "P" + std::to_string(row * 7919));
      for (int col = 2; col <= 8; ++col) writer->WriteNumber(row, col, row * 1000.0 + col / 7.0);
    }
    saved = writer->Save(error);
  }
  // The limit and the handler are restored before any expectation, so a failing check does not
  // hamper later tests.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(WorkbookErrorMessage(error).lines.at(1), "NEL FILE " + path);
  EXPECT_TRUE(dir.Names().empty());
}

// A failing save says why in its own message only: the libraries print
// nothing on the terminal (file descriptor 2). A full disk, simulated as
// above, and a missing folder.
TEST_P(RoundTrip, AFailingSavePrintsNothing) {
  TempDir dir;
  const auto save = [](const std::string& path, int rows) {
    auto writer = WorkbookWriter::Create(path);
    for (int row = 1; row <= rows; ++row) {
      writer->WriteText(row, 1, "P" + std::to_string(row * 7919));
      for (int col = 2; col <= 8; ++col) writer->WriteNumber(row, col, row * 1000.0 + col / 7.0);
    }
    std::string error;
    EXPECT_FALSE(writer->Save(error));
  };
  // The capture file lives in a separate TempDir, so the final listing of dir sees only what the
  // saves left.
  TempDir captureDir;
  const std::string capture = captureDir.File("stderr");
  // Output already buffered in stderr is flushed first, so it reaches the real terminal and not
  // the capture file.
  std::fflush(stderr);
  // dup keeps a descriptor to the real stderr. dup2 then points descriptor 2 at the capture file,
  // and the original fd is closed because descriptor 2 now holds the file open.
  const int saved = dup(2);
  const int fd = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  dup2(fd, 2);
  close(fd);
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  save(dir.File(std::string("big") + GetParam()), 5000);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  save(dir.File(std::string("no-such-folder/out") + GetParam()), 10);
  std::fflush(stderr);
  // Descriptor 2 gets the terminal back, and the saved copy is closed to avoid a leak.
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(ReadBytes(capture), "");
  EXPECT_TRUE(dir.Names().empty());
}

TEST_P(RoundTrip, AWriterNeverSavedLeavesNothing) {
  TempDir dir;
  {
    // The writer is destroyed at the closing brace without Save being called, and it must leave no
    // file, finished or temporary.
    auto writer = WorkbookWriter::Create(dir.File(std::string("never") + GetParam()));
    writer->WriteText(1, 1, "x");
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST_P(RoundTrip, SavingReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File(std::string("again") + GetParam());
  WriteBytes(path, "old contents");
  auto writer = WorkbookWriter::Create(path);
  writer->WriteText(1, 1, "nuovo");
  std::string error;
  ASSERT_TRUE(writer->Save(error)) << error;
  const auto book = WorkbookReader::Open(path, error);
  ASSERT_TRUE(book) << error;
  EXPECT_EQ(book->CellText(1, 1), "nuovo");
}

// Truncated and damaged copies of a written workbook: either the clear
// message or a readable workbook, never a crash.
TEST_P(RoundTrip, TruncatedAndDamagedFilesGiveTheMessage) {
  TempDir dir;
  // Write has already checked the good workbook. Its bytes are the source of every damaged copy.
  const std::string good = ReadBytes(Write(dir));
  const std::string path = dir.File(std::string("damaged") + GetParam());
  // The lengths are: 0 is empty, 3 is shorter than either signature, 8 ends just after the
  // compound-file signature, and 512 is one header sector. Half the file and all but its last byte
  // come after those. Every copy must be refused with exactly the reason and the file name.
  for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{100},
                             std::size_t{512}, good.size() / 2, good.size() - 1}) {
    SCOPED_TRACE(length);
    WriteBytes(path, good.substr(0, length));
    std::string error;
    EXPECT_FALSE(WorkbookReader::Open(path, error));
    const auto lines = WorkbookErrorMessage(error).lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "NEL FILE " + path);
  }
  // Bytes overwritten all along the file.
  for (std::size_t at = 8; at < good.size(); at += 97) {
    std::string bad = good;
    for (std::size_t k = at; k < std::min(bad.size(), at + 16); ++k) bad[k] = static_cast<char>(0xA5 ^ k);
    WriteBytes(path, bad);
    std::string error;
    const auto book = WorkbookReader::Open(path, error);
    // A damaged copy may still open. Reading its first 6×6 cells then only has to finish without
    // crashing, and the results are ignored.
    if (book) {
      for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) {
          double v;
          (void)book->CellText(c, r);
          (void)book->CellNumber(c, r, ',', v);
        }
    } else {
      EXPECT_EQ(WorkbookErrorMessage(error).lines.at(1), "NEL FILE " + path);
    }
  }
}

// Cells outside the sheet's DIMENSIONS or the string table, and a directory
// entry whose name does not fit its field, make the workbook damaged.
TEST(XlsDamage, CellsOutsideTheSheetAndBrokenDirectoriesAreRefused) {
  TempDir dir;
  const std::string path = dir.File("good.xls");
  {
    auto writer = WorkbookWriter::Create(path);
    writer->WriteText(1, 1, "Nome");
    writer->WriteNumber(2, 2, 1.5);
    std::string error;
    ASSERT_TRUE(writer->Save(error)) << error;
  }
  const std::string good = ReadBytes(path);
  // Each four-byte pattern is a record type followed by a record length, little-endian, for the
  // sheet's number cell and its shared-string cell. Row and column sit at offsets 4 and 6 of such
  // a record, and the string index at offset 10.
  const std::size_t number = good.find(std::string("\x03\x02\x0e\x00", 4));
  const std::size_t label = good.find(std::string("\xfd\x00\x0a\x00", 4));
  ASSERT_NE(number, std::string::npos);
  ASSERT_NE(label, std::string::npos);
  // Header bytes 48 and 49 are the low bytes of the first directory sector. Sector n starts at
  // 512·(n + 1), because the header fills the first 512 bytes.
  const std::size_t directory = 512 * (1 + static_cast<unsigned char>(good[48]) + 256 * static_cast<unsigned char>(good[49]));
  // Each case patches good bytes of the same length. Column 0x4C00 is 19456 and row 0x7FFF is
  // 32767, both outside a sheet of two rows and two columns. String index 0xFFFF lies past a
  // one-string table. A name length of 0xC8, which is 200, is written at offset 64 of the second
  // 128-byte directory entry, longer than its name field.
  const struct {
    const char* what;
    std::size_t at;
    std::string bytes;
  } cases[] = {
      {"a number past the last column", number + 6, std::string("\x00\x4c", 2)},
      {"a number past the last row", number + 4, std::string("\xff\x7f", 2)},
      {"a string past the table", label + 10, std::string("\xff\xff", 2)},
      {"a directory name longer than its field", directory + 128 + 64, std::string("\xc8\x00", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    bad.replace(c.at, c.bytes.size(), c.bytes);
    const std::string damaged = dir.File("damaged.xls");
    WriteBytes(damaged, bad);
    std::string error;
    EXPECT_FALSE(WorkbookReader::Open(damaged, error));
    EXPECT_EQ(WorkbookErrorMessage(error).lines,
              (std::vector<std::string>{"LA CARTELLA DI LAVORO E' DANNEGGIATA", "NEL FILE " + damaged}));
  }
}

// A generator gives the three parameters distinct names made only of letters and underscores,
// because gtest test names may not contain a dot.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, testing::Values(".xlsx", ".xls", ".XLS"),
                         [](const auto& info) {
                           return std::string(info.param == std::string(".xlsx") ? "xlsx"
                                              : info.param == std::string(".xls") ? "xls"
                                                                                  : "XLS_upper");
                         });

// Each case lies one past the last row or column of its format: 65536 × 256 for .xls and 1048576 ×
// 16384 for .xlsx. Each save must fail with a three-line message and create nothing.
TEST(WorkbookLimits, CellsPastTheFormatFailTheSave) {
  const struct {
    const char* name;
    int row, column;
  } cases[] = {{"a.xls", 65537, 1}, {"b.xls", 1, 257}, {"c.xlsx", 1048577, 1}, {"d.xlsx", 1, 16385}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto writer = WorkbookWriter::Create(dir.File(c.name));
    writer->WriteNumber(c.row, c.column, 1);
    std::string error;
    EXPECT_FALSE(writer->Save(error));
    EXPECT_EQ(WorkbookErrorMessage(error).lines.size(), 3u);
  }
  EXPECT_TRUE(dir.Names().empty());
  // The last row and column of the .xls format are accepted.
  const std::string path = dir.File("last.xls");
  auto writer = WorkbookWriter::Create(path);
  // The very last .xls cell, column 256 of row 65536, must still be accepted and read back.
  writer->WriteText(65536, 256, "ultima");
  std::string error;
  ASSERT_TRUE(writer->Save(error)) << error;
  const auto book = WorkbookReader::Open(path, error);
  ASSERT_TRUE(book) << error;
  EXPECT_EQ(book->CellText(256, 65536), "ultima");
}

TEST(WorkbookOpen, MissingAndForeignFiles) {
  TempDir dir;
  std::string error;
  const std::string missing = dir.File("missing.xlsx");
  EXPECT_FALSE(WorkbookReader::Open(missing, error));
  auto lines = WorkbookErrorMessage(error).lines;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "IMPOSSIBILE APRIRE LA CARTELLA DI LAVORO");
  EXPECT_EQ(lines[1], "NEL FILE " + missing);

  // A text file given an .xls name is refused as not a workbook, not as damaged, so the check
  // rests on the content.
  const std::string text = dir.File("punti.xls");
  WriteBytes(text, "P1 4512345.678 512345.123\r\n");
  EXPECT_FALSE(WorkbookReader::Open(text, error));
  EXPECT_EQ(WorkbookErrorMessage(error).lines,
            (std::vector<std::string>{"IL FILE NON E' UNA CARTELLA DI LAVORO EXCEL (.xlsx O .xls)",
                                      "NEL FILE " + text}));
}

// Many rows and many distinct strings: the .xls shared-string table spans
// CONTINUE records and the compound file needs more than 109 FAT sectors.
TEST(XlsLarge, SharedStringsAcrossContinueRecordsAndAnExtendedFat) {
  TempDir dir;
  const std::string path = dir.File("large.xls");
  auto writer = WorkbookWriter::Create(path);
  auto text = [](int row) {
    std::string t = "Punto " + std::to_string(row);
    // A one-byte code page cannot hold the euro sign, so these strings are stored with two bytes
    // per character.
    if (row % 3 == 0) t += " àèìòù €";  // some strings need two bytes per character
    // Every thousandth row, counting from row 7, gets 3000 extra characters. Such long strings
    // push the string table across CONTINUE records.
    if (row % 1000 == 7) t += std::string(3000, 'x');
    return t;
  };
  const int rows = 60000;
  for (int row = 1; row <= rows; ++row) {
    writer->WriteText(row, 1, text(row));
    for (int col = 2; col <= 8; ++col) writer->WriteNumber(row, col, row + col / 10.0);
  }
  std::string error;
  ASSERT_TRUE(writer->Save(error)) << error;
  // The header lists at most 109 FAT sectors. Each covers 128 sectors of 512 bytes, which comes to
  // 7,143,424 bytes. A larger file must therefore keep its FAT list in extra sectors.
  EXPECT_GT(fs::file_size(path), 109u * 128 * 512);
  const auto book = WorkbookReader::Open(path, error);
  ASSERT_TRUE(book) << error;
  // Every seventh row is sampled. Column 4 holds row + 4/10.0, the same double as row + 0.4, and
  // it is compared exactly because .xls keeps a number's own bytes.
  for (int row = 1; row <= rows; row += 7) {
    ASSERT_EQ(book->CellText(1, row), text(row)) << row;
    double v;
    ASSERT_TRUE(book->CellNumber(4, row, '.', v));
    ASSERT_EQ(v, row + 0.4);
  }
}

}  // namespace
}  // namespace prisk
