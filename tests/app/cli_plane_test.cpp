// prisk3k-cli plane-estimate and plane-apply: files, messages, exit statuses.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "cli_fixture.hpp"
#include "datafiles/workbook.hpp"

namespace prisk::cli {
namespace {

namespace fs = std::filesystem;

// Six double points (the last a check point): arrival = departure turned by
// 0.001 rad, scaled by 1.00002 and moved by (-4790, 4810), with deviations of
// a few millimetres.
const char* kData =
    "' punti doppi\r\n"
    "/ id  N  E  N' E' uso\r\n"
    "A1 4800000.000 1500000.000 4793803.574 1509639.342 1\r\n"
    "A2 4805000.000 1500000.000 4798803.666 1509644.350 1\r\n"
    "A3 4800000.000 1506000.000 4793797.571 1515639.464 1\r\n"
    "A4 4806000.000 1507000.000 4799796.681 1516645.481 1\r\n"
    "A5 4803000.500 1503000.250 4796801.131 1512642.654 1\r\n"
    "A6 4801500.000 1504500.000 4795299.099 1514140.933 0\r\n";

class CliPlaneTest : public CliFixture {
 protected:
  CliPlaneTest() : CliFixture("prisk_cli_plane_") {}
};

TEST_F(CliPlaneTest, EstimateThenApply) {
  Write(P("dati.txt"), kData);
  // Variant 4 estimates four parameters. The "." separator makes the files independent of the
  // locale.
  ASSERT_EQ(Run({"plane-estimate", "--variant", "4", "--decimal-separator", ".", P("dati.txt"), P("rep.txt"),
                 P("par.txt")}),
            kExitOk)
      << err_.str();
  // There are six double points, but only the five marked 1 give equations, two each (N and E): 5
  // × 2 = 10 constraints, and 10 − 4 = 6 redundancy. A6, marked 0, is counted but not used.
  EXPECT_EQ(err_.str(),
            "[information]\nPROCEDURA TERMINATA CON SUCCESSO\nCALCOLATI:   4  PARAMETRI\nPUNTI DOPPI:   6\n"
            "VINCOLI:          10\nRIDONDANZA:  6\n");
  const std::string params = Read(P("par.txt"));
  // The parameter file opens with the number of parameters and the type, then TN.
  EXPECT_EQ(params.rfind("Parametri:    4\r\nTipo:    4\r\nTN=    ", 0), 0u) << params;
  EXPECT_NE(Read(P("rep.txt")).find("SOLUZIONE CON 4 PARAMETRI\r\n"), std::string::npos);

  // Z has whole-number coordinates with no decimals and is still read. The message counts 2
  // points.
  Write(P("punti.txt"), "A6 4801500.000 1504500.000\r\nZ 4800000 1500000\r\n");
  ASSERT_EQ(Run({"plane-apply", "--decimal-separator=.", P("par.txt"), P("punti.txt"), P("ris.txt")}), kExitOk)
      << err_.str();
  EXPECT_EQ(err_.str(), "[information]\nPROCEDURA TERMINATA CON SUCCESSO\nAPPLICATI:  4  PARAMETRI\nA:   2  PUNTI\n");
  const std::string results = Read(P("ris.txt"));
  // The check point A6 lands within a centimetre of its arrival coordinates.
  const std::size_t a6 = results.find("      A6    4801500.000    1504500.000    4795299.099    1514140.93");
  EXPECT_NE(a6, std::string::npos) << results;
  // The results name the parameter file by its stem, without folder or extension.
  EXPECT_NE(results.find("File parametri:          par\r\n"), std::string::npos);
}

TEST_F(CliPlaneTest, UsageErrors) {
  Write(P("dati.txt"), kData);
  // The cases are: no variant; variant 7, out of range; 2.5, not a whole number; 1e300, too large;
  // x, not a number; too few files for each command; and --variant given to plane-apply, which
  // does not take it.
  const std::vector<std::vector<std::string>> bad = {
      {"plane-estimate", P("dati.txt"), P("rep.txt"), P("par.txt")},
      {"plane-estimate", "--variant", "7", P("dati.txt"), P("rep.txt"), P("par.txt")},
      {"plane-estimate", "--variant", "2.5", P("dati.txt"), P("rep.txt"), P("par.txt")},
      {"plane-estimate", "--variant", "1e300", P("dati.txt"), P("rep.txt"), P("par.txt")},
      {"plane-estimate", "--variant", "x", P("dati.txt"), P("rep.txt"), P("par.txt")},
      {"plane-estimate", "--variant", "1", P("dati.txt"), P("rep.txt")},
      {"plane-apply", P("par.txt"), P("dati.txt")},
      {"plane-apply", "--variant", "1", P("par.txt"), P("dati.txt"), P("ris.txt")},
  };
  for (const auto& args : bad) {
    // args[1] is the first argument after the command, which tells the failing case apart.
    EXPECT_EQ(Run(args), kExitUsage) << args[1];
  }
  // A usage error stops the run before any output file is made.
  EXPECT_FALSE(fs::exists(P("rep.txt")));
  EXPECT_FALSE(fs::exists(P("ris.txt")));
}

TEST_F(CliPlaneTest, MessagesEndTheRunWithNothingWritten) {
  Write(P("dati.txt"), kData);
  // Type 7 is not a known type, so the parameter file is refused.
  Write(P("bad.txt"), "Parametri:    4\r\nTipo:    7\r\n");
  Write(P("punti.txt"), "A 1 2\r\n");
  // A is marked 0 (unused) and B has no use column. The run must end with too few equations for
  // three parameters.
  Write(P("unused.txt"), "A 1 2 3 4 0\r\nB 5 6 7 8\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
    std::string output;
  } cases[] = {
      {{"plane-apply", P("bad.txt"), P("punti.txt"), P("ris.txt")},
       "[warning]\nERRORE NEL FILE DEI PARAMETRI\n",
       P("ris.txt")},
      {{"plane-estimate", "--variant", "5", P("dati.txt"), P("./dati.txt"), P("par.txt")},
       "[warning]\nIL FILE DEI DATI E QUELLO  \nDEI RISULTATI SONO LO STESSO\n",
       P("par.txt")},
      {{"plane-estimate", "--variant", "3", P("unused.txt"), P("rep.txt"), P("par.txt")},
       "[warning]\nNUMERO DELLE EQUAZIONI INSUFFICIENTI\nPER STIMARE I  3 PARAMERI RICHIESTI\n",
       P("rep.txt")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), kExitMessage) << c.args[1];
    EXPECT_EQ(err_.str(), c.err);
    // Each case ends with the exact warning and without its output file.
    EXPECT_FALSE(fs::exists(c.output));
  }
}

// Without --decimal-separator the locale decides; the numbers read are the
// same either way.
TEST_F(CliPlaneTest, ItalianLocaleWritesDecimalCommas) {
  Write(P("dati.txt"), kData);
  // LC_ALL takes precedence over the other locale variables, so Italian formatting applies to the
  // run.
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  ASSERT_EQ(Run({"plane-estimate", "--variant", "2", P("dati.txt"), P("rep.txt"), P("par.txt")}), kExitOk)
      << err_.str();
  const std::string params = Read(P("par.txt"));
  // Variant 2 writes a scale S, here with a decimal comma.
  EXPECT_NE(params.find("S=     1,0000"), std::string::npos) << params;
  setenv("LC_ALL", "C", 1);
  ASSERT_EQ(Run({"plane-estimate", "--variant", "2", P("dati.txt"), P("rep2.txt"), P("par2.txt")}), kExitOk);
  std::string pointParams = Read(P("par2.txt"));
  // Once every '.' is turned into ',', the C-locale file must equal the Italian one byte for byte.
  // So the locale changes only the decimal separator.
  for (char& c : pointParams) {
    if (c == '.') c = ',';
  }
  EXPECT_EQ(pointParams, params);
  // Either file applies the same.
  Write(P("punti.txt"), "A 4800000 1500000\r\n");
  // Both files are applied with "." as separator, even though par.txt holds decimal commas.
  ASSERT_EQ(Run({"plane-apply", "--decimal-separator", ".", P("par.txt"), P("punti.txt"), P("r1.txt")}), kExitOk);
  ASSERT_EQ(Run({"plane-apply", "--decimal-separator", ".", P("par2.txt"), P("punti.txt"), P("r2.txt")}), kExitOk);
  const std::string r1 = Read(P("r1.txt")), r2 = Read(P("r2.txt"));
  ASSERT_NE(r1.find("Numero dei parametri"), std::string::npos);
  // The text before this heading differs at least in the parameter file's name (par against par2),
  // so only the rest is compared.
  EXPECT_EQ(r1.substr(r1.find("Numero dei parametri")), r2.substr(r2.find("Numero dei parametri")));
}

TEST_F(CliPlaneTest, WorkbooksByExtension) {
  {
    // An .xlsx extension makes the estimate read and write workbooks instead of text.
    std::unique_ptr<WorkbookWriter> book = WorkbookWriter::Create(P("dati.xlsx"));
    book->WriteText(1, 1, "Punto");
    // Each arrival point is its departure point moved by +100 in N and −50 in E. All three points
    // are marked 1.
    const double rows[][5] = {{4800000, 1500000, 4800100, 1499950, 1},
                              {4801000, 1500000, 4801100, 1499950, 1},
                              {4800000, 1502000, 4800100, 1501950, 1}};
    for (int r = 0; r < 3; ++r) {
      book->WriteText(r + 2, 1, "P" + std::to_string(r + 1));
      for (int c = 0; c < 5; ++c) book->WriteNumber(r + 2, c + 2, rows[r][c]);
    }
    std::string error;
    // The writer is destroyed at the end of this block, before the run opens the workbook.
    ASSERT_TRUE(book->Save(error)) << error;
  }
  ASSERT_EQ(Run({"plane-estimate", "--variant", "1", "--decimal-separator", ",", P("dati.xlsx"), P("rep.xlsx"),
                 P("par.xlsx")}),
            kExitOk)
      << err_.str();
  std::string error;
  std::unique_ptr<WorkbookReader> par = WorkbookReader::Open(P("par.xlsx"), error);
  ASSERT_TRUE(par) << error;
  // Variant 1 estimates two translations, so the parameter count cell holds "2".
  EXPECT_EQ(par->CellText(2, 1), "2");
  double tn = 0;
  ASSERT_TRUE(par->CellNumber(2, 3, ',', tn));
  // TN recovers the +100 N shift of the data.
  EXPECT_NEAR(tn, 100.0, 1e-9);
  std::unique_ptr<WorkbookReader> rep = WorkbookReader::Open(P("rep.xlsx"), error);
  ASSERT_TRUE(rep) << error;
  EXPECT_EQ(rep->CellText(1, 12), "SOLUZIONE CON 2 TRASLAZIONI");

  ASSERT_EQ(Run({"plane-apply", "--decimal-separator", ",", P("par.xlsx"), P("dati.xlsx"), P("ris.xlsx")}), kExitOk)
      << err_.str();
  std::unique_ptr<WorkbookReader> ris = WorkbookReader::Open(P("ris.xlsx"), error);
  ASSERT_TRUE(ris) << error;
  double n2 = 0;
  ASSERT_TRUE(ris->CellNumber(4, 12, ',', n2));
  // 4801100 is the second point's N of 4801000 moved by TN = 100.
  EXPECT_NEAR(n2, 4801100, 1e-6);
}

}  // namespace
}  // namespace prisk::cli
