// The spatial report and parameter file: the plain-text layouts line by line,
// the workbook cells, and the reader of the parameter file in both kinds.

#include "spatial/spatial_files.hpp"

#include <gtest/gtest.h>

#include "../common/parameter_file_cases.hpp"
#include "spatial_test_support.hpp"

namespace prisk {
namespace {

// Builds a run of n blanks, so that the padding in an expected line can be counted rather than
// typed out.
std::string B(int n) { return std::string(n, ' '); }

// Checks the line count first and then every line the two lists share, so a missing or extra line
// still shows the lines that differ before it; each failure names its line counting from 1.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
    EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

// Two double points and a hand-made 7-parameter result with its texts as the
// adjustment formats them with a decimal comma.
struct Fixture {
  // The height 170.0015 shows up as "170,002" because the report rounds heights to three decimals;
  // the two codes, 3 and 0, end each row of the data and residual tables.
  std::vector<spatial::DoublePoint> points = {
      {"P1", 45.30123456, 9.12345678, 123.456, 45.30120001, 9.12340002, 170.0015, 3},
      {"VERTICE12", 41.05, 12.5, 5.5, 41.0500001, 12.4999999, -3.25, 0},
  };
  SpatialEstimate e;
  // It holds pointers into points and e, so a Fixture must outlive any use of its input; a copied
  // Fixture's input would still point into the original.
  SpatialReportInput input;

  explicit Fixture(char sep = ',') {
    // With n = 7 and m = 10 the report prints "Vincoli: 10" and "Ridondanza: 3", that is 10 − 7.
    e.n = 7;
    e.m = 10;
    // The order is Tx, Ty, Tz, Rx, Ry, Rz, S, as the kTx..kS indices use it; the plain report
    // prints the texts below, while the parameter file prints these numbers.
    e.parameters = {-87.1234567890123, 12.5, -1, 5.98505e-06, -1.2e-05, 6e-08, 4.6e-06};
    e.eqm = {0.0123, 0.0084, 0.0151, 4.8e-7, 4.9e-7, 5.0e-7, 1.234e-7};
    // These texts are set apart from the numbers and need not agree with them; the report copies
    // them as they stand.
    e.valueText = {"-87,123", "12,500", "-1,000", "1\u00B0 0' 1,2345''", "-0\u00B0 0' 2,5000''", "0\u00B0 0' 0,0123''",
                   "4,6000"};
    e.eqmText = {"0,012", "0,008", "0,015", "0\u00B0 0' 0,1000''", "0\u00B0 0' 0,1000''", "0\u00B0 0' 0,1000''",
                 "0,1234"};
    e.sigma0 = 0.034;
    // The leading blank counts: the report puts seven blanks after the label and then this text,
    // which gives eight blanks before "0,034 m".
    e.sigma0Text = " 0,034";
    // Each point has north, east and height residuals, rounded to three decimals in the report:
    // -0.0046 becomes "-0,005" and -12345.6789 becomes "-12345,679".
    e.residuals = {{0.0123, -0.0046, 1.2345}, {0, 0, -12345.6789}};
    input.dataName = "doppi";
    input.reportName = "report";
    input.parameterName = "parametri";
    input.departure = test::Named(kGrs80Index);
    input.arrival = test::Named(kHayfordIndex);
    input.points = &points;
    input.estimate = &e;
    // Every number the plain texts write uses this separator; the workbook tests show where it is
    // and is not used.
    input.decimalSeparator = sep;
  }
};

TEST(SpatialReport, PlainTextLayoutLineByLine) {
  Fixture f;
  const std::vector<std::string> expected = {
      "RISULTATI DELLA TRASFORMAZIONE SPAZIALE",
      "  ",
      "File dati:               doppi",
      "File report:             report",
      "File parametri:          parametri",
      B(52) + "a" + B(13) + "1/f ",
      "Ellissoide di partenza:   GRS80" + B(15) + "  6378137,000  298,257222101",
      "Ellissoide d'arrivo:      Hayford" + B(13) + "  6378388,000  297,000000000",
      "  ",
      "DATI",
      " Punto    Lat. part.  Lon.  part.  H part.  Lat. arrivo  Lon. arrivo  H arr.  in cal.",
      "P1       45,30123456  9,12345678  123,456   45,30120001  9,12340002  170,002     3",
      "VERTICE12 41,05000000  12,50000000 5,500     41,05000010  12,49999990 -3,250      0",
      "  ",
      "  ",
      "SOLUZIONE CON 7 PARAMETRI",
      "  ",
      "Parametri ed errori quadratici medi:",
      "Tx =" + B(10) + "-87,123 m" + B(5) + "+/-" + B(12) + "0,012" + B(11) + "Punti doppi:  2",
      "Ty =" + B(11) + "12,500 m" + B(5) + "+/-" + B(12) + "0,008" + B(11) + "Vincoli:      10",
      "Tz =" + B(11) + "-1,000 m" + B(5) + "+/-" + B(12) + "0,015" + B(11) + "Ridondanza:   3",
      "Rx =" + B(6) + "1\xB0 0' 1,2345''" + B(4) + "+/-" + B(6) + "0\xB0 0' 0,1000''",
      "Ry =" + B(5) + "-0\xB0 0' 2,5000''" + B(4) + "+/-" + B(6) + "0\xB0 0' 0,1000''",
      "Rz =" + B(6) + "0\xB0 0' 0,0123''" + B(4) + "+/-" + B(6) + "0\xB0 0' 0,1000''",
      "S  =" + B(12) + "4,6000 ppm  +/-" + B(12) + "0,1234 ",
      "  ",
      "Errore medio dell'unit\xE0 di peso:" + B(8) + "0,034 m",
      "  ",
      "  ",
      "RESIDUI DEI PUNTI NEI SISTEMI EULERIANI (metri):",
      "  ",
      " Punto   Delta Nord   Delta Est  Delta Quota in cal.",
      "P1      " + B(5) + "0,012" + B(6) + "-0,005" + B(7) + "1,235" + B(4) + " 3",
      "VERTICE12" + B(5) + "0,000" + B(7) + "0,000" + B(2) + " -12345,679" + B(4) + " 0",
  };
  ExpectLines(SpatialReportLines(f.input), expected);
}

TEST(SpatialReport, IsodeterminedRunsLeaveTheErrorPlacesBlank) {
  Fixture f;
  f.e.n = 3;
  f.e.m = 3;
  f.e.isodetermined = true;
  f.e.eqmText = {};
  f.e.sigma0Text.clear();
  f.e.residuals.clear();
  const std::vector<std::string> lines = SpatialReportLines(f.input);
  // Returns the first line that begins with head (rfind at position 0 tests for a prefix), or a
  // marker that names the head, so a missing line fails with a readable value.
  const auto at = [&](const std::string& head) {
    for (const std::string& l : lines)
      if (l.rfind(head, 0) == 0) return l;
    return std::string("<missing " + head + ">");
  };
  // With no error texts the field after "+/-" stays 28 blanks wide, the same as 12 + 5 + 11 with a
  // text, so "Punti doppi" keeps its column.
  EXPECT_EQ(at("Tx ="), "Tx =" + B(10) + "-87,123 m" + B(5) + "+/-" + B(19) + B(9) + "Punti doppi:  2");
  // An empty sigma0Text leaves the seven blanks after the label and then " m".
  EXPECT_EQ(at("Errore medio"), "Errore medio dell'unit\xE0 di peso:" + B(7) + " m");
  // With n = 3 only translation lines are written, so no line starts with a rotation label.
  EXPECT_EQ(at("Rx ="), "<missing Rx =>");
  // With the residuals cleared, the last point's row keeps its id and code but leaves the residual
  // columns blank.
  EXPECT_EQ(lines.back(), "VERTICE12" + B(36) + "   0");
}

// Names are padded to 20 characters ("GRS80" plus 15 blanks), and the second value is the
// flattening, not 1/f: 1/298.257222101 gives 0.00335281068118232. Parameters are written from the
// numbers with up to 15 significant digits and in E notation when small.
TEST(SpatialParameterFile, PlainTextLayoutLineByLine) {
  Fixture f;
  const std::vector<std::string> expected = {
      "Partenza:     GRS80" + B(15),
      " 6378137 ",
      " 0,00335281068118232 ",
      "Arrivo:       Hayford" + B(13),
      " 6378388 ",
      " 0,00336700336700337 ",
      "Parametri:    7",
      "Tx=    -87,1234567890123",
      "Ty=    12,5",
      "Tz=    -1",
      "Rx=    5,98505E-06",
      "Ry=    -1,2E-05",
      "Rz=    6E-08",
      "S=    4,6E-06",
  };
  ExpectLines(SpatialParameterLines(f.input), expected);
}

TEST(SpatialParameterFile, ThreeParametersClarkeAndAUserEllipsoid) {
  // The point separator here shows the layout with '.', and n = 3 keeps only the three translation
  // lines.
  Fixture f('.');
  f.e.n = 3;
  f.input.departure = test::Named(kClarkeIndex);
  // The user ellipsoid writes its flattening 1/300 as 0.00333333333333333; its name
  // "Definito_dall'utente" is exactly 20 characters, so it takes no padding.
  f.input.arrival = UserEllipsoid(6378000, 300);
  const std::vector<std::string> expected = {
      "Partenza:     Clarke_1880 (Fr)    ",
      " 6378249.2 ",
      " 0.00340754952342506 ",
      "Arrivo:       Definito_dall'utente",
      " 6378000 ",
      " 0.00333333333333333 ",
      "Parametri:    3",
      "Tx=    -87.1234567890123",
      "Ty=    12.5",
      "Tz=    -1",
  };
  ExpectLines(SpatialParameterLines(f.input), expected);
}

// --- reading back ------------------------------------------------------------

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  // Every line, the last one included, ends in CR LF, as the tests expect a written file to end.
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

struct RoundTripCase {
  const char* name;
  char writer;  // decimal separator of the locale that wrote the file
  // The decimal separator handed to the reader; the cases show that the values read back are the
  // same whichever one is given.
  char reader;
};

class ParameterRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ParameterRoundTrip, ReadsBackTheSameValuesWhateverTheSeparators) {
  const RoundTripCase& c = GetParam();
  // Each case has its own folder name, so the instances never share files.
  test::ScratchDir dir(c.name);
  Fixture f(c.writer);
  // With Clarke the token read back is "Clarke_1880", while the ellipsoid comes from the table
  // with its full name and its e2.
  f.input.departure = test::Named(kClarkeIndex);
  const std::string path = dir.File("parametri.txt");
  test::WriteBytes(path, Join(SpatialParameterLines(f.input)));
  RecordingSink sink;
  const auto set = ReadSpatialParameterFile(FileKind::Ascii, path, c.reader, sink);
  ASSERT_TRUE(set.has_value());
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(set->departureName, "Clarke_1880");
  EXPECT_EQ(set->departure.name, "Clarke_1880 (Fr)");
  // The exact table value, not one derived from the flattening stored in the file.
  EXPECT_EQ(set->departure.e2, 0.006803483416);
  EXPECT_EQ(set->arrival.name, "Hayford");
  EXPECT_EQ(set->countText, "7");
  EXPECT_EQ(set->n, 7);
  // All fixture values have at most 15 significant digits, so the written text parses back to the
  // same double and an exact comparison holds.
  for (int p = kTx; p <= kS; ++p) EXPECT_EQ(set->parameters[p], f.e.parameters[p]) << p;
}

INSTANTIATE_TEST_SUITE_P(SpatialParameterFile, ParameterRoundTrip,
                         ::testing::Values(RoundTripCase{"CommaToPoint", ',', '.'},
                                           RoundTripCase{"PointToComma", '.', ','},
                                           RoundTripCase{"CommaToComma", ',', ','}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file below holds comma decimals but is read with '.', and it has four parameters, so S
// follows Tz directly.
TEST(SpatialParameterFile, AUserEllipsoidKeepsTheValuesOfTheFile) {
  test::ScratchDir dir("user");
  const std::string path = dir.File("p.txt");
  test::WriteBytes(path,
                   "Partenza:     Definito_dall'utente\r\n 6377000,5 \r\n 0,0033 \r\nArrivo:       GRS80\r\n"
                   " 1 \r\n 0,5 \r\nParametri:    4\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\nS=    1,2E-06\r\n");
  RecordingSink sink;
  const auto set = ReadSpatialParameterFile(FileKind::Ascii, path, '.', sink);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->departure.a, 6377000.5);
  EXPECT_EQ(set->departure.f, 0.0033);
  // The file holds f, so e2 = 1 − (1 − f)² = 2·0.0033 − 0.0033² = 0.00658911.
  EXPECT_NEAR(set->departure.e2, 1 - (1 - 0.0033) * (1 - 0.0033), 1e-15);
  // A named entry brings its own values, whatever the file holds beside it.
  EXPECT_EQ(set->arrival.a, 6378137);
  EXPECT_EQ(set->arrival.e2, 0.006694380023);
  // The raw semi-axis of the file is still kept beside the table's ellipsoid.
  EXPECT_EQ(set->arrivalA, 1);
  EXPECT_EQ(set->parameters[kS], 1.2e-6);
  // With four parameters there are no rotation lines, and the rotations read as zero.
  EXPECT_EQ(set->parameters[kRx], 0);
  EXPECT_EQ(set->parameters[kRz], 0);
}

struct BadFileCase {
  const char* name;
  std::string text;
};

class BadParameterFile : public ::testing::TestWithParam<BadFileCase> {};

// Each refused file must give exactly one warning, with the single line of the parameter-file
// message.
TEST_P(BadParameterFile, IsRefusedWithTheParameterFileMessage) {
  test::ScratchDir dir(GetParam().name);
  const std::string path = dir.File("p.txt");
  test::WriteBytes(path, GetParam().text);
  RecordingSink sink;
  EXPECT_FALSE(ReadSpatialParameterFile(FileKind::Ascii, path, ',', sink).has_value());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].lines, std::vector<std::string>{"ERRORE NEL FILE DEI PARAMETRI"});
}

// The six heading lines of a valid file; the cases below append a faulty parameter part, or
// replace the heading where the fault lies in it.
const std::string kHead = "Partenza:     GRS80\r\n 6378137 \r\n 0,003 \r\nArrivo:       Hayford\r\n 6378388 \r\n 0,003 \r\n";

// The cases refuse an empty file, a blank value line, fewer parameter lines than the count, a last
// line without a line end, an ellipsoid name in other case (so the match on names is
// case-sensitive), a label with no name, a count of 8, a zero translation, and values such as
// 1E400 that overflow a double.
INSTANTIATE_TEST_SUITE_P(
    SpatialParameterFile, BadParameterFile,
    ::testing::Values(
        BadFileCase{"EmptyFile", ""},
        BadFileCase{"EmptyLineWhereAValueIsDue",
                    "Partenza:     GRS80\r\n 6378137 \r\n   \r\nArrivo:       Hayford\r\n 6378388 \r\n 0,003 \r\n"
                    "Parametri:    3\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\n"},
        BadFileCase{"EndsBeforeTheRotations", kHead + "Parametri:    7\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\nRx=    1E-06\r\n"},
        BadFileCase{"EndsWithoutLineEnd", kHead + "Parametri:    3\r\nTx=    1\r\nTy=    2"},
        BadFileCase{"NameInOtherCase", "Partenza:     grs80\r\n 6378137 \r\n 0,003 \r\nArrivo:       Hayford\r\n"
                                       " 6378388 \r\n 0,003 \r\nParametri:    3\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\n"},
        BadFileCase{"NoNameAfterTheLabel", "Partenza:\r\n 6378137 \r\n 0,003 \r\nArrivo:       Hayford\r\n"
                                           " 6378388 \r\n 0,003 \r\nParametri:    3\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\n"},
        BadFileCase{"CountOutOfRange", kHead + "Parametri:    8\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\n"},
        BadFileCase{"ZeroTranslation", kHead + "Parametri:    3\r\nTx=    1\r\nTy=    0\r\nTz=    3\r\n"},
        BadFileCase{"TranslationBeyondADouble", kHead + "Parametri:    3\r\nTx=    1E400\r\nTy=    2\r\nTz=    3\r\n"},
        BadFileCase{"ScaleBeyondADouble",
                    kHead + "Parametri:    4\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\nS=    -1E999\r\n"},
        BadFileCase{"UserAxisBeyondADouble",
                    "Partenza:     Definito_dall'utente\r\n 1E400 \r\n 0,003 \r\nArrivo:       Hayford\r\n"
                    " 6378388 \r\n 0,003 \r\nParametri:    3\r\nTx=    1\r\nTy=    2\r\nTz=    3\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file gives one message for each kind; the sink gathers them, so the count grows from 1
// to 2.
TEST(SpatialParameterFile, AMissingFileIsReportedAndNothingLoaded) {
  test::ScratchDir dir("missing");
  RecordingSink sink;
  EXPECT_FALSE(ReadSpatialParameterFile(FileKind::Ascii, dir.File("none.txt"), '.', sink).has_value());
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_FALSE(ReadSpatialParameterFile(FileKind::Excel, dir.File("none.xls"), '.', sink).has_value());
  EXPECT_EQ(sink.messages.size(), 2u);
}

// Every kind of line end reads the same parameters; the files to refuse are
// refused with the data reader's message (../common/parameter_file_cases.hpp,
// shared with the plane reader).
TEST(SpatialParameterFile, AnyLineEndReadsTheSameParameters) {
  test::ScratchDir dir("lineends");
  Fixture f(',');
  const std::vector<std::string> lines = SpatialParameterLines(f.input);
  // The line-end cases are shared with the plane reader's tests.
  for (const test::LineEndCase& c : test::kParameterLineEnds) {
    // Labels any failure inside the loop with the case's name.
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".txt");
    test::WriteBytes(path, test::JoinLines(lines, c.end));
    RecordingSink sink;
    // The file is written with commas and read with '.', as in the round trip above.
    const auto set = ReadSpatialParameterFile(FileKind::Ascii, path, '.', sink);
    ASSERT_TRUE(set.has_value());
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(set->departure.name, "GRS80");
    EXPECT_EQ(set->arrival.name, "Hayford");
    EXPECT_EQ(set->n, 7);
    for (int p = kTx; p <= kS; ++p) EXPECT_EQ(set->parameters[p], f.e.parameters[p]) << p;
  }
}

TEST(SpatialParameterFile, FilesOfAnotherKindAreRefusedAsDataFilesAre) {
  test::ScratchDir dir("unreadable");
  // The temporary Fixture lives until the end of the full expression, so input's pointers stay
  // valid while the lines are made.
  const std::vector<std::string> good = SpatialParameterLines(Fixture(',').input);
  // Each case gives the path of a file it has written into the folder and the message the reader
  // must give for it.
  for (const test::UnreadableCase& c : test::UnreadableParameterFiles(dir.File(""), good)) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    EXPECT_FALSE(ReadSpatialParameterFile(FileKind::Ascii, c.path, '.', sink).has_value());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, c.message.icon);
    EXPECT_EQ(sink.messages[0].lines, c.message.lines);
  }
}

// --- workbooks -----------------------------------------------------------------

TEST(SpatialReportWorkbook, CommaLocaleCutsTheTextsAfterTheirDecimals) {
  Fixture comma(',');
  // 87.12399 is cut, not rounded, so the cell shows "87.123" where rounding would give "87.124".
  comma.e.parameters[kTx] = 87.12399;
  comma.e.eqm[kTx] = 0.0129;
  comma.e.parameters[kS] = 1.23456789e-6;
  test::CellBook book;
  WriteSpatialReportWorkbook(comma.input, book);
  // The last data row is 9 (see the test below), and the solution heading comes two rows later.
  const int r0 = 9 + 2;
  EXPECT_EQ(book.Text(r0, 1), "SOLUZIONE CON 7 PARAMETRI");
  EXPECT_EQ(book.Text(r0 + 2, 1), "Tx =");
  EXPECT_EQ(book.Text(r0 + 2, 2), "87.123");
  EXPECT_EQ(book.Text(r0 + 2, 4), "0.012");
  // nothing to cut: kept as it is
  EXPECT_EQ(book.Text(r0 + 3, 2), "12.5");  // nothing to cut: kept as it is
  EXPECT_EQ(book.Text(r0 + 4, 2), "-1");
  EXPECT_EQ(book.Text(r0 + 5, 1), "Rx =");
  EXPECT_EQ(book.Text(r0 + 5, 2), "1\u00B0 0' 1,2345''");  // angle texts as the results show them
  EXPECT_EQ(book.Text(r0 + 8, 1), "S =");
  // S goes into the cell in ppm: 1.23456789e-6 becomes 1.23456789 and is cut to four decimals,
  // "1.2345"; its error 1.234e-7 gives "0.1234".
  EXPECT_EQ(book.Text(r0 + 8, 2), "1.2345");
  EXPECT_EQ(book.Text(r0 + 8, 3), "ppm");
  EXPECT_EQ(book.Text(r0 + 8, 4), "0.1234");

  Fixture point('.');
  // With '.' as separator the cell takes the estimate's own text, so "87.124" shows where cutting
  // the number would give "87.123".
  point.e.valueText[kTx] = "87.124";
  test::CellBook pointBook;
  WriteSpatialReportWorkbook(point.input, pointBook);
  EXPECT_EQ(pointBook.Text(r0 + 2, 2), "87.124");
}

TEST(SpatialReportWorkbook, CellsOfTheHeadingDataParametersAndResiduals) {
  Fixture f(',');
  test::CellBook book;
  WriteSpatialReportWorkbook(f.input, book);
  EXPECT_EQ(book.Text(1, 1), "RISULTATI DELLA TRASFORMAZIONE SPAZIALE");
  EXPECT_EQ(book.Text(2, 3), "doppi");
  EXPECT_EQ(book.Text(3, 6), "GRS80");
  EXPECT_EQ(book.Number(3, 7), 6378137);
  // The Hayford row holds 1/f, 297, as a number.
  EXPECT_EQ(book.Number(4, 8), 297);
  EXPECT_EQ(book.Text(7, 8), "In calcolo");
  EXPECT_EQ(book.Text(9, 1), "VERTICE12");
  EXPECT_EQ(book.Number(9, 7), -3.25);
  EXPECT_EQ(book.Number(9, 8), 0);
  EXPECT_EQ(book.Text(11 + 2, 6), "Punti doppi:");
  // The redundancy, 10 − 7, sits two rows below "Punti doppi:".
  EXPECT_EQ(book.Number(11 + 4, 7), 3);
  // Parameter rows 13..19, one empty row, then sigma0 and the residual table.
  const int s = 11 + 2 + 7 + 1;
  EXPECT_FALSE(book.Has(s - 1, 1));
  EXPECT_EQ(book.Text(s, 1), "Errore medio dell'unit\u00E0 di peso:");
  // Unlike the parameter cells, sigma0 keeps the comma, and the leading blank of sigma0Text is
  // gone.
  EXPECT_EQ(book.Text(s, 4), "0,034");
  // The heading holds two blanks before "NEI", unlike the plain report.
  EXPECT_EQ(book.Text(s + 2, 1), "RESIDUI DEI PUNTI  NEI SISTEMI EULERIANI (metri)");
  EXPECT_EQ(book.Text(s + 4, 1), "P1");
  EXPECT_EQ(book.Text(s + 4, 4), "1,235");
  EXPECT_EQ(book.Number(s + 5, 5), 0);
  EXPECT_EQ(book.Text(s + 5, 4), "-12345,679");
}

TEST(SpatialReportWorkbook, IsodeterminedRunsLeaveOutSigma0AndTheResiduals) {
  Fixture f('.');
  f.e.n = 3;
  f.e.m = 3;
  f.e.isodetermined = true;
  f.e.residuals.clear();
  test::CellBook book;
  WriteSpatialReportWorkbook(f.input, book);
  const int r0 = 11;
  EXPECT_EQ(book.Text(r0 + 4, 1), "Tz =");
  // no e.q.m.
  EXPECT_FALSE(book.Has(r0 + 2, 4));  // no e.q.m.
  int lastRow = 0;
  // The map keys are (row, column), so this finds the lowest written row, which must be the Tz
  // row: no sigma0 or residuals follow.
  for (const auto& [cell, value] : book.cells) lastRow = std::max(lastRow, cell.first);
  EXPECT_EQ(lastRow, r0 + 4);
}

TEST(SpatialParameterWorkbook, RoundTripThroughARealWorkbook) {
  // Both workbook formats go through the same writer and reader.
  for (const char* name : {"parametri.xlsx", "parametri.xls"}) {
    test::ScratchDir dir("book");
    Fixture f('.');
    // The five parameters are Tx, Ty, Tz, Rz and S, so Rx is read back as zero.
    f.e.n = 5;
    f.input.arrival = UserEllipsoid(6378100, 298.5);
    const std::string path = dir.File(name);
    auto book = WorkbookWriter::Create(path);
    WriteSpatialParameterWorkbook(f.input, *book);
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
    RecordingSink sink;
    const auto set = ReadSpatialParameterFile(FileKind::Excel, path, ',', sink);
    ASSERT_TRUE(set.has_value()) << name;
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(set->departureName, "GRS80");
    EXPECT_EQ(set->arrivalName, "Definito_dall'utente");
    EXPECT_EQ(set->arrival.a, 6378100);
    // The flattening is computed from 1/f, so it is compared within a few ulps.
    EXPECT_DOUBLE_EQ(set->arrival.f, 1 / 298.5);
    EXPECT_EQ(set->n, 5);
    EXPECT_EQ(set->parameters[kTx], f.e.parameters[kTx]);
    EXPECT_EQ(set->parameters[kRz], f.e.parameters[kRz]);
    EXPECT_EQ(set->parameters[kS], f.e.parameters[kS]);
    EXPECT_EQ(set->parameters[kRx], 0);
  }
}

TEST(SpatialParameterWorkbook, ATextWhereANumberIsDueNamesTheCell) {
  test::ScratchDir dir("text");
  const std::string path = dir.File("p.xlsx");
  auto book = WorkbookWriter::Create(path);
  // The layout the reader expects: the departure and arrival in rows 1 and 2 (name, a, f), the
  // count in row 3, then one parameter a row with its label in column 1 and its value in column 2.
  const char* labels[] = {"Tx", "Ty", "Tz"};
  book->WriteText(1, 1, "Partenza");
  book->WriteText(1, 2, "GRS80");
  book->WriteNumber(1, 3, 6378137);
  book->WriteNumber(1, 4, 0.003);
  book->WriteText(2, 1, "Arrivo");
  book->WriteText(2, 2, "Hayford");
  book->WriteNumber(2, 3, 6378388);
  book->WriteNumber(2, 4, 0.003);
  book->WriteText(3, 1, "Parametri");
  book->WriteNumber(3, 2, 3);
  for (int r = 4; r <= 6; ++r) {
    book->WriteText(r, 1, labels[r - 4]);
    if (r == 5) {
      // Row 5, column 2 is a text, so the message names cell B5.
      book->WriteText(r, 2, "dodici");
    } else {
      book->WriteNumber(r, 2, 12.5);
    }
  }
  std::string error;
  ASSERT_TRUE(book->Save(error)) << error;
  RecordingSink sink;
  EXPECT_FALSE(ReadSpatialParameterFile(FileKind::Excel, path, '.', sink).has_value());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].lines,
            (std::vector<std::string>{"ERRORE NEL FILE DEI PARAMETRI", "LA CELLA B5 NON CONTIENE UN NUMERO"}));
}

TEST(SpatialParameterWorkbook, AFileThatIsNoWorkbookIsNamedOnce) {
  test::ScratchDir dir("notabook");
  const std::string path = dir.File("parametri.xlsx");
  test::WriteBytes(path, "Partenza:     GRS80\r\n");
  RecordingSink sink;
  EXPECT_FALSE(ReadSpatialParameterFile(FileKind::Excel, path, '.', sink).has_value());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  const std::string text = sink.messages[0].Text();
  // The path must occur once in the message: it is found once, and it is not found again after
  // that.
  const std::size_t first = text.find(path);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(path, first + 1), std::string::npos) << text;
}

TEST(CutNumberText, CutsWithoutRounding) {
  const struct {
    double x;
    int decimals;
    const char* expected;
  } cases[] = {{87.12399, 3, "87.123"}, {-87.12399, 3, "-87.123"}, {12.5, 3, "12.5"}, {1234567, 3, "1234567"},
               {1.99999, 4, "1.9999"},  {0.00001, 3, "0.000"},     {0, 3, "0"}};
  for (const auto& c : cases) EXPECT_EQ(CutNumberText(c.x, c.decimals), c.expected) << c.x;
}

}  // namespace
}  // namespace prisk
