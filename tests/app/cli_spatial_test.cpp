// prisk3k-cli spatial-estimate and spatial-apply: the same files and messages
// as the windows, exit statuses, usage errors.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "cli_fixture.hpp"

namespace prisk::cli {
namespace {

namespace fs = std::filesystem;

// Four double points and a check point; the arrival coordinates differ by a
// few metres of translation.
const char* kDoublePoints =
    "' punti doppi\r\n"
    "/ id lat lon h lat' lon' h' codice\r\n"
    "A 45.30000000 9.10000000 120.000 45.29598712 9.09561234 168.912 3\r\n"
    "B 41.50000000 12.30000000 35.500 41.49596020 12.29565881 82.331 3\r\n"
    "C 38.10000000 15.40000000 410.250 38.09594117 15.39571940 455.901 3\r\n"
    "D 46.20000000 11.05000000 980.000 46.19598911 11.04562022 1030.115 2\r\n"
    "E 43.40000000 11.20000000 250.000 43.39597112 11.19564011 300.000 0\r\n";

class CliSpatialTest : public CliFixture {
 protected:
  CliSpatialTest() : CliFixture("prisk_cli_spatial_") {}

  // Every test starts with the five double points in doppi.txt. RunsEndedByAMessageWriteNothing
  // overwrites them.
  void SetUp() override {
    CliFixture::SetUp();
    Write(P("doppi.txt"), kDoublePoints);
  }

  // Options in `extra` follow the defaults and come before the three file paths. A second --to
  // therefore shows up as the option given twice.
  int Estimate(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"spatial-estimate", "--parameters", "3", "--from", "GRS80", "--to", "Hayford"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const char* f : {"doppi.txt", "report.txt", "parametri.txt"}) args.push_back(P(f));
    return Run(args);
  }
};

TEST_F(CliSpatialTest, EstimatesThenAppliesWithTheWindowsFilesAndMessages) {
  ASSERT_EQ(Estimate({"--decimal-separator", ","}), kExitOk) << err_.str();
  // The code column counts constraints: 3 + 3 + 3 + 2 + 0 = 11 over five points, and 11 − 3 = 8
  // redundancy.
  EXPECT_EQ(err_.str(),
            "[information]\nPROCEDURA TERMINATA CON SUCCESSO\nCALCOLATI:   3  PARAMETRI\n"
            "UTILIZZANDO:   11  VINCOLI\nRELATIVI A :   5  PUNTI DOPPI\nRIDONDANZA:   8\n");
  const std::string parameters = Read(P("parametri.txt"));
  // Each ellipsoid name is padded to a fixed width and followed by its semi-axis. For the
  // departure ellipsoid the flattening follows, written with the decimal comma asked for.
  EXPECT_EQ(parameters.rfind("Partenza:     GRS80               \r\n 6378137 \r\n 0,00335281068118232 \r\n"
                             "Arrivo:       Hayford             \r\n 6378388 \r\n",
                             0),
            0u)
      << parameters;
  EXPECT_NE(parameters.find("Parametri:    3\r\nTx=    "), std::string::npos);
  EXPECT_EQ(Read(P("report.txt")).rfind("RISULTATI DELLA TRASFORMAZIONE SPAZIALE\r\n", 0), 0u);

  Write(P("punti.txt"), "A 45.30000000 9.10000000 120.000\r\nZ 44 10 0\r\n");
  // No separator is given to the apply step. It reads the comma file and reports both points.
  ASSERT_EQ(Run({"spatial-apply", P("parametri.txt"), P("punti.txt"), P("risultati.txt")}), kExitOk) << err_.str();
  EXPECT_EQ(err_.str(),
            "[information]\nPROCEDURA TERMINATA CON SUCCESSO\nAPPLICATI:  3  PARAMETRI\nA:   2  PUNTI\n");
  const std::string results = Read(P("risultati.txt"));
  // A's input coordinates are echoed before its converted ones.
  EXPECT_NE(results.find("\r\nA        45.30000000  9.10000000 120.000   45.29"), std::string::npos) << results;
}

TEST_F(CliSpatialTest, AUserDefinedEllipsoidTakesItsValuesOrIsRefusedAsInTheWindow) {
  // Estimate already passes --to Hayford, so this --to is the second.
  ASSERT_EQ(Estimate({"--to", "Definito_dall'utente", "--to-a", "6378388", "--to-invf", "297"}), kExitUsage)
      << "--to given twice";
  // The inverse flattening is given with a decimal comma.
  std::vector<std::string> args = {"spatial-estimate", "--parameters", "4", "--from", "Definito_dall'utente",
                                   "--from-a", "6378137", "--from-invf", "298,257222101", "--to", "Hayford",
                                   P("doppi.txt"), P("r.txt"), P("p.txt")};
  ASSERT_EQ(Run(args), kExitOk) << err_.str();
  EXPECT_EQ(Read(P("p.txt")).rfind("Partenza:     Definito_dall'utente\r\n 6378137 \r\n", 0), 0u);

  // A user-defined ellipsoid without --from-invf passes the usage checks. It then ends the run
  // with a message rather than a usage error.
  args = {"spatial-estimate", "--parameters", "4", "--from", "Definito_dall'utente", "--from-a", "6378137",
          "--to", "Hayford", P("doppi.txt"), P("r2.txt"), P("p2.txt")};
  EXPECT_EQ(Run(args), kExitMessage);
  EXPECT_EQ(err_.str(), "[warning]\nELLISSOIDE DI PARTENZA  \nNON DEFINITO\n");
  // An inverse flattening of 0 is refused with its own message.
  args = {"spatial-estimate", "--parameters", "4", "--from", "GRS80", "--to", "Definito_dall'utente", "--to-a",
          "6378137", "--to-invf", "0", P("doppi.txt"), P("r2.txt"), P("p2.txt")};
  EXPECT_EQ(Run(args), kExitMessage);
  EXPECT_EQ(err_.str(), "[warning]\nVALORE DELLO SCHIACCIAMENTO   \nDELL'ELLISSOIDE DI ARRIVO NON VALIDO\n");
  // A semi-axis that is not positive is refused before the run, as in the window.
  args = {"spatial-estimate", "--parameters", "4", "--from", "Definito_dall'utente", "--from-a", "0",
          "--from-invf", "298", "--to", "Hayford", P("doppi.txt"), P("r2.txt"), P("p2.txt")};
  EXPECT_EQ(Run(args), kExitMessage);
  EXPECT_EQ(err_.str(),
            "[warning]\nVALORE DEL SEMIASSE MAGGIORE   \nDELL'ELLISSOIDE DI PARTENZA NON VALIDO\n"
            "INDICARE UN NUMERO MAGGIORE DI ZERO, IN METRI\n");
  // None of the three refused runs created an output file.
  EXPECT_FALSE(fs::exists(P("r2.txt")));
  EXPECT_FALSE(fs::exists(P("p2.txt")));
}

TEST_F(CliSpatialTest, RunsEndedByAMessageWriteNothing) {
  std::vector<std::string> args = {"spatial-estimate", "--parameters", "7", "--from", "GRS80", "--to", "GRS80",
                                   P("doppi.txt"),    P("r.txt"),       P("p.txt")};
  // Two points coded 3 give 2 × 3 = 6 equations, fewer than the 7 parameters asked for.
  Write(P("doppi.txt"), "A 45.3 9.1 120 45.3 9.1 121 3\r\nB 41.5 12.3 35 41.5 12.3 36 3\r\n");
  EXPECT_EQ(Run(args), kExitMessage);
  EXPECT_EQ(err_.str(), "[warning]\nNUMERO DELLE EQUAZIONI INSUFFICIENTI\nPER STIMARE I  7 PARAMERI RICHIESTI\n");
  EXPECT_FALSE(fs::exists(P("r.txt")));
  EXPECT_FALSE(fs::exists(P("p.txt")));

  // The file holds only the departure header, so it is refused as a parameter file.
  Write(P("par.txt"), "Partenza:     GRS80\r\n 6378137 \r\n");
  Write(P("punti.txt"), "A 45 9 0\r\n");
  EXPECT_EQ(Run({"spatial-apply", P("par.txt"), P("punti.txt"), P("ris.txt")}), kExitMessage);
  EXPECT_EQ(err_.str(), "[warning]\nERRORE NEL FILE DEI PARAMETRI\n");
  EXPECT_FALSE(fs::exists(P("ris.txt")));
}

TEST_F(CliSpatialTest, UsageErrors) {
  // The cases are: no --parameters; 8 parameters, out of range; lower-case grs80, since ellipsoid
  // names must match exactly; a missing third file; --from-a given for a named ellipsoid; and
  // spatial-apply with two files.
  const std::vector<std::vector<std::string>> cases = {
      {"spatial-estimate", "--from", "GRS80", "--to", "GRS80", "a", "b", "c"},
      {"spatial-estimate", "--parameters", "8", "--from", "GRS80", "--to", "GRS80", "a", "b", "c"},
      {"spatial-estimate", "--parameters", "3", "--from", "grs80", "--to", "GRS80", "a", "b", "c"},
      {"spatial-estimate", "--parameters", "3", "--from", "GRS80", "--to", "GRS80", "a", "b"},
      {"spatial-estimate", "--parameters", "3", "--from", "GRS80", "--from-a", "6378137", "--to", "GRS80", "a", "b",
       "c"},
      {"spatial-apply", "a", "b"},
  };
  for (const auto& args : cases) {
    // The first two arguments are enough to tell the failing case apart.
    EXPECT_EQ(Run(args), kExitUsage) << args[1] << " " << args[2];
  }
}

}  // namespace
}  // namespace prisk::cli
