// Parameter files, the plane model and the results file; whole runs of both
// tools through real files.

#include "plane/plane_application.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "datafiles/formatting.hpp"
#include "plane/plane_report.hpp"
#include "plane/plane_runs.hpp"
#include "../common/parameter_file_cases.hpp"
#include "synthetic_points.hpp"

namespace prisk {
namespace {

namespace fs = std::filesystem;
const double kPi = 4.0 * std::atan(1.0);

// A fresh folder per test.
class TempDir {
 public:
  // Names the folder after the running test and the process id, so different tests and parallel
  // runs never share one; remove_all first clears whatever an earlier run left behind if it
  // stopped before its destructor.
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / ("prisk_plane_" + std::string(info->name()) + "_" +
                                         std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // Removes the folder with everything written in it, so each test or loop iteration that makes a
  // TempDir starts empty and leaves nothing behind.
  ~TempDir() { fs::remove_all(path_); }
  // Joins a name onto the folder and returns it as a string; `dir / ""` gives the folder with a
  // trailing separator, which the shared unreadable-file cases use as a prefix for their own
  // names.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Binary mode writes the bytes untouched, so "\r\n" reaches the disk as CR LF and files with other
// line ends can be made on purpose.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Raw bytes with no line-end translation, for the byte-for-byte comparisons of report, parameter
// and golden files.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of a CR LF file; fails the test on a bare line feed.
std::vector<std::string> ReadLines(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass takes the text up to the next LF; a last piece with no LF fails the test and is
  // dropped, and `lf > start` also rejects a bare LF at the very start of a line.
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    EXPECT_NE(lf, std::string::npos);
    if (lf == std::string::npos) break;
    EXPECT_TRUE(lf > start && bytes[lf - 1] == '\r') << "line without CR LF";
    // Cuts off both the CR and the LF, so the strings compare directly with expected text that has
    // no line ends.
    lines.push_back(bytes.substr(start, lf - start - 1));
    start = lf + 1;
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Parameter files.

TEST(PlaneParameters, ReadsEveryVariantWithEitherSeparator) {
  // The expected values of parameters a variant does not read show what the set holds for them
  // afterwards: 0 for TN, TE and R, 1 for S, SN and SE. The cases mix decimal commas and points,
  // blanks before the key and the type numbers 0, 1, 2 and 5.
  struct Case {
    std::vector<std::string> lines;
    PlaneVariant variant;
    double tn, te, r, s, sn, se;
  } cases[] = {
      {{"Parametri:    1", "Tipo:    0", "R=     1,23456E-05  radianti"}, PlaneVariant::Rotation, 0, 0, 1.23456e-5, 1, 1, 1},
      {{"Parametri:    2", "Tipo:    1", "TN=    -120.5  m", "TE=    84,25  m"}, PlaneVariant::Translations, -120.5, 84.25, 0, 1, 1, 1},
      {{"  Parametri:    3", "   Tipo:    2", "TN=    1  m", "TE=    2  m", "S=     1,000012345678"},
       PlaneVariant::TranslationsScale, 1, 2, 0, 1.000012345678, 1, 1},
      {{"Parametri:    5", "Tipo:    5", "TN=    -3800,25  m", "TE=    4000  m", "R=     0,0008  radianti",
        "SN=    1,00003", "SE=    0,99995"},
       PlaneVariant::Affine, -3800.25, 4000, 0.0008, 1, 1.00003, 0.99995},
  };
  // Valid() after each case shows that a parsed set needs nothing else before ApplyPlaneParameters
  // can use it.
  for (const Case& c : cases) {
    PlaneParameterSet set;
    ASSERT_TRUE(ParsePlaneParameterLines(c.lines, set)) << c.lines[0];
    EXPECT_EQ(set.variant, c.variant);
    EXPECT_EQ(set.tn, c.tn);
    EXPECT_EQ(set.te, c.te);
    EXPECT_EQ(set.r, c.r);
    EXPECT_EQ(set.s, c.s);
    EXPECT_EQ(set.sn, c.sn);
    EXPECT_EQ(set.se, c.se);
    EXPECT_TRUE(set.Valid());
  }
}

// The count line is read apart from the variant: a count of 4 is accepted with type 1, which reads
// only TN and TE, so the count need not match the variant's own count.
TEST(PlaneParameters, CountTextAndRounding) {
  struct Case {
    const char* countLine;
    bool valid;
    int count;
    const char* countText;
  } cases[] = {
      {"Parametri:    4", true, 4, "4"},
      {"Parametri: 4,0", true, 4, "4,0"},   // a comma stops the count's number
      {"Parametri:    4.5", true, 4, "4.5"},  // halves to the even neighbour
      {"Parametri:    5.5", false, 0, ""},
      {"Parametri:    0", false, 0, ""},
      {"Parametri:    6", false, 0, ""},
      {"4", true, 4, "4"},  // a line without blanks gives its only word
      {"Parametri:", false, 0, ""},
  };
  // The same three lines follow every count line, so only the count decides; a refused count
  // leaves count at 0 and countText empty. Worked: "4.5" halves to even, giving 4; "5.5" gives 6,
  // which is refused like "6" and "0".
  for (const Case& c : cases) {
    PlaneParameterSet set;
    EXPECT_EQ(ParsePlaneParameterLines({c.countLine, "Tipo:    1", "TN=    1  m", "TE=    2  m"}, set), c.valid)
        << c.countLine;
    EXPECT_EQ(set.count, c.count) << c.countLine;
    EXPECT_EQ(set.countText, c.countText) << c.countLine;
  }
}

TEST(PlaneParameters, FaultyFilesAreRefused) {
  // Unknown types 7 and -1, a file ending before TE, a blank line, an empty type line, a value
  // that overflows a double, and no lines at all.
  const std::vector<std::vector<std::string>> faulty = {
      {"Parametri:    4", "Tipo:    7", "TN=    1  m", "TE=    2  m", "R=     0  radianti", "S=     1"},
      {"Parametri:    4", "Tipo:    -1", "R=     0  radianti"},
      {"Parametri:    2", "Tipo:    1", "TN=    1  m"},                  // ends before TE
      {"Parametri:    2", "Tipo:    1", "TN=    1  m", "   "},           // an empty line
      {"Parametri:    2", "", "TN=    1  m", "TE=    2  m"},
      {"Parametri:    2", "Tipo:    1", "TN=    1E400  m", "TE=    2  m"},  // beyond a double
      {},
  };
  for (const auto& lines : faulty) {
    PlaneParameterSet set;
    // The set starts with a count, so a false Valid() after the refusal shows that the reader
    // reset it rather than leaving a default.
    set.count = 4;
    // The trace shows the type line, the one most cases change; the empty case has no line to
    // show.
    EXPECT_FALSE(ParsePlaneParameterLines(lines, set)) << (lines.empty() ? "" : lines[1]);
    EXPECT_FALSE(set.Valid());
  }
}

// The good file is read first and fills the set; the bad one must then leave it not Valid, so an
// earlier success never survives a later refusal.
TEST(PlaneParameters, ErrorMessageAndNoValidParametersAfterAFaultyFile) {
  TempDir dir;
  const std::string good = dir / "good.txt", bad = dir / "bad.txt";
  WriteFile(good, "Parametri:    2\r\nTipo:    1\r\nTN=    100  m\r\nTE=    -50  m\r\n");
  WriteFile(bad, "Parametri:    2\r\nTipo:    1\r\nTN=    100  m\r\n");
  RecordingSink sink;
  PlaneParameterSet set;
  ASSERT_TRUE(ReadPlaneParameters(good, FileKind::Ascii, '.', sink, set));
  EXPECT_EQ(set.countText, "2");  // without the line's CR
  EXPECT_FALSE(ReadPlaneParameters(bad, FileKind::Ascii, '.', sink, set));
  // Only one message: the good read emits none, the refusal one warning with a single line naming
  // no row.
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].lines, std::vector<std::string>{"ERRORE NEL FILE DEI PARAMETRI"});
  EXPECT_FALSE(set.Valid());
}

// Every kind of line end reads the same parameters; the files to refuse are
// refused with the data reader's message (../common/parameter_file_cases.hpp,
// shared with the spatial reader).
const std::vector<std::string> kAffineFile = {"Parametri:    5", "Tipo:    5", "TN=    -3800,25  m",
                                              "TE=    4000  m", "R=     0,0008  radianti", "SN=    1,00003",
                                              "SE=    0,99995"};

// Each line-end case from the shared header joins the same affine lines with its own separator;
// every one must read without a message and give identical values.
TEST(PlaneParameters, AnyLineEndReadsTheSameParameters) {
  TempDir dir;
  for (const test::LineEndCase& c : test::kParameterLineEnds) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".txt");
    WriteFile(path, test::JoinLines(kAffineFile, c.end));
    RecordingSink sink;
    PlaneParameterSet set;
    ASSERT_TRUE(ReadPlaneParameters(path, FileKind::Ascii, '.', sink, set));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(set.countText, "5");
    EXPECT_EQ(set.variant, PlaneVariant::Affine);
    EXPECT_EQ(set.tn, -3800.25);
    EXPECT_EQ(set.te, 4000);
    EXPECT_EQ(set.r, 0.0008);
    EXPECT_EQ(set.sn, 1.00003);
    EXPECT_EQ(set.se, 0.99995);
  }
}

TEST(PlaneParameters, FilesOfAnotherKindAreRefusedAsDataFilesAre) {
  TempDir dir;
  // The shared cases build their files in this folder from the affine lines and carry the message
  // the data reader gives; the plane reader must refuse with exactly that icon and those lines.
  for (const test::UnreadableCase& c : test::UnreadableParameterFiles(dir / "", kAffineFile)) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    PlaneParameterSet set;
    set.count = 4;
    // A preset count again shows that the refusal clears the set.
    EXPECT_FALSE(ReadPlaneParameters(c.path, FileKind::Ascii, '.', sink, set));
    EXPECT_FALSE(set.Valid());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, c.message.icon);
    EXPECT_EQ(sink.messages[0].lines, c.message.lines);
  }
}

// FillPlaneParameterWorkbook writes the estimate, and reading it back with ',' gives the doubles
// exactly, so the numbers go through number cells and not through rounded text.
TEST(PlaneParameters, WorkbookRoundTripAndTextInANumberCell) {
  TempDir dir;
  PlaneEstimate est;
  est.variant = PlaneVariant::Similarity;
  est.nPar = 4;
  est.tn = -5710.3;
  est.te = 5890.7;
  est.r = 0.0012;
  est.s = 0.99998;
  const std::string path = dir / "par.xlsx";
  {
    std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(path);
    FillPlaneParameterWorkbook(*book, est);
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
  }
  RecordingSink sink;
  PlaneParameterSet set;
  ASSERT_TRUE(ReadPlaneParameters(path, FileKind::Excel, ',', sink, set));
  EXPECT_EQ(set.countText, "4");
  EXPECT_EQ(set.variant, PlaneVariant::Similarity);
  EXPECT_EQ(set.tn, -5710.3);
  EXPECT_EQ(set.r, 0.0012);
  EXPECT_EQ(set.s, 0.99998);

  // A hand-made workbook: B1 holds the count "2" as text, B2 type 1, B3 100 for TN, and B4 the
  // word "cento" where TE is due, so the message names B4.
  const std::string textCell = dir / "text.xlsx";
  {
    std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(textCell);
    book->WriteText(1, 2, "2");
    book->WriteNumber(2, 2, 1);
    book->WriteNumber(3, 2, 100);
    book->WriteText(4, 2, "cento");
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
  }
  EXPECT_FALSE(ReadPlaneParameters(textCell, FileKind::Excel, '.', sink, set));
  // The sink holds a single message because the round-trip read before it emitted none.
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].lines,
            (std::vector<std::string>{"ERRORE NEL FILE DEI PARAMETRI", "LA CELLA B4 NON CONTIENE UN NUMERO"}));
  EXPECT_FALSE(set.Valid());
}

// Faulty workbook parameter files: an empty cell ends the file early, a text
// where a number is due is named, whatever its row.
TEST(PlaneParameters, FaultyWorkbookParameterFiles) {
  TempDir dir;
  // A row of column B with either a text or, when text is null, the number.
  struct Cell {
    int row;
    const char* text;  // nullptr: the number below
    double number;
  };
  struct Case {
    const char* name;
    std::vector<Cell> cells;  // column B
    std::vector<std::string> lines;
  } cases[] = {
      {"variant text", {{1, "2", 0}, {2, "uno", 0}, {3, nullptr, 100}, {4, nullptr, -50}},
       {"ERRORE NEL FILE DEI PARAMETRI", "LA CELLA B2 NON CONTIENE UN NUMERO"}},
      {"variant empty", {{1, "2", 0}, {3, nullptr, 100}, {4, nullptr, -50}}, {"ERRORE NEL FILE DEI PARAMETRI"}},
      {"variant 7", {{1, "2", 0}, {2, nullptr, 7}, {3, nullptr, 100}, {4, nullptr, -50}},
       {"ERRORE NEL FILE DEI PARAMETRI"}},
      {"count 6", {{1, "6", 0}, {2, nullptr, 1}, {3, nullptr, 100}, {4, nullptr, -50}},
       {"ERRORE NEL FILE DEI PARAMETRI"}},
      {"value missing", {{1, "2", 0}, {2, nullptr, 1}, {3, nullptr, 100}}, {"ERRORE NEL FILE DEI PARAMETRI"}},
      {"value text", {{1, "2", 0}, {2, nullptr, 1}, {3, "cento", 0}, {4, nullptr, -50}},
       {"ERRORE NEL FILE DEI PARAMETRI", "LA CELLA B3 NON CONTIENE UN NUMERO"}},
  };
  for (const Case& c : cases) {
    const std::string path = dir / (std::string(c.name) + ".xlsx");
    {
      std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(path);
      for (const Cell& cell : c.cells) {
        // Every written row also gets "X" in column A, so only column B differs between cases.
        book->WriteText(cell.row, 1, "X");
        if (cell.text != nullptr) {
          book->WriteText(cell.row, 2, cell.text);
        } else {
          book->WriteNumber(cell.row, 2, cell.number);
        }
      }
      std::string error;
      ASSERT_TRUE(book->Save(error)) << error;
    }
    RecordingSink sink;
    PlaneParameterSet set;
    // Count preset to 2 for the same reason as in the text cases: a refusal must leave the set not
    // Valid.
    set.count = 2;
    EXPECT_FALSE(ReadPlaneParameters(path, FileKind::Excel, '.', sink, set)) << c.name;
    EXPECT_FALSE(set.Valid()) << c.name;
    ASSERT_EQ(sink.messages.size(), 1u) << c.name;
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning) << c.name;
    // A missing cell ("variant empty", "value missing") or an out-of-range value gives one line;
    // only text where a number is due adds a second line naming the cell.
    EXPECT_EQ(sink.messages[0].lines, c.lines) << c.name;
  }
}

// ---------------------------------------------------------------------------
// The model.

PlaneParameterSet Set(PlaneVariant v, double tn, double te, double r, double s, double sn, double se) {
  // Fills the set as a read file would: the variant's own count and its text, so Valid() and the
  // display functions see a consistent set.
  PlaneParameterSet set;
  set.variant = v;
  set.count = PlaneParameterCount(v);
  set.countText = std::to_string(set.count);
  set.tn = tn, set.te = te, set.r = r, set.s = s, set.sn = sn, set.se = se;
  return set;
}

TEST(PlaneModel, ApplyByVariant) {
  struct Case {
    PlaneParameterSet set;
    double n, e, n2, e2;
  } cases[] = {
      {Set(PlaneVariant::Translations, 100, -50, 0, 1, 1, 1), 1000, 2000, 1100, 1950},
      {Set(PlaneVariant::Rotation, 0, 0, kPi / 2, 1, 1, 1), 1000, 2000, -2000, 1000},
      {Set(PlaneVariant::TranslationsScale, 10, 20, 0.5, 2, 1, 1), 1000, 2000, 2010, 4020},  // R not used
      {Set(PlaneVariant::TranslationsRotation, 10, 20, kPi, 2, 3, 3), 1000, 2000, -990, -1980},
      {Set(PlaneVariant::Similarity, 10, 20, kPi / 2, 2, 1, 1), 1000, 2000, -3990, 2020},
      {Set(PlaneVariant::Affine, 10, 20, kPi / 2, 1, 2, 3), 1000, 2000, -3990, 3020},
  };
  // Worked, with north rotated as n·cos R − e·sin R and east as n·sin R + e·cos R: a quarter turn
  // takes (1000, 2000) to (−2000, 1000). Similarity scales that by 2 and adds (10, 20), giving
  // (−3990, 2020); affine scales north by 2 and east by 3, giving (−3990, 3020). The half turn
  // gives (−990, −1980), so that variant applies neither S nor SN/SE. TranslationsScale ignores R:
  // 2·(1000, 2000) + (10, 20) = (2010, 4020).
  for (const Case& c : cases) {
    const PlanePoint p = ApplyPlaneParameters(c.set, c.n, c.e);
    EXPECT_NEAR(p.north, c.n2, 1e-9) << static_cast<int>(c.set.variant);
    EXPECT_NEAR(p.east, c.e2, 1e-9) << static_cast<int>(c.set.variant);
  }
  // Equal affine scales are the similarity.
  const PlanePoint a = ApplyPlaneParameters(Set(PlaneVariant::Affine, 5, 6, 0.01, 1, 1.0001, 1.0001), 4.8e6, 1.5e6);
  const PlanePoint b = ApplyPlaneParameters(Set(PlaneVariant::Similarity, 5, 6, 0.01, 1.0001, 1, 1), 4.8e6, 1.5e6);
  // Exact equality, not nearness: equal SN and SE must take the same arithmetic path as one scale
  // S, down to the last bit.
  EXPECT_EQ(a.north, b.north);
  EXPECT_EQ(a.east, b.east);
}

TEST(PlaneModel, DisplayTexts) {
  const PlaneParameterSet set = Set(PlaneVariant::Affine, -3800.25, 4000, 0.01, 1, 1.00003, 0.99995);
  EXPECT_EQ(PlaneParameterDisplay(set, "TN", ','), "-3800,250");
  EXPECT_EQ(PlaneParameterDisplay(set, "R", '.'), "0° 34' 22.6481''");
  EXPECT_EQ(PlaneParameterDisplay(set, "SN", ','), "1,000030000");
}

// ---------------------------------------------------------------------------
// Whole runs through files.

std::string DataFile(const std::vector<PlaneDoublePoint>& pts) {
  // The two header lines start with ' and /, and the reader skips both: the whole runs find
  // exactly as many points as were written.
  std::string text = "' double points\r\n/ id N E N' E' flag\r\n";
  for (const PlaneDoublePoint& p : pts) {
    // Columns alternate decimal commas and points, and single blanks, a tab and double blanks, so
    // every run, whatever separator the request names, must read both separators and both kinds of
    // blank in the data.
    text += p.id + " " + GeneralNumberText(p.north, ',') + "\t" + GeneralNumberText(p.east, '.') + "  " +
            GeneralNumberText(p.arrivalNorth, '.') + " " + GeneralNumberText(p.arrivalEast, ',') + " " +
            std::to_string(p.flag) + "\r\n";
  }
  return text;
}

// For every variant: estimate from a file, apply the written parameter file
// to the departure coordinates, and find the arrival coordinates again up to
// the residuals of the report.
TEST(PlaneRuns, AppliedParameterFileReproducesArrivalUpToResiduals) {
  // Indexed by variant number, one true transform for each of the kPlaneVariantCount variants.
  const testing::TrueTransform truths[] = {
      {0, 0, 0.0003, 1, 1, true},        {-120.5, 84.25, 0, 1, 1},          {-57.6, 18.2, 0, 1.0000123, 1.0000123},
      {10050, -3140, -0.0021, 1, 1},     {-5710.3, 5890.7, 0.0012, 0.99998, 0.99998},
      {-3800, 4000, 0.0008, 1.00003, 0.99995}};
  for (int v = 0; v < kPlaneVariantCount; ++v) {
    SCOPED_TRACE("variant " + std::to_string(v));
    for (char sep : {'.', ','}) {
      TempDir dir;
      // Thirty synthetic points; the fourth gets flag 0, so it is listed in the table and still
      // gets a residual but takes no part in the estimate.
      std::vector<PlaneDoublePoint> pts = testing::SyntheticPoints(truths[v], 30, 0.02, 11);
      pts[3].flag = 0;
      WriteFile(dir / "dati.txt", DataFile(pts));
      PlaneEstimationRequest rq{dir / "dati.txt", dir / "report.txt", dir / "param.txt", FileKind::Ascii,
                                static_cast<PlaneVariant>(v), sep};
      RecordingSink sink;
      std::vector<PlaneDoublePoint> table;
      PlaneEstimate est;
      ASSERT_TRUE(RunPlaneEstimation(rq, table, est, sink));
      EXPECT_TRUE(sink.messages.empty());
      ASSERT_EQ(table.size(), 30u);

      PlaneParameterSet set;
      // The parameter file is read back with the separator it was written with, then applied to
      // every departure point, the unused one included.
      ASSERT_TRUE(ReadPlaneParameters(rq.parameterPath, FileKind::Ascii, sep, sink, set));
      EXPECT_EQ(set.count, PlaneParameterCount(static_cast<PlaneVariant>(v)));
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const PlanePoint p = ApplyPlaneParameters(set, pts[i].north, pts[i].east);
        // Arrival minus the applied point must equal the report's residual within 1e-3 for both
        // coordinates.
        EXPECT_NEAR(pts[i].arrivalNorth - p.north, est.residuals[i].north, 1e-3) << "point " << i + 1;
        EXPECT_NEAR(pts[i].arrivalEast - p.east, est.residuals[i].east, 1e-3) << "point " << i + 1;
      }
    }
  }
}

TEST(PlaneRuns, EstimationFilesAndSummary) {
  TempDir dir;
  std::vector<PlaneDoublePoint> pts = testing::SyntheticPoints({-5710.3, 5890.7, 0.0012, 0.99998, 0.99998}, 5, 0.0);
  std::string data = DataFile(pts);
  data += "\r\n   \r\nSHORT 1 2 3\r\n";                      // faulty: a coordinate missing (line 10)
  data += "HALF 4800000 1500000 4794289.7 1505890.7 1.5\r\n";  // flag 2: listed, not used
  // Flag 0.5 becomes 0 and 1.5 becomes 2, so flags halve to even as the parameter count does.
  data += "LOW 4800000 1500000 4794289.7 1505890.7 0.5\r\n";   // flag 0
  data += "BAD 4800000 1500000 4794289.7 1505890.7 4\r\n";     // refused (line 13)
  WriteFile(dir / "dati.txt", data);
  PlaneEstimationRequest rq{dir / "dati.txt", dir / "Report.txt", dir / "param.txt", FileKind::Ascii,
                            PlaneVariant::Similarity, '.'};
  RecordingSink sink;
  std::vector<PlaneDoublePoint> table;
  PlaneEstimate est;
  // Faulty lines only warn: the run goes on and succeeds with the lines it could read.
  ASSERT_TRUE(RunPlaneEstimation(rq, table, est, sink));
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_EQ(sink.messages[0].lines,
            (std::vector<std::string>{"ERRORE NELLA LETTURA DELLE COORDINATE",
                                      "ALLA RIGA:     10    DEL FILE DI INPUT"}));
  EXPECT_EQ(sink.messages[1].lines,
            (std::vector<std::string>{"ERRORE NELLA LETTURA DEI DATI", "ALLA RIGA:     13    DEL FILE DI INPUT"}));
  // Seven points in the table: five synthetic ones plus HALF and LOW; SHORT and BAD are left out.
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[5].flag, 2);
  EXPECT_EQ(table[6].flag, 0);
  EXPECT_EQ(est.nUsed, 5);
  // Worked: five used points give 2·5 = 10 equations; the similarity's 4 parameters leave a
  // redundancy of 10 − 4 = 6. The seven listed double points include the two unused ones.
  EXPECT_EQ(PlaneEstimationSummary(est).lines,
            (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO", "CALCOLATI:   4  PARAMETRI",
                                      "PUNTI DOPPI:   7", "VINCOLI:          10", "RIDONDANZA:  6"}));

  const std::vector<std::string> report = ReadLines(rq.reportPath);
  ASSERT_GT(report.size(), 30u);
  // The report shows the file names without folder or extension, in the spelling the request gives
  // them.
  EXPECT_EQ(report[2], "File dati:               dati");
  EXPECT_EQ(report[3], "File report:             Report");
  EXPECT_EQ(report[13], "    HALF    4800000.000    1500000.000    4794289.700    1505890.700      2");
  // Points made without noise give a unit-weight error of 0.000.
  EXPECT_NE(std::find(report.begin(), report.end(), "Errore medio dell'unit\xE0 di peso:       0.000 m"),
            report.end());
  // The parameter file holds exactly the lines PlaneParameterLines gives for the estimate, each
  // ended by CR LF.
  EXPECT_EQ(ReadLines(rq.parameterPath), PlaneParameterLines(est, '.'));
}

TEST(PlaneRuns, EstimationChecks) {
  TempDir dir;
  const std::string d = dir / "dati.txt", r = dir / "rep.txt", p = dir / "par.txt";
  // On disk, so that another spelling of a name finds the same file.
  WriteFile(d, "");
  WriteFile(r, "");
  using L = std::vector<std::string>;
  struct Case {
    std::string data, report, params;
    L lines;
  } cases[] = {
      {"", r, p, L{"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}},
      {d, "", p, L{"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"}},
      {d, r, "", L{"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I PARAMETRI"}},
      {d, dir / "./dati.txt", p, L{"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"}},
      {d, r, dir / "./rep.txt", L{"IL FILE DEI RISULTATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"}},
      {d, r, d, L{"IL FILE DEI DATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"}},
  };
  // The cases follow the order of the checks: each missing name, then data equal to report, report
  // equal to parameters, data equal to parameters; each run stops at its first failing check with
  // one warning.
  for (const Case& c : cases) {
    RecordingSink sink;
    std::vector<PlaneDoublePoint> table;
    PlaneEstimate est;
    EXPECT_FALSE(RunPlaneEstimation({c.data, c.report, c.params, FileKind::Ascii, PlaneVariant::Similarity, '.'},
                                    table, est, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].lines, c.lines);
  }
}

// Runs that end with a message write nothing: too few equations, past the
// capacity, a parameter file that cannot be written (the report written just
// before is taken back), and a normal matrix whose only column is 0.
TEST(PlaneRuns, FailedEstimationWritesNothing) {
  TempDir dir;
  // Eleven points made twice: all flags 0 for the too-few-equations case, all flags 1 to go one
  // past a capacity of 10.
  std::vector<PlaneDoublePoint> pts = testing::SyntheticPoints({1, 2, 0.001, 1, 1}, 11, 0.0);
  for (PlaneDoublePoint& p : pts) p.flag = 0;
  WriteFile(dir / "zero.txt", DataFile(pts));
  for (PlaneDoublePoint& p : pts) p.flag = 1;
  WriteFile(dir / "eleven.txt", DataFile(pts));
  // Variant 0 over used points at the origin: the normal matrix is 0.
  WriteFile(dir / "origin.txt", "A 0 0 0 0 1\r\nB 0 0 5 5 1\r\nC 10 10 10 10 0\r\n");
  struct Case {
    std::string data, params;
    std::size_t capacity;
    std::string firstLine;
    PlaneVariant variant = PlaneVariant::Similarity;
  } cases[] = {
      {dir / "zero.txt", dir / "par.txt", kPlaneEstimationCapacity, "NUMERO DELLE EQUAZIONI INSUFFICIENTI"},
      {dir / "eleven.txt", dir / "par.txt", 10, ""},
      {dir / "eleven.txt", dir / "missing/par.txt", kPlaneEstimationCapacity, ""},
      {dir / "origin.txt", dir / "par.txt", kPlaneEstimationCapacity, "LA COLONNA  1 DEL SISTEMA NORMALE",
       PlaneVariant::Rotation},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    std::vector<PlaneDoublePoint> table;
    PlaneEstimate est;
    // The capacity is the request's last field; the other cases pass the default
    // kPlaneEstimationCapacity.
    PlaneEstimationRequest rq{c.data, dir / "rep.txt", c.params, FileKind::Ascii, c.variant, '.', c.capacity};
    EXPECT_FALSE(RunPlaneEstimation(rq, table, est, sink)) << c.data;
    ASSERT_EQ(sink.messages.size(), 1u) << c.data;
    if (!c.firstLine.empty()) {
      EXPECT_EQ(sink.messages[0].lines[0], c.firstLine);
    }
    if (c.capacity == 10) {
      // The capacity message must state the limit that was passed, 10 here.
      EXPECT_NE(sink.messages[0].Text().find("10"), std::string::npos);
    }
    // Neither file may exist; in the missing-folder case the report was written and then removed
    // when the parameter file could not be made.
    EXPECT_FALSE(fs::exists(rq.reportPath)) << c.data;
    EXPECT_FALSE(fs::exists(rq.parameterPath)) << c.data;
  }
}

// Configurations that leave a parameter undetermined end with the column's
// message and write nothing: the same point three times (the reduced
// coordinates are 0 up to the rounding of the means, exactly 0 once cleaned),
// and points on one straight line, where the affine variant cannot tell its
// two scales and the rotation apart (the elimination leaves a pivot of about
// 1e-16 of its diagonal, which gave a "solution" of noise).
TEST(PlaneRuns, SingularConfigurationsWriteNothing) {
  TempDir dir;
  // Three identical double points: after the means are taken off, every reduced coordinate is 0.
  const std::string same = "C1 5034512.345 1514876.210 5034697.118 514920.774 1\r\n"
                           "C2 5034512.345 1514876.210 5034697.118 514920.774 1\r\n"
                           "C3 5034512.345 1514876.210 5034697.118 514920.774 1\r\n";
  std::string line, turnedLine;
  for (int i = 0; i < 5; ++i) {
    // Five points along one straight line, each step 700.123 north and 300.456 east.
    const double n = 5034512.345 + i * 700.123, e = 1514876.210 + i * 300.456;
    // Arrival is a pure shift of the departure, so the arrival points also lie on one line.
    line += "L" + std::to_string(i) + " " + GeneralNumberText(n, '.') + " " + GeneralNumberText(e, '.') + " " +
            GeneralNumberText(n + 184.7, '.') + " " + GeneralNumberText(e - 999955.4, '.') + " 1\r\n";
    // The same line turned by 0.01 rad with scales 1.00001 and 0.99999, so not a pure shift, yet
    // still collinear.
    const double c = std::cos(0.01), sn = std::sin(0.01);
    turnedLine += "T" + std::to_string(i) + " " + GeneralNumberText(n, '.') + " " + GeneralNumberText(e, '.') +
                  " " + GeneralNumberText((n * c - e * sn) * 1.00001, '.') + " " +
                  GeneralNumberText((n * sn + e * c) * 0.99999, '.') + " 1\r\n";
  }
  struct Case {
    const char* name;
    std::string data;
    PlaneVariant variant;
    const char* firstLine;
  } cases[] = {
      {"same2", same, PlaneVariant::TranslationsScale, "LA COLONNA  3 DEL SISTEMA NORMALE"},
      {"same3", same, PlaneVariant::TranslationsRotation, "LA COLONNA  3 DEL SISTEMA NORMALE"},
      {"same4", same, PlaneVariant::Similarity, "LA COLONNA  3 DEL SISTEMA NORMALE"},
      {"same5", same, PlaneVariant::Affine, "LA COLONNA  3 DEL SISTEMA NORMALE"},
      {"line5", line, PlaneVariant::Affine, "LA COLONNA  5 DEL SISTEMA NORMALE"},
      {"turnedLine5", turnedLine, PlaneVariant::Affine, "LA COLONNA  5 DEL SISTEMA NORMALE"},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "dati.txt", c.data);
    PlaneEstimationRequest rq{dir / "dati.txt", dir / "rep.txt", dir / "par.txt", FileKind::Ascii, c.variant, '.'};
    RecordingSink sink;
    std::vector<PlaneDoublePoint> table;
    PlaneEstimate est;
    EXPECT_FALSE(RunPlaneEstimation(rq, table, est, sink)) << c.name;
    // The trace shows the text of the last message, so a wrong count shows what was reported.
    ASSERT_EQ(sink.messages.size(), 1u) << c.name << ": " << sink.messages.back().Text();
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning) << c.name;
    // The column message has exactly two lines, and no report or parameter file is left behind.
    EXPECT_EQ(sink.messages[0].lines, (std::vector<std::string>{c.firstLine, "CONTIENE SOLO 0"})) << c.name;
    EXPECT_FALSE(fs::exists(rq.reportPath)) << c.name;
    EXPECT_FALSE(fs::exists(rq.parameterPath)) << c.name;
  }
}

// The shipped example, every variant: coordinates of 5·10⁶ m, a rotation in
// radians and scales near 1, iterated where the model is not linear. Report
// and parameter file byte for byte as the golden file holds them, re-made with
//   for v in 0 1 2 3 4 5; do prisk3k-cli plane-estimate --variant $v --kind ascii
//     --decimal-separator . data/examples/esempio_calcolo_piano.txt r.txt p.txt;
//     cat r.txt p.txt; done > tests/plane/data/esempio_calcolo_piano_risultati.txt
TEST(PlaneRuns, TheShippedExampleGivesTheSameFilesForEveryVariant) {
  // The report and parameter file of each variant are appended in variant order and overwritten by
  // the next run, so the whole string must match the golden file, which holds them in the same
  // order.
  TempDir dir;
  std::string written;
  for (int v = 0; v < kPlaneVariantCount; ++v) {
    PlaneEstimationRequest rq{std::string(PRISK_SOURCE_DIR) + "/data/examples/esempio_calcolo_piano.txt",
                              dir / "r.txt", dir / "p.txt", FileKind::Ascii, static_cast<PlaneVariant>(v), '.'};
    RecordingSink sink;
    std::vector<PlaneDoublePoint> table;
    PlaneEstimate est;
    ASSERT_TRUE(RunPlaneEstimation(rq, table, est, sink)) << v;
    written += ReadBytes(rq.reportPath) + ReadBytes(rq.parameterPath);
  }
  // Byte for byte, so any change in a width, a decimal or a line end of either file fails the
  // test.
  EXPECT_EQ(written, ReadBytes(std::string(PRISK_TEST_DATA_DIR) + "/esempio_calcolo_piano_risultati.txt"));
}

TEST(PlaneRuns, ApplicationResultsFile) {
  TempDir dir;
  // A similarity file with decimal commas; R of 0.01 rad later shows as 0°34'22,6481''.
  WriteFile(dir / "par.txt",
            "Parametri:    4\r\nTipo:    4\r\nTN=    -5710,3  m\r\nTE=    5890,7  m\r\nR=     0,01  radianti\r\n"
            "S=     0,99998\r\n");
  // The points file has a comment line, leading blanks, a tab, a comma and a point decimal in one
  // line, an extra word after the coordinates, and "X 1" with only one coordinate.
  WriteFile(dir / "punti.txt", "' points\r\n  P1 4800000 1500000\r\nLONGNAME12\t4801000,5 1501000.25 extra\r\nX 1\r\n");
  RecordingSink sink;
  PlaneParameterSet set;
  ASSERT_TRUE(ReadPlaneParameters(dir / "par.txt", FileKind::Ascii, ',', sink, set));
  long n = 0;
  std::vector<std::pair<long, long>> progress;
  PlaneApplicationRequest rq{dir / "par.txt", dir / "punti.txt", dir / "ris.txt", FileKind::Ascii, ','};
  // The callback gets the index of each applied point and the number of points; "X 1" is not
  // counted.
  ASSERT_TRUE(RunPlaneApplication(rq, set, sink, n, [&](long i, long total) { progress.emplace_back(i, total); }));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(progress, (std::vector<std::pair<long, long>>{{1, 2}, {2, 2}}));
  // The short line gives a message but does not stop the run.
  ASSERT_EQ(sink.messages.size(), 1u);  // the faulty line 4
  EXPECT_EQ(PlaneApplicationSummary(set, n, true).lines,
            (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  4  PARAMETRI", "A:   2  PUNTI"}));

  const PlanePoint p1 = ApplyPlaneParameters(set, 4800000, 1500000);
  const PlanePoint p2 = ApplyPlaneParameters(set, 4801000.5, 1501000.25);
  // Formats a computed arrival as the results file does: three decimals with a comma, a blank in
  // front, right-aligned in 15 characters.
  auto c = [](double v) { return PadLeft(" " + FormatMask(v, "######0.000", ','), 15); };
  // The id column is eight wide; LONGNAME12 is ten characters and is written in full, pushing its
  // line two characters further.
  const std::vector<std::string> expected = {
      "APPLICAZIONE DEI PARAMETRI PIANI",
      "File parametri:          par",
      "File dati:               punti",
      "File risultati:          ris",
      "  ",
      "Numero dei parametri:         4",
      "       TN              TE               R               S",
      "     -5710,300" "         5890,700" "   0\xB0" "34'22,6481''" "     0,999980000",
      "  ",
      "RISULTATI",
      "   Punto     Nord part.      Est part.    Nord arrivo    Est arrivo",
      "      P1    4800000,000    1500000,000" + c(p1.north) + c(p1.east),
      "LONGNAME12    4801000,500    1501000,250" + c(p2.north) + c(p2.east),
  };
  const std::vector<std::string> lines = ReadLines(rq.resultsPath);
  ASSERT_EQ(lines.size(), expected.size());
  // The count is checked first, so no line beyond the expected ones goes unnoticed.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// par.txt is never written: the application run takes the parameters from the set and only prints
// the file's name.
TEST(PlaneRuns, ResultsHeadingAndWidthsByVariant) {
  struct Case {
    PlaneParameterSet set;
    const char* heading;
    const char* values;
  } cases[] = {
      {Set(PlaneVariant::Rotation, 0, 0, 0.01, 1, 1, 1), "        R ", "0\xB0" "34'22.6481''"},
      {Set(PlaneVariant::Translations, 100, -50, 0, 1, 1, 1), "       TN              TE",
       "       100.000         -50.000"},
      {Set(PlaneVariant::TranslationsScale, 100, -50, 0, 1.5, 1, 1), "       TN              TE               S",
       "       100.000          -50.000     1.500000000"},
      {Set(PlaneVariant::TranslationsRotation, 100, -50, -0.01, 1, 1, 1), "       TN              TE               R",
       "       100.000          -50.000  -0\xB0" "34'22.6481''"},
      {Set(PlaneVariant::Affine, 100, -50, 0.01, 1, 1.5, 0.5),
       "       TN              TE               R               SN             SE",
       "       100.000         -50.000    0\xB0" "34'22.6481''    1.500000000    0.500000000"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "punti.txt", "P 1 2\r\n");
    RecordingSink sink;
    long n = 0;
    ASSERT_TRUE(RunPlaneApplication({dir / "par.txt", dir / "punti.txt", dir / "ris.txt", FileKind::Ascii, '.'},
                                    c.set, sink, n));
    const std::vector<std::string> lines = ReadLines(dir / "ris.txt");
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[6], c.heading);
    EXPECT_EQ(lines[7], c.values);
  }
}

TEST(PlaneRuns, ApplicationChecksAndEmptyData) {
  TempDir dir;
  const std::string par = dir / "par.txt", data = dir / "dati.txt", res = dir / "ris.txt";
  // The data file holds only a comment and an empty line, so when every check passes there are no
  // points to apply.
  WriteFile(data, "' nothing but comments\r\n\r\n");
  const PlaneParameterSet valid = Set(PlaneVariant::Translations, 1, 2, 0, 1, 1, 1);
  using L = std::vector<std::string>;
  struct Case {
    std::string par, data, res;
    bool validSet;
    MessageIcon icon;
    L lines;
  } cases[] = {
      {"", data, res, true, MessageIcon::Warning, L{"NON E' STATO SELEZIONATO  ", "IL FILE DEI PARAMETRI "}},
      {par, data, res, false, MessageIcon::Warning, L{"NON SONO STATI LETTI  ", "PARAMETRI VALIDI"}},
      {par, "", res, true, MessageIcon::Warning, L{"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}},
      {par, data, "", true, MessageIcon::Warning, L{"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"}},
      {par, data, dir / "./dati.txt", true, MessageIcon::Warning,
       L{"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"}},
      {res, data, res, true, MessageIcon::Warning, L{"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "}},
      {dir / "./dati.txt", data, res, true, MessageIcon::Warning,
       L{"IL FILE DEI DATI HA  ", "LO STESSO DEL FILE PARAMETRI  "}},
      {par, data, res, true, MessageIcon::Error, L{"ERRORE NELLA LETTURA DELLE COORDINATE"}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    // n starts at −1 so the run's handling of it is visible.
    long n = -1;
    EXPECT_FALSE(RunPlaneApplication({c.par, c.data, c.res, FileKind::Ascii, '.'},
                                     c.validSet ? valid : PlaneParameterSet{}, sink, n));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, c.icon);
    EXPECT_EQ(sink.messages[0].lines, c.lines);
    // No case creates the results file.
    EXPECT_FALSE(fs::exists(res));
  }
}

// A number beyond the range of a double reads as infinite: the run names the
// point instead of writing undefined coordinates.
TEST(PlaneRuns, CoordinatesOutOfRange) {
  TempDir dir;
  // The third point has flag 0 and is still checked; its id holds a non-ASCII byte, and the
  // message carries it as a two-byte UTF-8 sequence.
  WriteFile(dir / "dati.txt", "A 1 2 3 4 1\r\nB 5 6 7 8 1\r\nP\xE8 1E400 2 3 4 0\r\n");
  // A D exponent is read as a number, and −1D999 overflows like 1E400, so the point is named
  // rather than refused as an unreadable line.
  WriteFile(dir / "punti.txt", "A 1 2\r\nQ 3 -1D999\r\n");
  RecordingSink sink;
  std::vector<PlaneDoublePoint> table;
  PlaneEstimate est;
  EXPECT_FALSE(RunPlaneEstimation({dir / "dati.txt", dir / "rep.txt", dir / "par.txt", FileKind::Ascii,
                                   PlaneVariant::Translations, '.'},
                                  table, est, sink));
  long n = 0;
  EXPECT_FALSE(RunPlaneApplication({dir / "p.txt", dir / "punti.txt", dir / "ris.txt", FileKind::Ascii, '.'},
                                   Set(PlaneVariant::Translations, 1, 2, 0, 1, 1, 1), sink, n));
  // Both runs report into one sink: one message from the estimation, one from the application.
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_EQ(sink.messages[0].lines[0], "COORDINATE NON VALIDE NEL PUNTO P\xC3\xA8");  // UTF-8 in the message
  EXPECT_EQ(sink.messages[1].lines[0], "COORDINATE NON VALIDE NEL PUNTO Q");
  EXPECT_FALSE(fs::exists(dir / "rep.txt"));
  EXPECT_FALSE(fs::exists(dir / "ris.txt"));
}

// Parameters that carry a point beyond the range of a double: the point is
// named and no results file holds an infinite coordinate.
TEST(PlaneRuns, ArrivalBeyondTheRangeOfADouble) {
  TempDir dir;
  // With S = 1e308, A gives 1e308 and 0.5e308, both finite; FAR gives 4.8e6·1e308, past the
  // largest double, so the run stops at FAR.
  WriteFile(dir / "punti.txt", "A 1 0.5\r\nFAR 4800000 1500000\r\n");
  RecordingSink sink;
  long n = 0;
  EXPECT_FALSE(RunPlaneApplication({dir / "p.txt", dir / "punti.txt", dir / "ris.txt", FileKind::Ascii, '.'},
                                   Set(PlaneVariant::TranslationsScale, 0, 0, 0, 1e308, 1, 1), sink, n));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].lines,
            (std::vector<std::string>{"COORDINATE NON VALIDE NEL PUNTO FAR", "VERIFICARE LA CORRETTEZZA DEI DATI"}));
  EXPECT_FALSE(fs::exists(dir / "ris.txt"));
}

TEST(PlaneRuns, ApplicationPastTheCapacityWritesNothing) {
  TempDir dir;
  WriteFile(dir / "punti.txt", "A 1 2\r\nB 3 4\r\nC 5 6\r\n");
  RecordingSink sink;
  long n = 0;
  // The last field sets the capacity to 2, one less than the three points in the file.
  PlaneApplicationRequest rq{dir / "par.txt", dir / "punti.txt", dir / "ris.txt", FileKind::Ascii, '.', 2};
  EXPECT_FALSE(RunPlaneApplication(rq, Set(PlaneVariant::Translations, 1, 2, 0, 1, 1, 1), sink, n));
  ASSERT_EQ(sink.messages.size(), 1u);
  // The message states the limit of 2, and the results file is not created.
  EXPECT_NE(sink.messages[0].Text().find('2'), std::string::npos);
  EXPECT_FALSE(fs::exists(rq.resultsPath));
}

// The windows' capacities: 50 000 points are applied in full, one more is
// refused with the limit stated; 10 000 double points likewise.
TEST(PlaneRuns, CapacitiesOfTheWindows) {
  TempDir dir;
  std::string points;
  // Point i departs from (i, 2); with TN = 1 and TE = 2 the last one arrives at (50001, 4).
  for (int i = 1; i <= 50000; ++i) points += "P" + std::to_string(i) + " " + std::to_string(i) + " 2\r\n";
  WriteFile(dir / "full.txt", points);
  WriteFile(dir / "over.txt", points + "X 1 2\r\n");
  const PlaneParameterSet set = Set(PlaneVariant::Translations, 1, 2, 0, 1, 1, 1);
  RecordingSink sink;
  long n = 0;
  ASSERT_TRUE(RunPlaneApplication({dir / "p.txt", dir / "full.txt", dir / "r1.txt", FileKind::Ascii, '.'}, set, sink, n));
  EXPECT_EQ(n, 50000);
  // The last line pads the id to eight and each coordinate to fifteen characters with three
  // decimals.
  EXPECT_EQ(ReadLines(dir / "r1.txt").back(), "  P50000      50000.000          2.000      50001.000          4.000");
  EXPECT_FALSE(RunPlaneApplication({dir / "p.txt", dir / "over.txt", dir / "r2.txt", FileKind::Ascii, '.'}, set, sink, n));
  ASSERT_EQ(sink.messages.size(), 1u);
  // The refusal of the 50 001st point states the limit of 50000.
  EXPECT_NE(sink.messages[0].Text().find("50000"), std::string::npos) << sink.messages[0].Text();
  EXPECT_FALSE(fs::exists(dir / "r2.txt"));

  // 10 001 double points, one past the default estimation capacity, so the run must stop before
  // writing either file.
  std::vector<PlaneDoublePoint> pts = testing::SyntheticPoints({1, 2, 0.001, 1, 1}, 10001, 0.0);
  WriteFile(dir / "double.txt", DataFile(pts));
  std::vector<PlaneDoublePoint> table;
  PlaneEstimate est;
  RecordingSink estimation;
  EXPECT_FALSE(RunPlaneEstimation({dir / "double.txt", dir / "rep.txt", dir / "par.txt", FileKind::Ascii,
                                   PlaneVariant::TranslationsRotation, '.'},
                                  table, est, estimation));
  ASSERT_EQ(estimation.messages.size(), 1u);
  EXPECT_NE(estimation.messages[0].Text().find("10000"), std::string::npos) << estimation.messages[0].Text();
  EXPECT_FALSE(fs::exists(dir / "rep.txt"));
  EXPECT_FALSE(fs::exists(dir / "par.txt"));
}

// A workbook of double points: read from row 2, the flag rounded; a text in
// a coordinate cell ends the run with a message naming the cell.
TEST(PlaneRuns, WorkbookDoublePoints) {
  TempDir dir;
  const std::vector<PlaneDoublePoint> pts = testing::SyntheticPoints({100, -50, 0, 1, 1}, 3, 0.0);
  // Row 1 holds a heading; the points fill rows 2 to 4 in columns A to F, with a flag of 0.6 for
  // the third.
  auto write = [&](const std::string& path, bool textCell) {
    std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(path);
    book->WriteText(1, 1, "Punto");
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const int row = static_cast<int>(i) + 2;
      book->WriteText(row, 1, pts[i].id);
      book->WriteNumber(row, 2, pts[i].north);
      // The second point's east goes into row 3, column C, which is the cell the message must
      // name.
      if (textCell && i == 1) {
        book->WriteText(row, 3, "quindici");
      } else {
        book->WriteNumber(row, 3, pts[i].east);
      }
      book->WriteNumber(row, 4, pts[i].arrivalNorth);
      book->WriteNumber(row, 5, pts[i].arrivalEast);
      book->WriteNumber(row, 6, i == 2 ? 0.6 : 1.0);
    }
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
  };
  write(dir / "good.xlsx", false);
  write(dir / "text.xlsx", true);
  RecordingSink sink;
  std::vector<PlaneDoublePoint> table;
  PlaneEstimate est;
  ASSERT_TRUE(RunPlaneEstimation({dir / "good.xlsx", dir / "rep.xlsx", dir / "par.xlsx", FileKind::Excel,
                                  PlaneVariant::Translations, ','},
                                 table, est, sink));
  ASSERT_EQ(table.size(), 3u);
  // 0.6 rounds to 1, so the third point is used.
  EXPECT_EQ(table[2].flag, 1);  // 0.6 rounds to 1
  EXPECT_NEAR(est.tn, 100, 1e-6);
  EXPECT_TRUE(fs::exists(dir / "rep.xlsx"));

  EXPECT_FALSE(RunPlaneEstimation({dir / "text.xlsx", dir / "rep2.xlsx", dir / "par2.xlsx", FileKind::Excel,
                                   PlaneVariant::Translations, ','},
                                  table, est, sink));
  // The sink was empty after the good run, so this is the only message.
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_NE(sink.messages[0].Text().find("C3"), std::string::npos) << sink.messages[0].Text();
  // The text cell stops the run before any report is written.
  EXPECT_FALSE(fs::exists(dir / "rep2.xlsx"));
}

TEST(PlaneRuns, WorkbookResults) {
  TempDir dir;
  {
    std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(dir / "punti.xlsx");
    book->WriteText(1, 1, "Punto");
    book->WriteText(2, 1, "P1");
    book->WriteNumber(2, 2, 1000);
    book->WriteNumber(2, 3, 2000);
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
  }
  const PlaneParameterSet set = Set(PlaneVariant::TranslationsRotation, 100, -50, 0.01, 1, 1, 1);
  // One pass per decimal separator, each into its own workbook.
  for (char sep : {',', '.'}) {
    RecordingSink sink;
    long n = 0;
    const std::string res = dir / (sep == ',' ? "comma.xlsx" : "point.xlsx");
    std::vector<long> progress;
    // Progress is packed as i·10 + total, so the single call for 1 of 1 gives 11.
    ASSERT_TRUE(RunPlaneApplication({dir / "par.xlsx", dir / "punti.xlsx", res, FileKind::Excel, sep}, set, sink, n,
                                    [&](long i, long total) { progress.push_back(i * 10 + total); }))
        << (sink.messages.empty() ? "" : sink.messages[0].Text());
    EXPECT_EQ(n, 1);
    EXPECT_EQ(progress, std::vector<long>{11});  // one point: 1 of 1
    std::string error;
    std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(res, error);
    ASSERT_TRUE(book) << error;
    EXPECT_EQ(book->CellText(1, 1), "APPLICAZIONE DEI PARAMETRI PIANI");
    EXPECT_EQ(book->CellText(2, 2), "par");
    // The checks address cells with the column first: the point's name is at (1, 11) and its north
    // arrival at (4, 11).
    EXPECT_EQ(book->CellText(1, 6), "Parametri: 3");
    EXPECT_EQ(book->CellText(4, 6), "R");
    EXPECT_EQ(book->CellText(4, 7), sep == ',' ? "0° 34' 22,6481''" : "0° 34' 22.6481''");
    EXPECT_EQ(book->CellText(5, 10), "Est arrivo");
    EXPECT_EQ(book->CellText(1, 11), "P1");
    const PlanePoint p = ApplyPlaneParameters(set, 1000, 2000);
    double v = 0;
    ASSERT_TRUE(book->CellNumber(4, 11, sep, v));
    // With ',' the values come back as numbers equal to the computed ones; with '.' the cells hold
    // the three-decimal masked text, which CellNumber still reads.
    if (sep == ',') {
      EXPECT_EQ(v, p.north);
      ASSERT_TRUE(book->CellNumber(2, 7, sep, v));
      EXPECT_EQ(v, 100.0);
    } else {
      EXPECT_EQ(book->CellText(4, 11), FormatMask(p.north, "######0.000", '.'));
      EXPECT_EQ(book->CellText(2, 7), "100.000");
    }
  }
}

}  // namespace
}  // namespace prisk
