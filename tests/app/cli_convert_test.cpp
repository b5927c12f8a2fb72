// prisk3k-cli convert and point, run in-process through the program's frame
// with standard output and standard error captured.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/cli.hpp"
#include "app/cli_common.hpp"
#include "../common/file_bytes.hpp"

namespace prisk::cli {
namespace {

using testing::ReadAll;

namespace fs = std::filesystem;
// Test data in the source tree, which is reached through the PRISK_SOURCE_DIR macro.
const std::string kGridData = std::string(PRISK_SOURCE_DIR) + "/tests/gridconv/data";

struct CliRun {
  int status = -1;
  std::string out, err;
};

// std::cout and std::cerr are pointed at the same buffers given to RunProgram, so output written
// directly to the global streams is captured too. Both are restored before the text is read.
CliRun Cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
  CliRun r;
  // Only the conversion subcommands are offered to the frame.
  r.status = RunProgram(std::move(args), ConvertSubcommands(), out, err);
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  r.out = out.str();
  r.err = err.str();
  return r;
}

class CliConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps concurrent test processes apart. TearDown removes
    // the whole folder.
    dir_ = fs::temp_directory_path() / ("prisk_cli_convert_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(CliConvertTest, ConvertWritesTheSameFileAsTheWindow) {
  const CliRun r = Cli({"convert", "--decimal-separator", ".", "--grid", kGridData + "/123456.GK2", "--from", "ETRF89",
                     "--from-coords", "geo", "--to", "ROMA40", "--to-coords", "plane", "--heights",
                     kGridData + "/punti_etrf89_geo.txt", Out("r.txt")});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(ReadAll(Out("r.txt")), ReadAll(kGridData + "/risultati_etrf89_geo_roma40_piane.txt"));
  EXPECT_NE(r.err.find("ERRORE NELLA LETTURA NELLA LATITUDINE\nALLA RIGA:     6    DEL FILE DI INPUT\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("[information]\nPROCEDURA TERMINATA CON SUCCESSO:\nPUNTI TRATTATI:   6\n"
                       "PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA:  2\n"),
            std::string::npos);
}

// The number of threads must not change a single byte of the results.
TEST_F(CliConvertTest, AnyNumberOfThreadsWritesTheSameFile) {
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    const CliRun r = Cli({"convert", "--threads", threads, "--decimal-separator", ".", "--grid",
                          kGridData + "/123456.GK2", "--from", "ETRF89", "--from-coords", "geo", "--to", "ROMA40",
                          "--to-coords", "plane", "--heights", kGridData + "/punti_etrf89_geo.txt", Out("r.txt")});
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(ReadAll(Out("r.txt")), ReadAll(kGridData + "/risultati_etrf89_geo_roma40_piane.txt"));
  }
}

// Each failing case must exit with its status, name its cause on standard error, and leave no
// results file behind.
TEST_F(CliConvertTest, ConvertFailuresAndUsageErrors) {
  const std::string data = kGridData + "/punti_etrf89_geo.txt";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* inErr;
  };
  const Case cases[] = {
      {"no grid between systems",
       {"convert", "--from", "ETRF89", "--from-coords", "geo", "--to", "ROMA40", "--to-coords", "geo", data, Out("r.txt")},
       kExitMessage, "NESSUN FILE CONTENENTE PORZIONI DI GRIGLIA"},
      {"faulty grid",
       {"convert", "--grid", data, "--from", "ETRF89", "--from-coords", "geo", "--to", "ROMA40", "--to-coords", "geo",
        data, Out("r.txt")},
       kExitMessage, "GRIGLIA NON VALIDA PER SOFTWARE DI TIPO K"},
      {"unknown system",
       {"convert", "--from", "WGS84", "--from-coords", "geo", "--to", "ROMA40", "--to-coords", "geo", data, Out("r.txt")},
       kExitUsage, "SYSTEM is ROMA40"},
      {"Fuso Italia for ED50",
       {"convert", "--from", "ED50", "--from-coords", "plane", "--from-zone", "4", "--to", "ED50", "--to-coords", "geo",
        data, Out("r.txt")},
       kExitUsage, "--from-zone 4"},
      {"heights between ROMA40 and ED50",
       {"convert", "--from", "ROMA40", "--from-coords", "geo", "--to", "ED50", "--to-coords", "geo", "--heights", data,
        Out("r.txt")},
       kExitUsage, "--heights"},
      {"results missing",
       {"convert", "--from", "ETRF89", "--from-coords", "geo", "--to", "ETRF89", "--to-coords", "plane", data},
       kExitUsage, "DATA and RESULTS"},
      {"no threads",
       {"convert", "--threads", "0", "--from", "ETRF89", "--from-coords", "geo", "--to", "ETRF89", "--to-coords",
        "plane", data, Out("r.txt")},
       kExitUsage, "--threads takes a number from 1 to 99"},
      {"threads past every integer",
       {"convert", "--threads", "1e300", "--from", "ETRF89", "--from-coords", "geo", "--to", "ETRF89",
        "--to-coords", "plane", data, Out("r.txt")},
       kExitUsage, "--threads takes a number from 1 to 99"},
      {"threads not a number",
       {"convert", "--threads", "2x", "--from", "ETRF89", "--from-coords", "geo", "--to", "ETRF89", "--to-coords",
        "plane", data, Out("r.txt")},
       kExitUsage, "--threads takes a number from 1 to 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    // Since the file never appears, the check also holds for the next case.
    EXPECT_FALSE(fs::exists(Out("r.txt")));
  }
  // Within one system no grid is needed.
  const CliRun same = Cli({"convert", "--decimal-separator", ",", "--from", "ETRF89", "--from-coords", "geo", "--to",
                        "ETRF89", "--to-coords", "plane", "--to-zone", "1", data, Out("r.txt")});
  EXPECT_EQ(same.status, kExitOk) << same.err;
  const std::string text = ReadAll(Out("r.txt"));
  EXPECT_NE(text.find("/Coordinate Output: ETRF89; metri;  fuso richiesto:  32\r\n"), std::string::npos);
  EXPECT_NE(text.find(" P1        44,06000000  11,06000000  4"), std::string::npos);
  EXPECT_EQ(text.find("Epoca"), std::string::npos);
}

// The results written over a file the run reads, the grid portion file or
// the data file, are refused before anything is touched, whatever the kind.
TEST_F(CliConvertTest, ResultsOverTheGridOrTheDataFileAreRefused) {
  // The grid and data are copied into the temporary folder, so the run may target them without any
  // risk to the source tree.
  const std::string grid = Out("123456.GK2");
  fs::copy_file(kGridData + "/123456.GK2", grid);
  const std::string data = Out("punti.txt");
  fs::copy_file(kGridData + "/punti_etrf89_geo.txt", data);
  const std::string gridBytes = ReadAll(grid);
  const std::string dataBytes = ReadAll(data);
  const struct {
    std::string results;
    const char* kind;
    const char* message;
  } cases[] = {
      {grid, "ascii", "[warning]\nIL FILE DELLA GRIGLIA E QUELLO  \nDI OUTPUT SONO LO STESSO\n"},
      {grid, "excel", "[warning]\nIL FILE DELLA GRIGLIA E QUELLO  \nDI OUTPUT SONO LO STESSO\n"},
      {Out("./123456.GK2"), "ascii", "[warning]\nIL FILE DELLA GRIGLIA E QUELLO  \nDI OUTPUT SONO LO STESSO\n"},
      {data, "ascii", "[warning]\nIL FILE DI INPUT E QUELLO  \nDI OUTPUT SONO LO STESSO\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.results + " " + c.kind);
    const CliRun r = Cli({"convert", "--kind", c.kind, "--grid", grid, "--from", "ETRF89", "--from-coords", "geo",
                          "--to", "ROMA40", "--to-coords", "plane", "--heights", data, c.results});
    EXPECT_EQ(r.status, kExitMessage);
    EXPECT_EQ(r.err, c.message);
    EXPECT_TRUE(ReadAll(grid) == gridBytes);
    EXPECT_TRUE(ReadAll(data) == dataBytes);
    // Listing the folder shows that a refused run leaves no new file of any name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"123456.GK2", "punti.txt"}));
  }
}

// --grid repeated, with folders and files mixed, forms one mosaic: the same
// results whatever way its portions are named, each file used once.
TEST_F(CliConvertTest, RepeatedGridsFormOneMosaic) {
  const std::string sample = std::string(PRISK_SOURCE_DIR) + "/data/grids";
  const std::string m = Out("m");
  // Only the portion files directly in `m` count; the one copied into the sub-folder must be
  // ignored.
  fs::copy(sample + "/mosaico", m);
  fs::create_directories(m + "/sotto");
  fs::copy_file(sample + "/F900.GK1", m + "/sotto/F900.GK1");  // sub-folders are not read
  const std::string data = sample + "/punti_mosaico_etrf89_geo.txt";
  const std::vector<std::string> selection = {"--from", "ETRF89", "--from-coords", "geo", "--to", "ROMA40",
                                              "--to-coords", "geo", "--heights"};
  auto convert = [&](std::vector<std::string> grids, const std::string& results) {
    std::vector<std::string> args = {"convert", "--decimal-separator", "."};
    for (const std::string& g : grids) args.insert(args.end(), {"--grid", g});
    args.insert(args.end(), selection.begin(), selection.end());
    args.insert(args.end(), {data, results});
    return Cli(args);
  };
  // The per-file counts 4 + 3 + 1 + 1 = 9 points computed, plus 1 outside, make the 10 treated.
  const std::string summary =
      "[information]\nPROCEDURA TERMINATA CON SUCCESSO:\nPUNTI TRATTATI:   10\n"
      "PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA:  1\n"
      "910001.GK1:  4 PUNTI\n910002.GK1:  3 PUNTI\n910003.gk1:  1 PUNTI\nF910.GK1:  1 PUNTI\n";
  // The run given the folder itself is the reference for the other ways of naming the portions.
  const CliRun folder = convert({m}, Out("folder.txt"));
  ASSERT_EQ(folder.status, kExitOk) << folder.err;
  EXPECT_EQ(folder.err, summary);
  const struct {
    const char* name;
    std::vector<std::string> grids;
  } cases[] = {
      {"files", {m + "/F910.GK1", m + "/910003.gk1", m + "/910002.GK1", m + "/910001.GK1"}},
      {"a folder and files in it twice", {m + "/910002.GK1", m, m + "/./910001.GK1", m + "/910002.GK1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = convert(c.grids, Out("r.txt"));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err, summary);
    EXPECT_EQ(ReadAll(Out("r.txt")), ReadAll(Out("folder.txt")));
  }

  // One point: in the overlap of 910001 and F910, and outside every portion.
  const CliRun point = Cli({"point", "--decimal-separator", ".", "--grid", m, "--from", "ETRF89", "--from-coords",
                            "geo", "--to", "ROMA40", "--to-coords", "geo", "--", "41.4836", "12.24"});
  const CliRun alone = Cli({"point", "--decimal-separator", ".", "--grid", m + "/910001.GK1", "--from", "ETRF89",
                            "--from-coords", "geo", "--to", "ROMA40", "--to-coords", "geo", "--", "41.4836", "12.24"});
  EXPECT_EQ(point.status, kExitOk) << point.err;
  EXPECT_EQ(point.out, alone.out);
  // Adding F900.GK1 explicitly still leaves this point outside every portion.
  const CliRun outside = Cli({"point", "--grid", m, "--grid", sample + "/F900.GK1", "--from", "ETRF89",
                              "--from-coords", "geo", "--to", "ROMA40", "--to-coords", "geo", "--", "41.42", "12.48"});
  EXPECT_EQ(outside.status, kExitMessage);
  EXPECT_EQ(outside.err,
            "[warning] Punto fuori Grigliato\nPunto non calcolabile perch\xC3\xA8 situato\n"
            "fuori della porzione di grigliato\nrelativo al vertice TQR95 indicato\n");
}

TEST_F(CliConvertTest, MosaicFailuresNameTheirPaths) {
  const std::string sample = std::string(PRISK_SOURCE_DIR) + "/data/grids";
  const std::string data = sample + "/punti_mosaico_etrf89_geo.txt";
  const std::string m = Out("m");
  fs::copy(sample + "/mosaico", m);
  // A file with a grid extension and content too short to load.
  std::ofstream(m + "/ROTTA.GK1", std::ios::binary) << "FOGLIO\r\nK\r\n1 2\r\n";
  // A folder holding no *.GK? file.
  fs::create_directories(Out("vuota"));
  std::ofstream(Out("vuota/leggimi.txt")) << "niente";
  const std::string gridBytes = ReadAll(m + "/F910.GK1");
  auto convert = [&](const std::vector<std::string>& grids, const std::string& results) {
    std::vector<std::string> args = {"convert"};
    for (const std::string& g : grids) args.insert(args.end(), {"--grid", g});
    args.insert(args.end(), {"--from", "ETRF89", "--from-coords", "geo", "--to", "ROMA40", "--to-coords", "geo",
                             data, results});
    return Cli(args);
  };

  // A file that fails among good ones: one warning, the run goes on.
  const CliRun broken = convert({m}, Out("r.txt"));
  EXPECT_EQ(broken.status, kExitOk) << broken.err;
  // The broken file is reported by its full path before the summary, and the status stays
  // successful.
  EXPECT_EQ(broken.err.substr(0, broken.err.find("[information]")),
            "[warning] ATTENZIONE:\nGRIGLIE NON CARICATE:\n" + m +
                "/ROTTA.GK1: LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE\n");
  fs::remove(Out("r.txt"));

  // A folder without grid files, alone: nothing to convert with.
  const CliRun empty = convert({Out("vuota")}, Out("r.txt"));
  EXPECT_EQ(empty.status, kExitMessage);
  EXPECT_EQ(empty.err, "[warning] ATTENZIONE:\nNESSUN FILE DI GRIGLIA (*.GK?) NELLA CARTELLA\n" + Out("vuota") + "\n");
  EXPECT_FALSE(fs::exists(Out("r.txt")));

  // The results over any portion file of the mosaic, in any spelling.
  const CliRun over = convert({Out("vuota"), m}, m + "/./F910.GK1");
  EXPECT_EQ(over.status, kExitMessage);
  EXPECT_NE(over.err.find("[warning]\nIL FILE DELLA GRIGLIA E QUELLO  \nDI OUTPUT SONO LO STESSO\n"),
            std::string::npos)
      << over.err;
  EXPECT_TRUE(ReadAll(m + "/F910.GK1") == gridBytes);

  // Options other than --grid are still refused when given twice.
  const CliRun twice = Cli({"convert", "--from", "ETRF89", "--from", "ED50", "--from-coords", "geo", "--to",
                            "ROMA40", "--to-coords", "geo", data, Out("r.txt")});
  EXPECT_EQ(twice.status, kExitUsage);
  EXPECT_NE(twice.err.find("option --from given twice"), std::string::npos);
  EXPECT_NE(Cli({"convert", "--help"}).out.find("--grid PATH"), std::string::npos);
}

TEST_F(CliConvertTest, PointPrintsTheOutputBoxes) {
  const std::string grid = kGridData + "/123456.GK2";
  const CliRun plane = Cli({"point", "--decimal-separator", ".", "--from", "ETRF89", "--from-coords", "geo", "--to",
                         "ETRF89", "--to-coords", "plane", "--", "45", "12.30"});
  EXPECT_EQ(plane.status, kExitOk) << plane.err;
  // Two coordinates and, for the automatic zone, the zone; no height.
  std::istringstream lines(plane.out);
  std::string north, east, zone, extra;
  std::getline(lines, north);
  std::getline(lines, east);
  std::getline(lines, zone);
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_EQ(zone, "33");
  // 2.5 degrees west of the central meridian of UTM 33 (literal blanks of the mask kept).
  EXPECT_EQ(east, " 302 961.672");
  EXPECT_EQ(north.substr(0, 6), "4 985 ");

  // With a grid and --heights, the output is latitude and longitude in sexagesimal form with ","
  // decimals, then the height. A warning about the global geoid model is expected.
  const CliRun heights = Cli({"point", "--decimal-separator", ",", "--grid", grid, "--from", "ETRF89", "--from-coords",
                           "geo", "--to", "ROMA40", "--to-coords", "geo", "--heights", "--", "44.06", "11.06", "150"});
  EXPECT_EQ(heights.status, kExitOk) << heights.err;
  EXPECT_EQ(heights.out,
            "44\xC2\xB0 05' 57,5053''\n-1\xC2\xB0 21' 07,7543''\n 103,062\n");
  EXPECT_NE(heights.err.find("ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE"), std::string::npos);

  const CliRun outside = Cli({"point", "--grid", grid, "--from", "ETRF89", "--from-coords", "geo", "--to", "ROMA40",
                           "--to-coords", "geo", "--", "44.15", "11.10"});
  EXPECT_EQ(outside.status, kExitMessage);
  // A point outside the grid writes nothing to standard output.
  EXPECT_TRUE(outside.out.empty());
  EXPECT_NE(outside.err.find("[warning] Punto fuori Grigliato"), std::string::npos) << outside.err;

  // A coordinate that is not a number is a usage error.
  const CliRun notNumber = Cli({"point", "--from", "ETRF89", "--from-coords", "geo", "--to", "ETRF89", "--to-coords",
                             "plane", "--", "45", "dodici"});
  EXPECT_EQ(notNumber.status, kExitUsage);
}

}  // namespace
}  // namespace prisk::cli
