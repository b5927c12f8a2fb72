// Workbooks made by another spreadsheet program (LibreOffice Calc) and small
// hand-made .xlsx archives with unusual but valid structures; how they were
// made is in data/make_workbooks.py.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/workbook.hpp"

namespace prisk {
namespace {

std::string Data(const std::string& name) { return std::string(PRISK_TEST_DATA_DIR) + "/" + name; }

struct CellCase {
  int column, row;
  const char* text;
  bool isNumber;  // CellNumber succeeds
  double number;
};

void ExpectCells(const WorkbookReader& book, const std::vector<CellCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(CellAddress(c.column, c.row));
    EXPECT_EQ(book.CellText(c.column, c.row), c.text);
    double value = -999;
    EXPECT_EQ(book.CellNumber(c.column, c.row, ',', value), c.isNumber);
    if (c.isNumber) {
      EXPECT_EQ(value, c.number);
    }
  }
}

// The same sheet saved by LibreOffice as .xlsx and as .xls (shared-string table).
const std::vector<CellCase> kPointsSheet = {
    {1, 1, "Nome", false, 0},
    {2, 2, "4512345.678", true, 4512345.678},
    {3, 2, "512345.123", true, 512345.123},
    {5, 2, "abc", false, 0},
    {1, 3, "007", true, 7},             // typed as text: stays "007"
    {2, 3, "87,123", true, 87.123},     // a number typed as text, decimal comma
    {3, 3, "87.123", true, 87.123},     // and decimal point
    {4, 3, "", true, 0},                // empty cell
    {5, 3, "12abc", false, 0},
    {1, 4, "1001", true, 1001},         // a number as identifier
    {2, 4, "-12.5", true, -12.5},
    {4, 4, "1.5E-07", true, 1.5e-7},
    {1, 5, "Città °", false, 0},
    {2, 5, " 42 ", true, 42},
    {3, 5, "9024691.356", true, 9024691.356},  // formula result
    {4, 5, "", true, 0},
    {1, 6, "", true, 0},
    {1, 7, "P7", false, 0},
    {30, 200, "", true, 0},  // past the used range
};

class PointsFixture : public testing::TestWithParam<const char*> {};

TEST_P(PointsFixture, CellsReadAsTheSpreadsheetProgramStoredThem) {
  std::string error;
  const auto book = WorkbookReader::Open(Data(GetParam()), error);
  ASSERT_TRUE(book) << error;
  ExpectCells(*book, kPointsSheet);
  // A formula with a text result: LibreOffice stores the text in .xlsx; in
  // .xls it stores no result for it (a zero), so only .xlsx can be checked.
  if (std::string(GetParam()).ends_with(".xlsx")) ExpectCells(*book, {{5, 5, "P1x", false, 0}});
}

TEST_P(PointsFixture, PointsStopAtTheFirstEmptyColumnA) {
  RecordingSink sink;
  std::vector<PointRecord> points;
  ASSERT_EQ(ReadWorkbookPoints(Data(GetParam()), PointLayout{3, false}, 50000, ',', sink, points),
            ReadStatus::Ok);
  EXPECT_TRUE(sink.messages.empty());
  ASSERT_EQ(points.size(), 4u);  // rows 2 to 5; row 6 has an empty A, row 7 is never reached
  EXPECT_EQ(points[0].id, "P1");
  EXPECT_EQ(points[0].values[0], 4512345.678);
  EXPECT_EQ(points[0].values[2], 123.45);
  EXPECT_EQ(points[1].id, "007");
  EXPECT_EQ(points[1].values[0], 87.123);
  EXPECT_EQ(points[1].values[1], 87.123);
  EXPECT_EQ(points[1].values[2], 0);
  EXPECT_EQ(points[2].id, "1001");
  EXPECT_EQ(points[3].id, "Città °");
  EXPECT_EQ(points[3].values[0], 42);
}

TEST_P(PointsFixture, TextInANumericCellNamesTheCellAndTheFile) {
  RecordingSink sink;
  std::vector<PointRecord> points;
  const std::string path = Data(GetParam());
  EXPECT_EQ(ReadWorkbookPoints(path, PointLayout{4, false}, 50000, ',', sink, points),
            ReadStatus::ReadError);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(sink.messages[0].lines,
            (std::vector<std::string>{"IL VALORE DELLA CELLA E2 NON E' UN NUMERO", "NEL FILE " + path}));
  EXPECT_TRUE(points.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, PointsFixture, testing::Values("points.xlsx", "points.xls"));

TEST(XlsxStructure, PrefixedNamespaceAbsoluteTargetInlineStringsAndNoReferences) {
  std::string error;
  const auto book = WorkbookReader::Open(Data("oddities.xlsx"), error);
  ASSERT_TRUE(book) << error;
  ExpectCells(*book, {
                         {1, 1, "Nome", false, 0},      // row and cell without "r"
                         {2, 1, "Nord", false, 0},
                         {1, 2, "P2", false, 0},        // formula text result, row given out of order
                         {2, 2, "1250", true, 1250},    // exponent form
                         {3, 2, "#DIV/0!", false, 0},   // error value
                         {4, 2, "", true, 0},           // styled cell without value
                         {5, 2, "a\rb", false, 0},      // escaped control character
                         {1, 3, "P3", false, 0},        // rich runs, phonetic guide left out
                         {2, 3, "VERO", true, 1},       // boolean
                         {3, 3, "3.5", true, 3.5},      // cells of the row in reverse order
                         {1, 4, "2500", true, 2500},
                         {2, 4, "", true, 0},
                         {3, 4, "FALSO", true, 0},      // column counted past an empty <c/>
                     });
}

TEST(XlsxStructure, SharedStringsWithRunsAndTheFirstSheetOfTheList) {
  std::string error;
  const auto book = WorkbookReader::Open(Data("shared_rich.xlsx"), error);
  ASSERT_TRUE(book) << error;
  ExpectCells(*book, {
                         {1, 1, "Nome", false, 0},
                         {1, 2, "Punto 1", false, 0},
                         {2, 2, "087", true, 87},
                         {27, 2, "-0.5", true, -0.5},
                     });
}

// Formula cells of a legacy workbook give the result stored with them; the
// file keeps its small stream in the compound file's mini stream.
TEST(XlsStructure, FormulaResultsOfEachKind) {
  std::string error;
  const auto book = WorkbookReader::Open(Data("formulas.xls"), error);
  ASSERT_TRUE(book) << error;
  ExpectCells(*book, {
                         {1, 1, "4512345.678", true, 4512345.678},  // a plain number cell
                         {2, 1, "2.5", true, 2.5},
                         {3, 1, "testo€ là", false, 0},  // text continued in UTF-16
                         {4, 1, "VERO", true, 1},
                         {5, 1, "#DIV/0!", false, 0},
                         {6, 1, "", true, 0},  // an empty text
                         {1, 2, "", true, 0},
                     });
}

struct BrokenCase {
  const char* file;
  const char* reason;
};

TEST(XlsxStructure, BrokenWorkbooksGiveTheReasonAndTheFile) {
  const BrokenCase cases[] = {
      {"no_sheet.xlsx", "LA CARTELLA DI LAVORO NON CONTIENE ALCUN FOGLIO"},
      {"bad_xml.xlsx", "LA CARTELLA DI LAVORO E' DANNEGGIATA"},
      {"bad_shared_index.xlsx", "LA CARTELLA DI LAVORO E' DANNEGGIATA"},
      {"comma_number.xlsx", "LA CARTELLA DI LAVORO E' DANNEGGIATA"},
      {"huge_part.xlsx", "LA CARTELLA DI LAVORO SUPERA I 512 MB: E' TROPPO GRANDE PER ESSERE LETTA"},
      {"make_workbooks.py", "IL FILE NON E' UNA CARTELLA DI LAVORO EXCEL (.xlsx O .xls)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Data(c.file);
    RecordingSink sink;
    std::vector<PointRecord> points;
    EXPECT_EQ(ReadWorkbookPoints(path, PointLayout{2, false}, 50000, ',', sink, points),
              ReadStatus::CannotOpen);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(sink.messages[0].lines, (std::vector<std::string>{c.reason, "NEL FILE " + path}));
  }
}

}  // namespace
}  // namespace prisk
