// The diagnostics options of spatial-estimate and plane-estimate: the JSON
// file and its keys, the diagnostics file beside the report, data snooping,
// the usage errors of values out of range, and the runs a diagnostics file
// that cannot be written ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "cli_fixture.hpp"
#include "../common/plane_blunder_points.hpp"

namespace prisk::cli {
namespace {

namespace fs = std::filesystem;

using prisk::testing::kPlaneBlunderPoints;

// Five points, each line an id, two coordinate triples and a closing code, ended with CRLF; the
// closing code differs between lines (3, 2 and 0), so the run reads points of more than one code.
const char* kSpatialData =
    "A 45.30000000 9.10000000 120.000 45.29598712 9.09561234 168.912 3\r\n"
    "B 41.50000000 12.30000000 35.500 41.49596020 12.29565881 82.331 3\r\n"
    "C 38.10000000 15.40000000 410.250 38.09594117 15.39571940 455.901 3\r\n"
    "D 46.20000000 11.05000000 980.000 46.19598911 11.04562022 1030.115 2\r\n"
    "E 43.40000000 11.20000000 250.000 43.39597112 11.19564011 300.000 0\r\n";

// Writes both data files into the scratch folder before each test; Plane and Spatial then build
// complete command lines that name those files.
class CliDiagnosticsTest : public CliFixture {
 protected:
  CliDiagnosticsTest() : CliFixture("prisk_cli_diag_") {}
  // The base SetUp must run first, because it creates the scratch folder that the two Write calls
  // fill.
  void SetUp() override {
    CliFixture::SetUp();
    Write(P("piani.txt"), kPlaneBlunderPoints);
    Write(P("spaziali.txt"), kSpatialData);
  }
  // Puts the extra options after the fixed ones and before the three paths, so Plane({"--snoop"})
  // gives plane-estimate --variant 4 --snoop followed by the data, report and parameter paths.
  std::vector<std::string> Plane(std::vector<std::string> extra) {
    std::vector<std::string> args = {"plane-estimate", "--variant", "4"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The positional order is data, report, parameters; the diagnostics text file is named after
    // the report, so rep.txt gives rep_diagnostica.txt.
    for (const char* f : {"piani.txt", "rep.txt", "par.txt"}) args.push_back(P(f));
    return args;
  }
  // Same layout as Plane, with the spatial estimate's fixed options in place of the variant.
  std::vector<std::string> Spatial(std::vector<std::string> extra) {
    std::vector<std::string> args = {"spatial-estimate", "--parameters", "4", "--from", "GRS80", "--to", "Hayford"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const char* f : {"spaziali.txt", "rep.txt", "par.txt"}) args.push_back(P(f));
    return args;
  }
};

// The a-priori sigma is given as "0,01", with a comma, and must come back in the JSON as 0.01,
// with a point.
TEST_F(CliDiagnosticsTest, TheJsonFileHoldsEveryKeyInOrder) {
  for (bool spatial : {false, true}) {
    SCOPED_TRACE(spatial ? "spatial" : "plane");
    // Clears the previous iteration's file, so the keys are read from this run's output only.
    fs::remove(P("d.json"));
    const std::vector<std::string> extra = {"--diagnostics", P("d.json"), "--sigma-apriori", "0,01"};
    ASSERT_EQ(Run(spatial ? Spatial(extra) : Plane(extra)), kExitOk) << err_.str();
    const std::string json = Read(P("d.json"));
    // Each key is searched from where the one before it was found, so a key written ahead of its
    // predecessor is not found and the assertion fails.
    std::size_t at = 0;
    for (const char* key : {"\"test\": \"w\"", "\"alpha\": 0.001", "\"beta\": 0.8", "\"sigma0\": ",
                            "\"sigma_apriori\": 0.01", "\"redundancy\": ", "\"global_test\": {\"statistic\": ",
                            "\"critical\": ", "\"passed\": ", "\"critical_value\": 3.29052673149",
                            "\"points\": [", "\"id\": \"A", "\"code\": ", "\"components\": [",
                            "{\"axis\": \"N\", \"used\": true, \"residual\": ", "\"redundancy_number\": ", "\"w\": ",
                            "\"mdb\": ", "\"uncontrolled\": false", "\"suspect\": ", "\"covariance\": [",
                            "\"correlation\": [", "\"excluded\": []"}) {
      const std::size_t found = json.find(key, at);
      ASSERT_NE(found, std::string::npos) << key << "\n" << json;
      at = found;
    }
    // A check component: no redundancy number, no MDB.
    EXPECT_NE(json.find("\"used\": false, \"residual\": "), std::string::npos);
    EXPECT_NE(json.find("\"redundancy_number\": null"), std::string::npos);
    EXPECT_NE(json.find("\"mdb\": null"), std::string::npos);
    // Comparing the presence of the U axis with the flag checks both ways: present in the spatial
    // run, absent in the plane one.
    EXPECT_EQ(json.find("\"axis\": \"U\"") != std::string::npos, spatial);
    // The JSON ends with its closing brace and a CRLF, the same line ending as the other output
    // files.
    EXPECT_EQ(json.substr(json.size() - 3), "}\r\n");
    // The diagnostics file beside the report, in the run's kind.
    EXPECT_EQ(Read(P("rep_diagnostica.txt")).rfind(spatial ? "DIAGNOSTICA DELLA TRASFORMAZIONE SPAZIALE\r\n"
                                                           : "DIAGNOSTICA DELLA TRASFORMAZIONE PIANA\r\n",
                                                   0),
              0u);
  }
  // Without an a-priori sigma: Pope's tau, no global test.
  ASSERT_EQ(Run(Plane({"--diagnostics", P("d.json")})), kExitOk) << err_.str();
  // The file left by this plain run is read, and it lacks the a-priori sigma.
  const std::string json = Read(P("d.json"));
  EXPECT_NE(json.find("\"test\": \"tau\""), std::string::npos);
  EXPECT_NE(json.find("\"sigma_apriori\": null"), std::string::npos);
  EXPECT_NE(json.find("\"global_test\": null"), std::string::npos);
}

// With snooping on the blunder data, A7 is dropped: the summary counts 9 points, the snooping
// message names A7's north component and its w, and the JSON lists it as excluded.
TEST_F(CliDiagnosticsTest, SnoopingRemovesTheBlunderAndSaysSo) {
  ASSERT_EQ(Run(Plane({"--snoop", "--sigma-apriori", "0.01", "--diagnostics", P("d.json")})), kExitOk)
      << err_.str();
  const std::string err = err_.str();
  EXPECT_NE(err.find("[information]\nPROCEDURA TERMINATA CON SUCCESSO\nCALCOLATI:   4  PARAMETRI\n"
                     "PUNTI DOPPI:   9\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("[information]\nRICERCA DEGLI ERRORI GROSSOLANI\nPUNTI ESCLUSI:   1\nA7  COMPONENTE NORD  W = "),
            std::string::npos)
      << err;
  EXPECT_NE(Read(P("d.json")).find("\"excluded\": [\"A7\"]"), std::string::npos);
  // A report row starts with a CRLF and six blanks before the id, so no such match means A7 has no
  // row in the report written after the exclusion.
  EXPECT_EQ(Read(P("rep.txt")).find("\r\n      A7 "), std::string::npos);  // the report of the final run
}

// The spatial estimation says the same after its summary, even when no
// point is removed.
TEST_F(CliDiagnosticsTest, SpatialSnoopingSpeaksAfterTheSummary) {
  ASSERT_EQ(Run(Spatial({"--snoop"})), kExitOk) << err_.str();
  const std::string err = err_.str();
  const std::size_t summary = err.find("[information]\nPROCEDURA TERMINATA CON SUCCESSO\n");
  const std::size_t snooping = err.find("[information]\nRICERCA DEGLI ERRORI GROSSOLANI\nPUNTI ESCLUSI:  ");
  ASSERT_NE(summary, std::string::npos) << err;
  ASSERT_NE(snooping, std::string::npos) << err;
  // The summary must come before the snooping message in the error stream.
  EXPECT_LT(summary, snooping) << err;
  // Run clears err_, so the search below sees only this run without --snoop, which must print no
  // snooping message.
  ASSERT_EQ(Run(Spatial({})), kExitOk);
  EXPECT_EQ(err_.str().find("RICERCA DEGLI ERRORI GROSSOLANI"), std::string::npos);
}

// Each bad value must stop the run with kExitUsage, an error line starting with the program name,
// and no report written.
TEST_F(CliDiagnosticsTest, ValuesOutOfRangeAreUsageErrors) {
  struct Case {
    std::vector<std::string> extra;
    std::string problem;
  } cases[] = {
      {{"--alpha", "0"}, "--alpha must be greater than 0 and less than 0.5"},
      {{"--alpha", "0.5"}, "--alpha must be greater than 0 and less than 0.5"},
      {{"--alpha", "-0.01"}, "--alpha must be greater than 0 and less than 0.5"},
      {{"--alpha", "x"}, "not a number for --alpha: x"},
      {{"--power", "0"}, "--power must be greater than 0 and less than 1"},
      {{"--power", "1"}, "--power must be greater than 0 and less than 1"},
      {{"--sigma-apriori", "0"}, "--sigma-apriori must be greater than 0"},
      {{"--sigma-apriori", "-0.02"}, "--sigma-apriori must be greater than 0"},
      {{"--diagnostics="}, "--diagnostics needs a file name"},
      {{"--snoop=yes"}, "option --snoop takes no value"},
  };
  for (bool spatial : {false, true}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Run(spatial ? Spatial(c.extra) : Plane(c.extra)), kExitUsage) << c.problem;
      // rfind at position 0 requires the problem to open the error text, with the "prisk3k-cli: "
      // prefix.
      EXPECT_EQ(err_.str().rfind("prisk3k-cli: " + c.problem + "\n", 0), 0u) << err_.str();
      EXPECT_FALSE(fs::exists(P("rep.txt")));
    }
  }
  // The help of both commands must name every diagnostics option.
  for (const char* name : {"plane-estimate", "spatial-estimate"}) {
    ASSERT_EQ(Run({name, "--help"}), kExitOk);
    for (const char* option : {"--diagnostics", "--sigma-apriori", "--alpha", "--power", "--snoop"})
      EXPECT_NE(out_.str().find(option), std::string::npos) << name << " " << option;
  }
}

TEST_F(CliDiagnosticsTest, ADiagnosticsFileThatCannotBeWrittenEndsTheRunWithNothingWritten) {
  // A folder with the name of the diagnostics text file makes that file impossible to create.
  fs::create_directories(P("rep_diagnostica.txt"));
  for (bool spatial : {false, true}) {
    // The run fails with kExitMessage, names the file it could not write, and leaves neither the
    // report nor the parameter file.
    EXPECT_EQ(Run(spatial ? Spatial({}) : Plane({})), kExitMessage);
    EXPECT_NE(err_.str().find("rep_diagnostica.txt"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(P("rep.txt")));
    EXPECT_FALSE(fs::exists(P("par.txt")));
  }
  fs::remove(P("rep_diagnostica.txt"));
  // The JSON path lies in the folder "manca", which is never created, so only the JSON file cannot
  // be written.
  for (bool spatial : {false, true}) {
    EXPECT_EQ(Run(spatial ? Spatial({"--diagnostics", P("manca/d.json")}) : Plane({"--diagnostics", P("manca/d.json")})),
              kExitMessage);
    EXPECT_NE(err_.str().find("d.json"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(P("rep.txt")));
    EXPECT_FALSE(fs::exists(P("rep_diagnostica.txt")));
  }
}

// Each case names one file twice, and the run must stop with kExitMessage, print exactly the
// warning shown (with its two trailing blanks) and write no report.
TEST_F(CliDiagnosticsTest, TheDiagnosticsFilesMayNameNoOtherFileOfTheRun) {
  // The file at the diagnostics path is given real point data, so the first case can use it as the
  // data file.
  Write(P("rep_diagnostica.txt"), kPlaneBlunderPoints);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"plane-estimate", "--variant", "4", P("rep_diagnostica.txt"), P("rep.txt"), P("par.txt")},
       "[warning]\nIL FILE DEI DATI E QUELLO  \nDELLA DIAGNOSTICA SONO LO STESSO\n"},
      {{"plane-estimate", "--variant", "4", "--diagnostics", P("par.txt"), P("piani.txt"), P("rep.txt"), P("par.txt")},
       "[warning]\nIL FILE DEI PARAMETRI E QUELLO  \nDELLA DIAGNOSTICA SONO LO STESSO\n"},
      {{"plane-estimate", "--variant", "4", "--diagnostics", P("./rep_diagnostica.txt"), P("piani.txt"), P("rep.txt"),
        P("par.txt")},
       "[warning]\nIL FILE DELLA DIAGNOSTICA E QUELLO  \nDELLA DIAGNOSTICA JSON SONO LO STESSO\n"},
  };
  // Run clears err_, so the whole error text of each case must equal its warning.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), kExitMessage);
    EXPECT_EQ(err_.str(), c.err);
    EXPECT_FALSE(fs::exists(P("rep.txt")));
  }
  // Emptied, so that this later spatial case starts from an empty file at the diagnostics path.
  Write(P("rep_diagnostica.txt"), "");
  // Although spelled with "./", the JSON path is found to be the spatial data file.
  EXPECT_EQ(Run(Spatial({"--diagnostics", P("./spaziali.txt")})), kExitMessage);
  EXPECT_EQ(err_.str(), "[warning]\nIL FILE DEI DATI E QUELLO  \nDELLA DIAGNOSTICA SONO LO STESSO\n");
}

}  // namespace
}  // namespace prisk::cli
