// prisk3k-cli grid-export: options, the order of the portions, messages and
// exit statuses. What the files hold is checked with PROJ in
// tests/gridconv/grid_export_test.cpp.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "cli_fixture.hpp"

namespace prisk::cli {
namespace {

namespace fs = std::filesystem;
// The grid files come from the source tree's data/grids folder; the trailing slash lets a file
// name be appended directly.
const std::string kGrids = std::string(PRISK_SOURCE_DIR) + "/data/grids/";

class CliGridExportTest : public CliFixture {
 protected:
  CliGridExportTest() : CliFixture("prisk_cli_grid_export_") {}
};

TEST_F(CliGridExportTest, WritesThePortionsInTheOrderOfTheirNames) {
  // Both spellings of the option are accepted here, "--grid X" and "--grid=X". F900 is named
  // first, yet 900001 must come first in the pipeline, because '9' sorts before 'F'.
  ASSERT_EQ(Run({"grid-export", "--grid", kGrids + "F900.GK1", "--grid=" + kGrids + "900001.GK1", P("out")}), kExitOk)
      << err_.str();
  // The summary goes to the error stream. It gives the count of portions written and then the
  // folder.
  EXPECT_EQ(err_.str(), "[information]\nPROCEDURA TERMINATA CON SUCCESSO\nPORZIONI DI GRIGLIA ESPORTATE:  2\n"
                        "NELLA CARTELLA\n" + P("out") + "\n");
  EXPECT_EQ(out_.str(), "");
  const std::string pipelines = Read(P("out/pipelines.txt"));
  // Each line of pipelines.txt holds the source datum, a tab, the target datum, a tab and a PROJ
  // pipeline, and ends in CRLF. The hgridshift step lists one .gsb per portion, comma-separated,
  // in name order.
  EXPECT_NE(pipelines.find("ROMA40\tED50\t+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad"
                           " +step +proj=hgridshift +grids=900001_GK1_roma40_ed50.gsb,F900_GK1_roma40_ed50.gsb"
                           " +step +proj=unitconvert +xy_in=rad +xy_out=deg\r\n"),
            std::string::npos)
      << pipelines;
  // Each portion brings its own geoid and datum-shift files. crs.txt and README.txt are written
  // once for the whole folder.
  for (const char* name : {"900001_GK1_geoide.gtx", "F900_GK1_roma40_etrf89.gsb", "crs.txt", "README.txt"})
    EXPECT_TRUE(fs::is_regular_file(P(std::string("out/") + name))) << name;
}

TEST_F(CliGridExportTest, UsageErrors) {
  const std::string grid = kGrids + "900001.GK1";
  // Each case pairs the arguments with the problem text that must open the message, just after the
  // program name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"grid-export", P("out")}, "--grid is required"},
      {{"grid-export", "--grid", grid}, "OUTDIR expected"},
      {{"grid-export", "--grid", grid, P("a"), P("b")}, "OUTDIR expected"},
      {{"grid-export", P("out"), "--grid"}, "option --grid needs a value"},
      {{"grid-export", "--grid", grid, "--from", "ROMA40", P("out")}, "unknown option --from"},
  };
  for (const auto& [args, problem] : cases) {
    SCOPED_TRACE(problem);
    EXPECT_EQ(Run(args), kExitUsage);
    // rfind with position 0 is a prefix test. The problem line must be followed directly by the
    // grid-export usage text.
    EXPECT_EQ(err_.str().rfind("prisk3k-cli: " + problem + "\nUsage: prisk3k-cli grid-export", 0), 0u) << err_.str();
    // Every case uses the same folder name, so if one case created it, every later case would fail
    // too.
    EXPECT_FALSE(fs::exists(P("out")));
  }
}

// A folder is read as the conversion reads it, and a file named twice (here
// once inside the folder, once by another spelling) is exported once.
TEST_F(CliGridExportTest, AFolderIsTheConversionsMosaic) {
  const std::string mosaic = kGrids + "mosaico";
  // The folder and a file inside it are both named; the "/./" spelling reaches that file by a
  // different path. The count of 4 shows that F910.GK1 is exported only once.
  ASSERT_EQ(Run({"grid-export", "--grid", mosaic, "--grid", mosaic + "/./F910.GK1", P("out")}), kExitOk)
      << err_.str();
  EXPECT_NE(err_.str().find("PORZIONI DI GRIGLIA ESPORTATE:  4\n"), std::string::npos) << err_.str();
  const std::string pipelines = Read(P("out/pipelines.txt"));
  // The names keep their own case (910003_gk1). They still sort with digits before letters, so
  // F910 comes last.
  EXPECT_NE(pipelines.find("+grids=910001_GK1_roma40_ed50.gsb,910002_GK1_roma40_ed50.gsb,"
                           "910003_gk1_roma40_ed50.gsb,F910_GK1_roma40_ed50.gsb "),
            std::string::npos)
      << pipelines;
}

TEST_F(CliGridExportTest, AGridThatCannotBeReadEndsTheRunBeforeAnythingIsWritten) {
  const std::string missing = P("manca.GK1");
  // The first grid exists but the second is missing. The run still fails as a whole.
  EXPECT_EQ(Run({"grid-export", "--grid", kGrids + "900001.GK1", "--grid", missing, P("out")}), kExitMessage);
  // The unread grid is reported with its path and the system's text for ENOENT.
  EXPECT_EQ(err_.str(), "[warning] ATTENZIONE:\nGRIGLIE NON CARICATE:\n" + missing + ": " + std::strerror(ENOENT) + "\n");
  // No folder exists afterwards, so all grids are read before anything is created.
  EXPECT_FALSE(fs::exists(P("out")));
}

// Tests run as root, which writes into any folder: a path under a plain file
// is one no one can make.
TEST_F(CliGridExportTest, AFolderThatCannotBeMadeIsNamed) {
  Write(P("file"), "x");
  // Creating a folder under a regular file fails with ENOTDIR, whoever runs the test.
  EXPECT_EQ(Run({"grid-export", "--grid", kGrids + "900001.GK1", P("file/out")}), kExitMessage);
  EXPECT_EQ(err_.str(),
            "[warning]\nIMPOSSIBILE CREARE LA CARTELLA\n" + P("file/out") + "\n" + std::strerror(ENOTDIR) + "\n");
}

}  // namespace
}  // namespace prisk::cli
