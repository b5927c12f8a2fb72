// Batch conversion: file checks, reading messages, capacity, and the results
// files checked line by line (plain text) and cell by cell (workbook).
//
// Golden files: tests/gridconv/data/risultati_*.txt. After a deliberate
// change of the layout, re-make them with
//   PRISK_REFRESH_GOLDEN=1 build/tests/gridconv/test_gridconv --gtest_filter='Batch*'
// and check the difference line by line before committing.

#include "gridconv/batch.hpp"
#include "shell/platform_files.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafiles/workbook.hpp"
#include "gridconv/results_writer.hpp"
#include "shell/paths.hpp"
#include "../common/file_bytes.hpp"

namespace prisk {
namespace {

using testing::ReadAll;

namespace fs = std::filesystem;
const std::string kData = PRISK_TEST_DATA_DIR;

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingSink sink;
    // Loading the fixture portion has to succeed here: every request built by Request points at
    // grid_, so a failed load would leave all the tests without a grid.
    ASSERT_TRUE(LoadGridPortionFile(kData + "/123456.GK2", grid_, sink));
    // The process id keeps concurrent test processes apart. TearDown removes the folder after each
    // test, so each test starts with an empty folder.
    dir_ = fs::temp_directory_path() / ("prisk_batch_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  // Builds a plain-text request with '.' as the decimal separator and the fixture's grid.
  // Capacity, threads and gridPath keep their defaults unless a test sets them afterwards.
  BatchRequest Request(ConversionSelection s, const std::string& data, const std::string& results) {
    BatchRequest r;
    r.selection = s;
    r.grid = &grid_;
    r.dataPath = data;
    r.resultsPath = results;
    r.kind = FileKind::Ascii;
    r.decimalSeparator = '.';
    return r;
  }

  // Compares a written file with its golden file, line by line.
  void ExpectGolden(const std::string& written, const std::string& golden) {
    const std::string path = kData + "/" + golden;
    const std::string text = ReadAll(written);
    // With PRISK_REFRESH_GOLDEN set, the golden file is overwritten with the written text before
    // the comparison, so that run always passes. The new golden file must be checked by hand.
    if (std::getenv("PRISK_REFRESH_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << text;
    const auto got = testing::CrLfLines(text);
    const auto want = testing::CrLfLines(ReadAll(path));
    ASSERT_EQ(got.size(), want.size());
    // Lines are reported 1-based so that they match an editor.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    // Every results file must end with CR LF, including its last line.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }

  GridPortion grid_;
  fs::path dir_;
};

// The two selections differ in the fifth field and the last one. With the last field true, the
// results gain the "h ellis.", "H geoid." and "Fuso" columns, and lines without a height are
// rejected. A sixth field of 0 is reported as "fuso richiesto: Automatico".
const ConversionSelection kToRomaPlaneWithHeights{2, kKindGeographic, 1, 0, kKindPlane, 0, true};
const ConversionSelection kToRomaGeographic{2, kKindGeographic, 1, 0, kKindGeographic, 0, false};

TEST_F(BatchTest, PlainTextResultsWithHeightsAndZoneColumn) {
  RecordingSink sink;
  const std::string out = Out("risultati.txt");
  const BatchSummary summary =
      RunBatch(Request(kToRomaPlaneWithHeights, kData + "/punti_etrf89_geo.txt", out), sink);
  ASSERT_TRUE(summary.completed);
  EXPECT_EQ(summary.points, 6);
  // Out-of-grid points are counted among the points treated: 2 of the 6 get "Fuori Grig." instead
  // of coordinates.
  EXPECT_EQ(summary.outOfGrid, 2);

  // Faulty lines name the missing field and the physical line; then the summary.
  ASSERT_EQ(sink.messages.size(), 3u);
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(sink.messages[0].lines, (std::vector<std::string>{"ERRORE NELLA LETTURA NELLA LATITUDINE",
                                                              "ALLA RIGA:     6    DEL FILE DI INPUT"}));
  EXPECT_EQ(sink.messages[1].lines, (std::vector<std::string>{"ERRORE NELLA LETTURA NELLA QUOTA",
                                                              "ALLA RIGA:     7    DEL FILE DI INPUT"}));
  EXPECT_EQ(sink.messages[2].icon, MessageIcon::Information);
  EXPECT_EQ(sink.messages[2].lines,
            (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO:", "PUNTI TRATTATI:   6",
                                      "PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA:  2",
                                      "ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE"}));

  const auto lines = testing::CrLfLines(ReadAll(out));
  // The header has seven lines: five describing the grids and the coordinates, a rule of 87 '=' as
  // wide as the column titles, and the titles themselves.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0],
            "/Epoca Griglie Plan.: ROMA40-ED50:EPOCA RO-ED TEST; ROMA40-ETRF89:EPOCA RO-E89 TEST; "
            "ETRF89-ETRF2000:EPOCA E89-E2000 TEST");
  EXPECT_EQ(lines[1], "/Epoca Griglia Geoide:GEOIDE TEST 1");
  EXPECT_EQ(lines[2], "/Coordinate Input: ETRF89; gradi sessagesimali");
  EXPECT_EQ(lines[3], "/Coordinate Output: ROMA40; metri;  fuso richiesto:  Automatico");
  EXPECT_EQ(lines[4], "/Quote in metri (geoidiche sul modello globale)");
  EXPECT_EQ(lines[5], "/" + std::string(87, '='));
  EXPECT_EQ(lines[6], "/Numero       Latit.      Longit.    h ellis.     Nord          Est     H geoid.   Fuso");
  // Out-of-grid point: input columns 12, 25, 38; "Fuori Grig." at 48 and 61,
  // "F. Grig." at 74, an empty zone field at 84.
  EXPECT_EQ(lines[9],
            " OUT1      44.00300000  11.10000000  10.000    Fuori Grig.  Fuori Grig.  F. Grig.  ");
  // An identifier that reaches column 12 pushes the fields to a new line.
  EXPECT_EQ(lines[10], " PUNTO_LUNGO_12");
  // The continuation line starts with 11 spaces, so the latitude still begins at column 12, as
  // after a short identifier. The zone field at column 84 starts at index 83.
  EXPECT_EQ(lines[11].substr(0, 24), "           44.12000000  ");
  EXPECT_EQ(lines[11].substr(83), "Ovest");
  ExpectGolden(out, "risultati_etrf89_geo_roma40_piane.txt");
}

// An Italian locale uses a comma for decimals. The results must still use the '.' from the
// request, so this test's golden file is compared byte for byte.
TEST_F(BatchTest, PlainTextResultsWithoutHeightsSameUnderAnItalianLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The locale name is copied into a string because the next setlocale call may overwrite the
  // buffer that previous points into.
  const std::string saved = previous != nullptr ? previous : "C";
  const bool italian = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
  RecordingSink sink;
  const std::string out = Out("geo.txt");
  const BatchSummary summary = RunBatch(Request(kToRomaGeographic, kData + "/punti_etrf89_geo.txt", out), sink);
  // The locale is restored right after the run and before any assertion, so a failing ASSERT
  // cannot leave later tests in the Italian locale.
  std::setlocale(LC_ALL, saved.c_str());
  if (!italian) GTEST_LOG_(INFO) << "it_IT.UTF-8 not installed: ran in the C locale";
  ASSERT_TRUE(summary.completed);
  // Without heights the height field is not required: P4 is read.
  EXPECT_EQ(summary.points, 7);
  const auto lines = testing::CrLfLines(ReadAll(out));
  EXPECT_EQ(lines[1], "/Coordinate Input: ETRF89; gradi sessagesimali");
  EXPECT_EQ(lines[2], "/Coordinate Output: ROMA40; gradi sessagesimali");
  EXPECT_EQ(lines[3], "/");
  // Without the height and zone columns the rule is 60 '=' wide, and the fourth header line is a
  // bare '/'.
  EXPECT_EQ(lines[4], "/" + std::string(60, '='));
  EXPECT_EQ(lines[5], "/Numero       Latit.      Longit.       Latit.          Longit.");
  ExpectGolden(out, "risultati_etrf89_geo_roma40_geo.txt");
}

TEST_F(BatchTest, StreamingWithoutCapacityWritesTheSameFile) {
  RecordingSink a, b;
  // windowRun keeps Request's capacity, so the points are read whole. cliRun sets capacity 0 and
  // streams them. Both must produce byte-identical files and the same number of messages.
  BatchRequest windowRun = Request(kToRomaPlaneWithHeights, kData + "/punti_etrf89_geo.txt", Out("a.txt"));
  BatchRequest cliRun = windowRun;
  cliRun.resultsPath = Out("b.txt");
  cliRun.capacity = 0;
  // lastTotal starts at -1 so that a callback that is never called cannot pass.
  long lastProgress = 0, lastTotal = -1;
  ASSERT_TRUE(RunBatch(windowRun, a, [&](long done, long total) {
                lastProgress = done;
                lastTotal = total;
              }).completed);
  EXPECT_EQ(lastProgress, 6);
  // In the window run the last progress call is (6, 6): one call per point, with the total known
  // in advance.
  EXPECT_EQ(lastTotal, 6);
  ASSERT_TRUE(RunBatch(cliRun, b).completed);
  EXPECT_EQ(ReadAll(Out("a.txt")), ReadAll(Out("b.txt")));
  EXPECT_EQ(a.messages.size(), b.messages.size());
}

TEST_F(BatchTest, LongFileWithEveryKindOfLineEnd) {
  // Far more than one read buffer, CR LF, LF and CR mixed, lines split
  // anywhere by the buffer's refills.
  const std::string data = Out("lungo.txt");
  const char* ends[] = {"\r\n", "\n", "\r"};
  const int n = 30000;
  {
    std::ofstream f(data, std::ios::binary);
    for (int i = 1; i <= n; ++i) {
      // Latitudes are "44.0" followed by 6000 + i % 3000. For example, i = 1 gives 44.06001 and
      // longitude 11.06007 (6000 + 7). After every 1000th point comes a comment line and an extra
      // line end. For i = 1000 that is "\n", then "' commento\n", then "\n", which makes a blank
      // line. Neither the comment nor the blank line counts as a point.
      f << "P" << i << "   44.0" << 6000 + i % 3000 << "  11.0" << 6000 + (i * 7) % 3000 << ends[i % 3];
      if (i % 1000 == 0) f << "' commento" << ends[(i / 1000) % 3] << ends[(i / 7) % 3];
    }
  }
  RecordingSink sink;
  BatchRequest request = Request(kToRomaGeographic, data, Out("r.txt"));
  // Streaming mode, so the file is read in pieces rather than held whole.
  request.capacity = 0;
  const BatchSummary summary = RunBatch(request, sink);
  ASSERT_TRUE(summary.completed);
  EXPECT_EQ(summary.points, n);
  EXPECT_EQ(summary.outOfGrid, 0);
  // Comment and blank lines raise no message, so the only message is the summary.
  ASSERT_EQ(sink.messages.size(), 1u);  // the summary only
  const auto lines = testing::CrLfLines(ReadAll(Out("r.txt")));
  // Six header lines and one line per point. Point i is therefore at index 5 + i, and the indices
  // checked include both sides of 4096.
  ASSERT_EQ(lines.size(), 6u + n);
  for (int i : {1, 4095, 4096, 17777, n}) {
    const std::string& line = lines[5 + static_cast<std::size_t>(i)];
    // The identifier field is a space plus the id padded to 11 characters. For i = 17777 that is "
    // P17777" followed by four spaces.
    EXPECT_EQ(line.substr(0, 11), (" P" + std::to_string(i) + "          ").substr(0, 11)) << line;
    std::ostringstream lat;
    // The input is echoed with 8 decimals. The five-digit fraction gains "000": i = 1 gives
    // 44.06001000.
    lat << "44.0" << 6000 + i % 3000 << "000";
    EXPECT_EQ(line.substr(11, 11), lat.str()) << line;
  }
}

TEST_F(BatchTest, ThreadsWriteTheSameFileAsOneThread) {
  // Several chunks of points (the last one short), points in and out of the
  // grid, long identifiers breaking lines, faulty lines reported in order.
  const std::string data = Out("molti.txt");
  // n = 6267, which is three chunks of 2048 and a short one of 123.
  const int n = 3 * 2048 + 123;
  {
    std::ofstream f(data, std::ios::binary);
    for (int i = 1; i <= n; ++i) {
      if (i % 997 == 0) f << "GUASTO" << i << " 44.06\r\n";
      // Every 13th point starts at 44.003 and falls outside the grid, so 6267 / 13 = 482 points
      // are out of grid.
      const bool out = i % 13 == 0;
      // Identifiers of every 101st point are long enough to break the results line.
      f << (i % 101 == 0 ? "IDENTIFICATIVO_LUNGO_" : "P") << i << ' ' << (out ? "44.003" : "44.0")
        << 6000 + i % 3000 << ' ' << "11.0" << 6000 + (i * 7) % 3000 << ' ' << i % 500 << ".25\r\n";
    }
  }
  struct Run {
    const char* name;
    std::size_t capacity;  // 0: streaming
    unsigned threads;
  };
  const Run runs[] = {{"one thread", 0, 1}, {"streaming, two", 0, 2}, {"streaming, five", 0, 5},
                      {"window, three", 50000, 3}};
  std::string first;
  std::vector<std::vector<std::string>> firstMessages;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    RecordingSink sink;
    BatchRequest request = Request(kToRomaPlaneWithHeights, data, Out("r.txt"));
    request.capacity = run.capacity;
    request.threads = run.threads;
    long calls = 0;
    bool inOrder = true;
    const BatchSummary summary = RunBatch(request, sink, [&](long done, long total) {
      // Progress must arrive once per point, with done rising by one on each call. The total is 0
      // when streaming and n when the file is read whole.
      inOrder = inOrder && done == calls + 1 && total == (run.capacity == 0 ? 0 : n);
      ++calls;
    });
    ASSERT_TRUE(summary.completed);
    EXPECT_EQ(summary.points, n);
    EXPECT_EQ(summary.outOfGrid, n / 13);
    EXPECT_EQ(calls, n);
    EXPECT_TRUE(inOrder);
    std::vector<std::vector<std::string>> messages;
    for (const Message& m : sink.messages) messages.push_back(m.lines);
    const std::string text = ReadAll(Out("r.txt"));
    // The first run, with one thread, is the reference. Each later run must match its file byte
    // for byte and its messages in order.
    if (first.empty()) {
      first = text;
      firstMessages = messages;
      ASSERT_EQ(messages.size(), 7u);  // six faulty lines, then the summary
      EXPECT_EQ(messages[0][1], "ALLA RIGA:     997    DEL FILE DI INPUT");
    } else {
      EXPECT_TRUE(text == first) << "the results file differs from the one-thread run";
      EXPECT_EQ(messages, firstMessages);
    }
  }
}

TEST_F(BatchTest, ChecksAndFailuresWriteNothing) {
  const std::string data = kData + "/punti_etrf89_geo.txt";
  const std::string comments = Out("solo_commenti.txt");
  // This file has only comment and blank lines, so it yields no point.
  std::ofstream(comments, std::ios::binary) << "' nessun punto\r\n/ ancora niente\r\n\r\n";
  struct Case {
    const char* name;
    BatchRequest request;
    std::vector<std::string> lines;  // of the last message
  };
  BatchRequest overCapacity = Request(kToRomaGeographic, data, Out("r.txt"));
  // Seven points exceed the capacity of 6, so the run is refused before any results are written.
  overCapacity.capacity = 6;  // the file has 7 points without heights
  BatchRequest noGrid = Request(kToRomaGeographic, data, Out("r.txt"));
  noGrid.grid = nullptr;
  BatchRequest streamingNoPoint = Request(kToRomaGeographic, comments, Out("r.txt"));
  streamingNoPoint.capacity = 0;
  BatchRequest streamingMissing = Request(kToRomaGeographic, Out("assente.txt"), Out("r.txt"));
  streamingMissing.capacity = 0;
  // The results path reaches DATI.TXT through a "." segment, so the paths differ as strings but
  // name one file.
  const std::string upper = Out("DATI.TXT");
  std::ofstream(upper, std::ios::binary) << "P1 44.06 11.06\r\n";
  const Case cases[] = {
      {"no grid", noGrid, {"NON E' STATO SELEZIONATO  ", "NESSUN FILE CONTENENTE PORZIONI DI GRIGLIA"}},
      {"nothing to do", Request(ConversionSelection{2, 0, 1, 2, 0, 0, false}, data, Out("r.txt")),
       {"TRASFORMAZIONE NON NECESSARIA"}},
      {"no data file", Request(kToRomaGeographic, "", Out("r.txt")),
       {"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}},
      {"no results file", Request(kToRomaGeographic, data, ""),
       {"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"}},
      {"same file by another spelling", Request(kToRomaGeographic, upper, (dir_ / "." / "DATI.TXT").string()),
       {"IL FILE DI INPUT E QUELLO  ", "DI OUTPUT SONO LO STESSO"}},
      {"no point", Request(kToRomaGeographic, comments, Out("r.txt")),
       {"IL FILE DATI NON CONTIENE", "NESSUN PUNTO VALIDO"}},
      {"over capacity", overCapacity, CapacityMessage(6).lines},
      {"streaming, no point", streamingNoPoint, {"IL FILE DATI NON CONTIENE", "NESSUN PUNTO VALIDO"}},
      {"streaming, no data file", streamingMissing,
       FileErrorMessage(FileAction::Open, Out("assente.txt"), std::strerror(ENOENT)).lines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    const BatchSummary s = RunBatch(c.request, sink);
    EXPECT_FALSE(s.completed);
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back().lines, c.lines);
    // No case may leave a results file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(Out("r.txt")));
  }
  // A data file that cannot be opened, and a results folder that does not exist.
  RecordingSink sink;
  EXPECT_FALSE(RunBatch(Request(kToRomaGeographic, Out("assente.txt"), Out("r.txt")), sink).completed);
  EXPECT_FALSE(RunBatch(Request(kToRomaGeographic, data, Out("manca/r.txt")), sink).completed);
  ASSERT_EQ(sink.messages.size(), 3u);  // the open error, a faulty line, the create error
  EXPECT_NE(sink.messages.front().Text().find("assente.txt"), std::string::npos);
  EXPECT_NE(sink.messages.back().Text().find("manca/r.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(Out("r.txt")));
}

// A results file that names a file the run reads, the data file or the grid
// portion file, in any spelling ("./", a symbolic link, other capitals where
// the folder ignores letter case), is refused before anything is written,
// whether the points stream through or are read whole: the file is byte for
// byte what it was. Where letter case counts, other capitals name another
// file, which the run writes.
TEST_F(BatchTest, ResultsOverAFileTheRunReadsAreRefused) {
  const std::string grid = Out("F900.GK1");
  // The grid and data are copied into the temporary folder so that the symbolic links and other
  // spellings can name them, and so that their bytes can be checked after every run.
  fs::copy_file(kData + "/123456.GK2", grid);
  const std::string data = Out("dati.txt");
  fs::copy_file(kData + "/punti_etrf89_geo.txt", data);
  // The link targets are relative, so they resolve inside dir_.
  fs::create_symlink("F900.GK1", Out("griglia_collegata.txt"));
  fs::create_symlink("dati.txt", Out("dati_collegati.txt"));
  const std::vector<std::string> sameData = {"IL FILE DI INPUT E QUELLO  ", "DI OUTPUT SONO LO STESSO"};
  const std::vector<std::string> sameGrid = {"IL FILE DELLA GRIGLIA E QUELLO  ", "DI OUTPUT SONO LO STESSO"};
  const struct {
    std::string results;
    std::vector<std::string> message;
    bool otherCapitals;
  } cases[] = {
      {grid, sameGrid, false},
      {Out("f900.gk1"), sameGrid, true},
      {(dir_ / "." / "F900.GK1").string(), sameGrid, false},
      {Out("griglia_collegata.txt"), sameGrid, false},
      {Out("DATI.TXT"), sameData, true},
      {Out("dati_collegati.txt"), sameData, false},
  };
  const bool caseIgnored = FolderIgnoresLetterCase(data);
  const std::string gridBytes = ReadAll(grid);
  const std::string dataBytes = ReadAll(data);
  for (const auto& c : cases) {
    // Each case runs both with the points read whole (kConversionCapacity) and with them streamed
    // (0).
    for (const std::size_t capacity : {kConversionCapacity, std::size_t{0}}) {
      SCOPED_TRACE(c.results + (capacity == 0 ? ", streaming" : ""));
      BatchRequest r = Request(kToRomaGeographic, data, c.results);
      // gridPath tells the run which grid file it reads, so that a results path naming that file
      // can be refused.
      r.gridPath = grid;
      r.capacity = capacity;
      RecordingSink sink;
      // A spelling with other capitals is refused only where the folder ignores letter case.
      // Elsewhere it names a new file, which the run writes and the test removes before the next
      // capacity.
      const bool refused = !c.otherCapitals || caseIgnored;
      EXPECT_EQ(RunBatch(r, sink).completed, !refused);
      if (refused) {
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(sink.messages[0].lines, c.message);
      } else {
        EXPECT_TRUE(fs::exists(c.results));
        fs::remove(c.results);
      }
      EXPECT_TRUE(ReadAll(grid) == gridBytes);
      EXPECT_TRUE(ReadAll(data) == dataBytes);
    }
  }
  // rfind with position 0 tests for the prefix. No entry starting with ".prisk3k-" may remain in
  // the folder after any run.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_NE(entry.path().filename().string().rfind(".prisk3k-", 0), 0u) << entry.path();
}

TEST_F(BatchTest, WorkbookResultsCellByCell) {
  // A data workbook: header row, then points; column D the height.
  const std::string data = Out("dati.xlsx");
  {
    auto book = WorkbookWriter::Create(data);
    book->WriteText(1, 1, "Punto");
    const struct {
      const char* id;
      double lat, lon, h;
    } rows[] = {{"P1", 44.06, 11.06, 150}, {"007", 44.003, 11.1, 10}, {"Q\xC3\xA0", 44.1, 11.1, -5.5}};
    int row = 2;
    for (const auto& r : rows) {
      book->WriteText(row, 1, r.id);
      book->WriteNumber(row, 2, r.lat);
      book->WriteNumber(row, 3, r.lon);
      book->WriteNumber(row, 4, r.h);
      ++row;
    }
    std::string error;
    ASSERT_TRUE(book->Save(error)) << error;
  }
  const ConversionSelection s{2, kKindGeographic, 1, 0, kKindPlane, 1, true};  // Gauss-Boaga Ovest
  BatchRequest request = Request(s, data, Out("risultati.xlsx"));
  request.kind = FileKind::Excel;
  RecordingSink sink;
  const BatchSummary summary = RunBatch(request, sink);
  ASSERT_TRUE(summary.completed) << (sink.messages.empty() ? "" : sink.messages.back().Text());
  EXPECT_EQ(summary.points, 3);
  EXPECT_EQ(summary.outOfGrid, 1);

  std::string error;
  auto book = WorkbookReader::Open(Out("risultati.xlsx"), error);
  ASSERT_TRUE(book) << error;
  struct Cell {
    int column, row;
    const char* text;
  };
  // Cells are given as (column, row). Rows 1 to 4 describe the conversion, row 5 holds the column
  // titles, rows 6 to 8 the points, and row 9 must be empty. The out-of-grid row reads "Fuori
  // Griglia" in its three output columns.
  const Cell texts[] = {
      {1, 1, "Epoca Gr."},        {2, 1, "RO-ED:EPOCA RO-ED TEST"},  {3, 1, "RO-E89:EPOCA RO-E89 TEST"},
      {4, 1, "E89-E2000:EPOCA E89-E2000 TEST"},                      {5, 1, "Geoide:"},
      {6, 1, "GEOIDE TEST 1"},    {1, 2, "Coordinate"},              {2, 2, "Input:"},
      {3, 2, "ETRF89"},           {4, 2, "gradi"},                   {5, 2, "sessag."},
      {6, 2, ""},                 {1, 3, "Coordinate"},              {2, 3, "Output:"},
      {3, 3, "ROMA40"},           {4, 3, "metri"},                   {5, 3, "Fuso richiesto:"},
      {6, 3, "Ovest"},            {1, 4, "Quote:"},                  {2, 4, "metri"},
      {3, 4, "(geoidiche "},      {4, 4, "(sul mod."},               {5, 4, "globale)"},
      {1, 5, "Numero"},           {2, 5, "Latit."},                  {3, 5, "Longit."},
      {4, 5, "h ellis."},         {5, 5, "Nord"},                    {6, 5, "    Est"},
      {7, 5, "H geoid."},         {8, 5, " Fuso"},                   {1, 6, "P1"},
      {8, 6, "Vero"},             {1, 7, "007"},                     {5, 7, "Fuori Griglia"},
      {6, 7, "Fuori Griglia"},    {7, 7, "Fuori Griglia"},           {8, 7, ""},
      {1, 8, "Q\xC3\xA0"},        {1, 9, ""},
  };
  for (const Cell& c : texts) EXPECT_EQ(book->CellText(c.column, c.row), c.text) << CellAddress(c.column, c.row);

  // Numbers are number cells: the input as read, the outputs as computed.
  double v = 0;
  ASSERT_TRUE(book->CellNumber(2, 6, '.', v));
  EXPECT_DOUBLE_EQ(v, 44.06);
  ASSERT_TRUE(book->CellNumber(4, 8, '.', v));
  EXPECT_DOUBLE_EQ(v, -5.5);
  // ConvertPoint on the same input is the reference, so the number cells must equal the computed
  // values, not values rounded for display.
  const PointResult p1 = ConvertPoint(s, grid_, 44.06, 11.06, 150);
  ASSERT_TRUE(book->CellNumber(5, 6, '.', v));
  EXPECT_DOUBLE_EQ(v, p1.first);
  ASSERT_TRUE(book->CellNumber(6, 6, '.', v));
  EXPECT_DOUBLE_EQ(v, p1.second);
  EXPECT_GT(v, 1500000);  // Gauss-Boaga Ovest false easting
  ASSERT_TRUE(book->CellNumber(7, 6, '.', v));
  EXPECT_DOUBLE_EQ(v, p1.height);

  // Past the capacity a workbook writes nothing either.
  BatchRequest tooMany = Request(s, data, Out("troppi.xlsx"));
  tooMany.kind = FileKind::Excel;
  // A capacity of 2 against three points, so the workbook run must also be refused and create no
  // file.
  tooMany.capacity = 2;
  RecordingSink refused;
  EXPECT_FALSE(RunBatch(tooMany, refused).completed);
  ASSERT_FALSE(refused.messages.empty());
  EXPECT_EQ(refused.messages.back().lines, CapacityMessage(2).lines);
  EXPECT_FALSE(fs::exists(Out("troppi.xlsx")));
}

}  // namespace
}  // namespace prisk
