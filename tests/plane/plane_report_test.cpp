// The report and the parameter file of a plane estimation, line by line and
// cell by cell, for every variant.

#include "plane/plane_report.hpp"

#include <gtest/gtest.h>

#include "recording_workbook.hpp"

namespace prisk {
namespace {

using testing::RecordingWorkbook;

// Pads expected lines with a countable run of spaces, so each fixed-width column is checked byte
// for byte; B(28), for instance, fills both residual fields of a blank row.
std::string B(std::size_t n) { return std::string(n, ' '); }

// Four double points; the second has a long identifier and is not used.
std::vector<PlaneDoublePoint> Table() {
  // Ids are right-aligned to eight bytes: "P1" and the two-byte fourth id each get six spaces,
  // while LONGNAME12, ten bytes, is printed whole with no padding, as Head shows.
  return {{"P1", 4800000.123, 1500000.456, 4799879.623, 1500084.706, 1},
          {"LONGNAME12", 4801000, 1501000, 4800879.5, 1501084.25, 0},
          {"P3", 4799000.5, 1499000.25, 4798880, 1499084.5, 1},
          {"\xE8x", 4800500, 1500500, 4800379.5, 1500584.75, 1}};  // "èx" in Windows-1252
}

// An estimate with hand-made values and texts (UTF-8 as the adjustment makes them).
PlaneEstimate Estimate(PlaneVariant v) {
  // Numbers and texts disagree (s is 1.000012345678 while texts[4] is "1.000012300"), so each
  // expected line shows which one was used: the text report takes the texts, the parameter file
  // the raw doubles.
  PlaneEstimate est;
  est.variant = v;
  est.nPar = PlaneParameterCount(v);
  // Punti doppi in the report is nRead (4, one more than nUsed), Vincoli is nEq (6), and
  // Ridondanza is nEq minus the parameter count, from 5 for the rotation down to 1 for the affine
  // variant.
  est.nRead = 4;
  est.nUsed = 3;
  est.nEq = 6;
  est.tn = -120.5;
  est.te = 84.25;
  est.r = 0.0000123456;
  est.s = 1.000012345678;
  est.sn = 1.00003;
  est.se = 0.99995;
  est.eqmTn = 0.005;
  est.eqmTe = 0.004;
  est.eqmR = 0.0000059851;
  est.eqmS = 0.0000008;
  est.eqmSn = 0.000001;
  est.eqmSe = 0.0000009;
  // Slots: 1 Te, 2 Tn, 3 R, 4 S, 5 SE, 6 SN, 10 sigma0, and 10 + k the e.q.m. of slot k, as the
  // expected lines below place them.
  est.texts[1] = "84.250";
  est.texts[2] = "-120.500";
  est.texts[3] = "0° 34' 22.6481''";
  est.texts[4] = "1.000012300";
  est.texts[5] = "0.999950000";
  est.texts[6] = "1.000030000";
  est.texts[10] = "0.012";
  est.texts[11] = "0.004";
  est.texts[12] = "0.005";
  est.texts[13] = "0° 0' 1.2345''";
  est.texts[14] = "0.000000800";
  est.texts[15] = "0.000000900";
  est.texts[16] = "0.000001000";
  // One pair per table row, the unused point too; -0.0004 rounds to "0.000" with no sign, and
  // 1234567.25 still fits its 14-character field.
  est.residuals = {{-0.012, 0.003}, {0.1234, -1.5}, {0.0, -0.0004}, {2.5, 1234567.25}};
  return est;
}

const PlaneFileNames kNames{"dati", "rep", "par"};

const std::string T3 = "0\xB0 34' 22.6481''";  // Windows-1252: the degree sign is one byte
const std::string T13 = "0\xB0 0' 1.2345''";

// The fourteen lines shared by every variant: title, file names, the data table with three
// decimals, and two blanks before the variant's block.
std::vector<std::string> Head() {
  return {"RISULTATI DELLA TRASFORMAZIONE PIANA",
          "",
          "File dati:               dati",
          "File report:             rep",
          "File parametri:          par",
          "",
          "DATI",
          "   Punto     Nord part.     Est  part.    Nord arrivo    Est  arrivo   in cal.",
          "      P1    4800000.123    1500000.456    4799879.623    1500084.706      1",
          "LONGNAME12    4801000.000    1501000.000    4800879.500    1501084.250      0",
          "      P3    4799000.500    1499000.250    4798880.000    1499084.500      1",
          "      \xE8x    4800500.000    1500500.000    4800379.500    1500584.750      1",
          "",
          ""};
}

// With blank set, as for an isodetermined system, sigma0 has no value and each residual row keeps
// only its id and flag.
std::vector<std::string> Tail(bool blank = false) {
  if (blank) {
    return {"",
            "Errore medio dell'unit\xE0 di peso:        m",
            "",
            "",
            "RESIDUI DEI PUNTI NEI SISTEMI EULERIANI (metri):",
            "",
            " Punto     Delta Nord    Delta  Est   in cal.",
            "      P1" + B(28) + "      1",
            "LONGNAME12" + B(28) + "      0",
            "      P3" + B(28) + "      1",
            "      \xE8x" + B(28) + "      1"};
  }
  return {"",
          "Errore medio dell'unit\xE0 di peso:       0.012 m",
          "",
          "",
          "RESIDUI DEI PUNTI NEI SISTEMI EULERIANI (metri):",
          "",
          " Punto     Delta Nord    Delta  Est   in cal.",
          "      P1      -0.012         0.003        1",
          "LONGNAME12       0.123        -1.500        0",
          "      P3       0.000         0.000        1",
          "      \xE8x       2.500   1234567.250        1"};
}

// block sits between Head and Tail; parameterFile is the whole output of PlaneParameterLines with
// a decimal point.
struct ReportCase {
  PlaneVariant variant;
  std::vector<std::string> block;  // heading to the last parameter line
  std::vector<std::string> parameterFile;
};

std::vector<ReportCase> ReportCases() {
  // Both values end at the same column: -120.500 is two characters longer than 84.250, so it gets
  // two spaces fewer.
  const std::string tn = "TN= " + B(10) + "-120.500 m";
  const std::string te = "TE= " + B(12) + "84.250 m";
  const std::string tnLine = tn + "     +/-  " + B(15) + "0.005" + "         Punti doppi:  4";
  const std::string teLine = te + "     +/-  " + B(15) + "0.004" + "         Vincoli:      6";
  // Counts stay on the first three lines of the block: a variant with fewer parameter lines gets
  // count-only lines padded to the count column, and from four parameters on the later lines carry
  // none. The spacing around "+/-" varies by variant. In the parameter file Tipo is the variant's
  // number, R is r in exponent form and the other values are the raw doubles.
  return {
      {PlaneVariant::Rotation,
       {"SOLUZIONE CON SOLA ROTAZIONE", "", "Parametri ed errori quadratici medi:",
        "R = " + B(4) + T3 + "     +/-" + B(6) + T13 + "         Punti doppi:  4",
        B(61) + "Vincoli:      6", B(61) + "Ridondanza:   5"},
       {"Parametri:    1", "Tipo:    0", "R=     1.23456E-05  radianti"}},
      {PlaneVariant::Translations,
       {"SOLUZIONE CON 2 TRASLAZIONI", "", "Parametri ed errori quadratici medi:", tnLine, teLine,
        B(63) + "Ridondanza:   4"},
       {"Parametri:    2", "Tipo:    1", "TN=    -120.5  m", "TE=    84.25  m"}},
      {PlaneVariant::TranslationsScale,
       {"SOLUZIONE CON 2 TRASLAZIONI E FATTORE DI SCALA", "", "Parametri ed errori quadratici medi:", tnLine,
        teLine, "S = " + B(7) + "1.000012300" + "       +/-  " + B(9) + "0.000000800" + "         Ridondanza:   3"},
       {"Parametri:    3", "Tipo:    2", "TN=    -120.5  m", "TE=    84.25  m", "S=     1.000012345678"}},
      {PlaneVariant::TranslationsRotation,
       {"SOLUZIONE CON 2 TRASLAZIONI E ROTAZIONE", "", "Parametri ed errori quadratici medi:", tnLine, teLine,
        "R = " + B(4) + T3 + "     +/-  " + B(8) + T13 + "       Ridondanza:   3"},
       {"Parametri:    3", "Tipo:    3", "TN=    -120.5  m", "TE=    84.25  m", "R=     1.23456E-05  radianti"}},
      {PlaneVariant::Similarity,
       {"SOLUZIONE CON 4 PARAMETRI", "", "Parametri ed errori quadratici medi:", tnLine, teLine,
        "R = " + B(4) + T3 + "     +/-" + B(10) + T13 + "       Ridondanza:   2",
        "S =  " + B(6) + "1.000012300" + "       +/-  " + B(9) + "0.000000800"},
       {"Parametri:    4", "Tipo:    4", "TN=    -120.5  m", "TE=    84.25  m", "R=     1.23456E-05  radianti",
        "S=     1.000012345678"}},
      {PlaneVariant::Affine,
       {"SOLUZIONE CON 5 PARAMETRI", "", "Parametri ed errori quadratici medi:",
        tn + "    +/-  " + B(15) + "0.005" + "       Punti doppi:  4",
        te + "    +/-  " + B(15) + "0.004" + "       Vincoli:      6",
        "R = " + B(4) + T3 + "    +/-" + B(10) + T13 + "     Ridondanza:   1",
        "SN=  " + B(6) + "1.000030000" + "      +/-  " + B(9) + "0.000001000",
        "SE=  " + B(6) + "0.999950000" + "      +/-  " + B(9) + "0.000000900"},
       {"Parametri:    5", "Tipo:    5", "TN=    -120.5  m", "TE=    84.25  m", "R=     1.23456E-05  radianti",
        "SN=    1.00003", "SE=    0.99995"}},
  };
}

// ASSERT on the size stops the test before indexing past either vector; each mismatch then names
// its 1-based line.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

// The trace adds the variant's number to every failure inside the loop.
TEST(PlaneReport, PlainTextReportOfEveryVariant) {
  for (const ReportCase& c : ReportCases()) {
    SCOPED_TRACE("variant " + std::to_string(static_cast<int>(c.variant)));
    std::vector<std::string> expected = Head();
    expected.insert(expected.end(), c.block.begin(), c.block.end());
    const std::vector<std::string> tail = Tail();
    expected.insert(expected.end(), tail.begin(), tail.end());
    ExpectLines(PlaneReportLines(Table(), Estimate(c.variant), kNames, '.'), expected);
  }
}

TEST(PlaneReport, ParameterFileOfEveryVariant) {
  for (const ReportCase& c : ReportCases()) {
    SCOPED_TRACE("variant " + std::to_string(static_cast<int>(c.variant)));
    ExpectLines(PlaneParameterLines(Estimate(c.variant), '.'), c.parameterFile);
  }
}

// The comma replaces the point in every value, the exponent form of R included; labels and units
// are unchanged.
TEST(PlaneReport, ParameterFileWithDecimalComma) {
  ExpectLines(PlaneParameterLines(Estimate(PlaneVariant::Similarity), ','),
              {"Parametri:    4", "Tipo:    4", "TN=    -120,5  m", "TE=    84,25  m", "R=     1,23456E-05  radianti",
               "S=     1,000012345678"});
}

// An isodetermined system: sigma0, the e.q.m. and the residuals are left blank.
TEST(PlaneReport, IsodeterminedPlainTextReportLeavesBlanks) {
  PlaneEstimate est = Estimate(PlaneVariant::Translations);
  // Two equations for two translations: Vincoli shows 2 and Ridondanza 2 - 2 = 0.
  est.nEq = 2;
  est.isodetermined = true;
  // Slots 10 to 16 are sigma0 and every e.q.m.; with the residuals gone the rows still list every
  // table point, so they follow the table.
  est.residuals.clear();
  for (int i = 10; i <= 16; ++i) est.texts[i].clear();
  std::vector<std::string> expected = Head();
  // An empty e.q.m. leaves 20 spaces after "+/-", the width of the 15 spaces plus the
  // five-character value of a filled line.
  const std::vector<std::string> block = {"SOLUZIONE CON 2 TRASLAZIONI", "", "Parametri ed errori quadratici medi:",
                                          "TN= " + B(10) + "-120.500 m" + "     +/-  " + B(20) +
                                              "         Punti doppi:  4",
                                          "TE= " + B(12) + "84.250 m" + "     +/-  " + B(20) +
                                              "         Vincoli:      2",
                                          B(63) + "Ridondanza:   0"};
  expected.insert(expected.end(), block.begin(), block.end());
  const std::vector<std::string> tail = Tail(true);
  expected.insert(expected.end(), tail.begin(), tail.end());
  ExpectLines(PlaneReportLines(Table(), est, kNames, '.'), expected);
}

TEST(PlaneReport, CoordinatesAndResidualsInTheUsersNotation) {
  // lines[8] is the first data row and lines.back() the last residual row; both take the comma.
  const std::vector<std::string> lines = PlaneReportLines(Table(), Estimate(PlaneVariant::Similarity), kNames, ',');
  EXPECT_EQ(lines[8], "      P1    4800000,123    1500000,456    4799879,623    1500084,706      1");
  EXPECT_EQ(lines.back(), "      \xE8x       2,500   1234567,250        1");
}

// ---------------------------------------------------------------------------
// Workbook report.

TEST(PlaneReport, WorkbookRowsForThreePointsInVariant0) {
  std::vector<PlaneDoublePoint> table = Table();
  // Dropping the last point, its residual and one read count shifts the workbook up: data rows end
  // at 10, the solution title is at 12 and R at 14.
  table.pop_back();
  PlaneEstimate est = Estimate(PlaneVariant::Rotation);
  est.nRead = 3;
  est.residuals.pop_back();
  RecordingWorkbook book;
  FillPlaneReportWorkbook(book, table, est, kNames, '.');
  EXPECT_EQ(book.Text(1, 1), "RISULTATI DELLA TRASFORMAZIONE PIANA");
  EXPECT_EQ(book.Text(2, 1), "File dati:");
  EXPECT_EQ(book.Text(2, 3), "dati");
  EXPECT_EQ(book.Text(4, 3), "par");
  EXPECT_EQ(book.Text(7, 6), "In calcolo");
  EXPECT_EQ(book.Text(8, 1), "P1");
  EXPECT_EQ(book.Text(10, 1), "P3");
  EXPECT_EQ(book.Text(10, 2), "4799000.500");
  // The unused point's flag is a numeric cell in column 6 of the data rows.
  EXPECT_EQ(book.Number(9, 6), 0.0);
  EXPECT_FALSE(book.Text(11, 1).has_value());
  EXPECT_EQ(book.Text(12, 1), "SOLUZIONE CON SOLA ROTAZIONE");
  EXPECT_EQ(book.Text(13, 2), "Parametri");
  EXPECT_EQ(book.Text(13, 4), "e.q.m.");
  EXPECT_EQ(book.Text(14, 1), "R =");
  EXPECT_EQ(book.Text(14, 2), "0° 34' 22.6481''");
  // With a comma this cell holds "DMS" and the angles turn into numbers, as the comma test below
  // shows.
  EXPECT_FALSE(book.cells.count({14, 3}));  // no unit for R with a decimal point
  EXPECT_EQ(book.Text(14, 4), "0° 0' 1.2345''");
  EXPECT_EQ(book.Text(14, 6), "Punti doppi:");
  EXPECT_EQ(book.Number(14, 7), 3.0);
  EXPECT_EQ(book.Text(15, 6), "Vincoli:");
  EXPECT_EQ(book.Number(15, 7), 6.0);
  EXPECT_EQ(book.Text(16, 6), "Ridondanza:");
  EXPECT_EQ(book.Number(16, 7), 5.0);
  // The sigma row is the later of the last parameter row (14) and the last count row (16), plus 2,
  // so 18, leaving row 17 empty.
  EXPECT_FALSE(book.cells.count({17, 1}));
  EXPECT_EQ(book.Text(18, 1), "Errore medio dell'unità di peso:");
  EXPECT_EQ(book.Text(18, 4), "0.012");
  EXPECT_EQ(book.Text(18, 5), "m");
  // Residual heading two rows below sigma0, column headings next, then one row per point with its
  // flag as a number in column 4; the last, 24, ends the book.
  EXPECT_EQ(book.Text(20, 1), "RESIDUI DEI PUNTI  NEI SISTEMI EULERIANI (metri)");
  EXPECT_EQ(book.Text(21, 3), "Delta Est");
  EXPECT_EQ(book.Text(22, 1), "P1");
  EXPECT_EQ(book.Text(22, 2), "-0.012");
  EXPECT_EQ(book.Number(22, 4), 1.0);
  EXPECT_EQ(book.Text(23, 3), "-1.500");
  EXPECT_EQ(book.LastRow(), 24);
}

// The row of sigma0 follows the later of the parameter rows and the counts.
TEST(PlaneReport, WorkbookSigmaRowByVariant) {
  // Counts fill rows 15 to 17, so sigma0 is at 19 unless the last parameter row, 14 + n, is later:
  // n = 4 gives 18 + 2 = 20, n = 5 gives 19 + 2 = 21.
  struct Case {
    PlaneVariant variant;
    int sigmaRow;  // N = 4, r0 = 14
    const char* lastName;
  } cases[] = {{PlaneVariant::Rotation, 19, "R ="},      {PlaneVariant::Translations, 19, "TE ="},
               {PlaneVariant::TranslationsScale, 19, "S ="}, {PlaneVariant::TranslationsRotation, 19, "R ="},
               {PlaneVariant::Similarity, 20, "S ="},    {PlaneVariant::Affine, 21, "SE ="}};
  for (const Case& c : cases) {
    RecordingWorkbook book;
    FillPlaneReportWorkbook(book, Table(), Estimate(c.variant), kNames, '.');
    const int n = PlaneParameterCount(c.variant);
    EXPECT_EQ(book.Text(14 + n, 1), c.lastName) << static_cast<int>(c.variant);
    EXPECT_EQ(book.Text(c.sigmaRow, 1), "Errore medio dell'unità di peso:") << static_cast<int>(c.variant);
    // The fourth point's residual row is the sigma row + 7, the first being at + 4.
    EXPECT_EQ(book.Text(c.sigmaRow + 7, 1), Table()[3].id) << static_cast<int>(c.variant);
  }
}

TEST(PlaneReport, WorkbookNumbersWithDecimalComma) {
  PlaneEstimate est = Estimate(PlaneVariant::Affine);
  // With r at 0.01 rad the packed R expected below agrees with texts[3].
  est.r = 0.01;
  est.eqmR = 0.0000059851;
  RecordingWorkbook comma, point;
  FillPlaneReportWorkbook(comma, Table(), est, kNames, ',');
  FillPlaneReportWorkbook(point, Table(), est, kNames, '.');
  // Data rows: numbers against texts.
  EXPECT_EQ(comma.Number(8, 2), 4800000.123);
  EXPECT_EQ(point.Text(8, 2), "4800000.123");
  // Parameters: r0 = 14, TN 15, TE 16, R 17, SN 18, SE 19.
  EXPECT_EQ(comma.Number(15, 2), -120.5);
  EXPECT_EQ(comma.Text(15, 3), "m");
  EXPECT_EQ(comma.Number(15, 4), 0.005);
  EXPECT_EQ(point.Text(15, 2), "-120.500");
  EXPECT_EQ(point.Text(15, 4), "0.005");
  ASSERT_TRUE(comma.Number(17, 2).has_value());
  EXPECT_NEAR(*comma.Number(17, 2), 0.3422648, 1e-7);  // 0.01 rad = 0° 34' 22.6481'' packed
  EXPECT_EQ(comma.Text(17, 3), "DMS");
  ASSERT_TRUE(comma.Number(17, 4).has_value());
  EXPECT_NEAR(*comma.Number(17, 4), 0.00012345, 1e-8);  // 1.2345'' packed
  EXPECT_FALSE(point.cells.count({17, 3}));
  EXPECT_EQ(comma.Number(18, 2), 1.00003);
  EXPECT_FALSE(comma.cells.count({18, 3}));
  EXPECT_EQ(comma.Number(18, 4), 0.000001);
  EXPECT_EQ(point.Text(19, 2), "0.999950000");
  EXPECT_EQ(point.Text(19, 4), "0.000000900");
  // sigma0 and the residuals stay texts.
  EXPECT_EQ(comma.Text(21, 4), "0.012");
  EXPECT_EQ(comma.Text(25, 2), "-0,012");
  EXPECT_EQ(comma.Number(25, 4), 1.0);
}

TEST(PlaneReport, IsodeterminedWorkbookEndsAfterTheParameters) {
  // Four points with Similarity: parameters on rows 15 to 18, counts on 15 to 17; with no sigma0
  // or residuals the S row ends the book.
  PlaneEstimate est = Estimate(PlaneVariant::Similarity);
  est.isodetermined = true;
  est.residuals.clear();
  for (int i = 10; i <= 16; ++i) est.texts[i].clear();
  RecordingWorkbook book;
  FillPlaneReportWorkbook(book, Table(), est, kNames, ',');
  EXPECT_EQ(book.LastRow(), 18);  // the S row
  // The raw s, not the rounded texts[4].
  EXPECT_EQ(book.Number(18, 2), 1.000012345678);
  EXPECT_FALSE(book.cells.count({18, 4}));  // no e.q.m.
}

TEST(PlaneReport, WorkbookParameterFile) {
  RecordingWorkbook book;
  // The count is a text cell and Tipo a number; column 3 holds "m" for TN, "radianti" for R and
  // nothing for SN.
  FillPlaneParameterWorkbook(book, Estimate(PlaneVariant::Affine));
  EXPECT_EQ(book.Text(1, 1), "Parametri");
  EXPECT_EQ(book.Text(1, 2), "5");
  EXPECT_EQ(book.Text(2, 1), "Tipo");
  EXPECT_EQ(book.Number(2, 2), 5.0);
  const char* names[] = {"TN", "TE", "R", "SN", "SE"};
  const double values[] = {-120.5, 84.25, 0.0000123456, 1.00003, 0.99995};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(book.Text(3 + i, 1), names[i]);
    EXPECT_EQ(book.Number(3 + i, 2), values[i]);
  }
  EXPECT_EQ(book.Text(3, 3), "m");
  EXPECT_EQ(book.Text(5, 3), "radianti");
  EXPECT_FALSE(book.cells.count({6, 3}));
  EXPECT_EQ(book.LastRow(), 7);
}

}  // namespace
}  // namespace prisk
