// Reading points from plain-text data files.

#include "datafiles/plain_text_reader.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace prisk {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class PlainTextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prisk-reader-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the bytes exactly as given and returns the file's path.
  std::string WriteFile(const std::string& bytes, const std::string& name = "dati.txt") {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }

  ReadStatus Read(const std::string& bytes, PointLayout layout, std::size_t capacity = 50000) {
    return ReadPlainTextPoints(WriteFile(bytes), layout, capacity, sink_, points_);
  }

  static Message FaultyLine(const char* line) {
    return {MessageIcon::Information, "",
            {"ERRORE NELLA LETTURA DELLE COORDINATE",
             std::string("ALLA RIGA:    ") + line + "    DEL FILE DI INPUT"}};
  }

  fs::path dir_;
  RecordingSink sink_;
  std::vector<PointRecord> points_;
};

void ExpectMessage(const Message& actual, const Message& expected) {
  EXPECT_EQ(actual.icon, expected.icon);
  EXPECT_EQ(actual.title, expected.title);
  EXPECT_EQ(actual.lines, expected.lines);
}

TEST_F(PlainTextReaderTest, BlanksTabsAndDecimalCommas) {
  ASSERT_EQ(Read("  P12\t12,5   7.25\n", {2, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(points_[0].id, "P12");
  EXPECT_EQ(points_[0].values[0], 12.5);
  EXPECT_EQ(points_[0].values[1], 7.25);
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(PlainTextReaderTest, CommentsAndTheTabBeforeASlash) {
  const std::string file =
      "' intestazione\n"
      "   / commento dopo tre blank\n"
      "/NOME NORD EST\n"
      "\t/abc 1 2\n"  // a tab first: a data line whose identifier is "/abc"
      "'\n";
  ASSERT_EQ(Read(file, {2, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(points_[0].id, "/abc");
  EXPECT_EQ(points_[0].lineNumber, 4);
}

TEST_F(PlainTextReaderTest, ByteOrderMarkOfAUtf8FileIsNotData) {
  for (const char* file : {"\xEF\xBB\xBF' intestazione\nP1 1 2\n", "\xEF\xBB\xBFP1 1 2\n"}) {
    ASSERT_EQ(Read(file, {2, false}), ReadStatus::Ok);
    ASSERT_EQ(points_.size(), 1u);
    EXPECT_EQ(points_[0].id, "P1");
    EXPECT_EQ(points_[0].values[1], 2);
  }
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(PlainTextReaderTest, IdentifiersKeepTheirBytesWithCommasAsPoints) {
  const std::string file =
      "P1,A 1 2\n"
      "ABCDEFGHIJKL 3 4\n"
      "P\xE0\xB0 5 6\n"  // Windows-1252 bytes copied as they are
      // Identifiers are scanned eight bytes at a time: commas and separators
      // past the eighth byte, and one as long as the identifier before it.
      "ABCDEFGH\t7 8\n"
      "ABCDEFGHI,J 9 10\n"
      "ABCDEFGHI.J 11 12\n"
      "ABCDEFGHIJKLMNOPQ,R,S\t13 14\n";
  ASSERT_EQ(Read(file, {2, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), 7u);
  EXPECT_EQ(points_[0].id, "P1.A");
  EXPECT_EQ(points_[1].id, "ABCDEFGHIJKL");
  EXPECT_EQ(points_[2].id, "P\xE0\xB0");
  EXPECT_EQ(points_[3].id, "ABCDEFGH");
  EXPECT_EQ(points_[3].values[0], 7);
  EXPECT_EQ(points_[4].id, "ABCDEFGHI.J");
  EXPECT_EQ(points_[5].id, "ABCDEFGHI.J");
  EXPECT_EQ(points_[6].id, "ABCDEFGHIJKLMNOPQ.R.S");
  EXPECT_EQ(points_[6].values[1], 14);
}

TEST_F(PlainTextReaderTest, FaultyLineCountsEveryPhysicalLine) {
  const std::string file =
      "' intestazione\n"
      "/ colonne\n"
      "\n"
      "A 1 2\n"
      "B 5\n"  // one number where two are due
      "C 3 4\n";
  ASSERT_EQ(Read(file, {2, false}), ReadStatus::Ok);
  ASSERT_EQ(sink_.messages.size(), 1u);
  ExpectMessage(sink_.messages[0], FaultyLine(" 5"));
  ASSERT_EQ(points_.size(), 2u);
  EXPECT_EQ(points_[0].id, "A");
  EXPECT_EQ(points_[0].lineNumber, 4);
  EXPECT_EQ(points_[1].id, "C");  // the next good line takes the number
  EXPECT_EQ(points_[1].lineNumber, 6);
}

// A layout may name each field in the first line of its faulty-line message;
// a field left unnamed keeps the generic text.
TEST_F(PlainTextReaderTest, MissingFieldNamedByTheLayout) {
  PointLayout layout{3, false};
  layout.missingFieldMessages[0] = "ERRORE NELLA LETTURA NELLA COORD. NORD";
  layout.missingFieldMessages[2] = "ERRORE NELLA LETTURA NELLA QUOTA";
  const std::string file =
      "/ N E H\r\n"
      "A 4640000,5 712000 10\r\n"
      "B\r\n"                    // only the identifier: the first field is missing
      "C 4640001\r\n"            // the second field, unnamed
      "\t D \t4640002 712002\r\n"  // the third, after tabs
      "E 4640003 712003 -2,5\r\n";
  ASSERT_EQ(Read(file, layout), ReadStatus::Ok);
  const struct {
    const char* first;
    const char* line;
  } expected[] = {
      {"ERRORE NELLA LETTURA NELLA COORD. NORD", " 3"},
      {"ERRORE NELLA LETTURA DELLE COORDINATE", " 4"},
      {"ERRORE NELLA LETTURA NELLA QUOTA", " 5"},
  };
  ASSERT_EQ(sink_.messages.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    ExpectMessage(sink_.messages[i],
                  {MessageIcon::Information, "",
                   {expected[i].first, std::string("ALLA RIGA:    ") + expected[i].line + "    DEL FILE DI INPUT"}});
  }
  ASSERT_EQ(points_.size(), 2u);
  EXPECT_EQ(points_[0].id, "A");
  EXPECT_EQ(points_[0].values[0], 4640000.5);
  EXPECT_EQ(points_[1].id, "E");
  EXPECT_EQ(points_[1].values[2], -2.5);
  EXPECT_EQ(points_[1].lineNumber, 6);
}

TEST_F(PlainTextReaderTest, NumbersThatStartWithTextOrAreText) {
  ASSERT_EQ(Read("P1 12abc abc 7 ignorato dopo\n", {3, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(points_[0].values[0], 12);
  EXPECT_EQ(points_[0].values[1], 0);
  EXPECT_EQ(points_[0].values[2], 7);
  EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(PlainTextReaderTest, AnyLineEndCountsOneLine) {
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"CR LF", "A 1 2\r\nB 1\r\n\r\nC 3 4\r\n"},
      {"LF", "A 1 2\nB 1\n\nC 3 4\n"},
      {"CR", "A 1 2\rB 1\r\rC 3 4\r"},
      {"mixed, no final end", "A 1 2\r\nB 1\r\nC 3 4"},
  };
  for (const Case& c : cases) {
    sink_.messages.clear();
    ASSERT_EQ(Read(c.file, {2, false}), ReadStatus::Ok) << c.name;
    ASSERT_EQ(points_.size(), 2u) << c.name;
    EXPECT_EQ(points_[1].id, "C") << c.name;
    EXPECT_EQ(points_[1].values[1], 4) << c.name;
    ASSERT_EQ(sink_.messages.size(), 1u) << c.name;
    ExpectMessage(sink_.messages[0], FaultyLine(" 2"));
  }
}

TEST_F(PlainTextReaderTest, LongLineAndLineEndAcrossReads) {
  // A first line longer than any read buffer, ended by CR LF split between
  // two reads: still one line, and the faulty line after it is line 2.
  const std::size_t mebibyte = 1 << 20;
  std::string file = "A 1 2" + std::string(mebibyte - 1 - 5, ' ') + "\r\nB 7\r\nC 3 4\r\n";
  ASSERT_EQ(file[mebibyte - 1], '\r');
  ASSERT_EQ(file[mebibyte], '\n');
  ASSERT_EQ(Read(file, {2, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), 2u);
  EXPECT_EQ(points_[1].id, "C");
  EXPECT_EQ(points_[1].lineNumber, 3);
  ASSERT_EQ(sink_.messages.size(), 1u);
  ExpectMessage(sink_.messages[0], FaultyLine(" 2"));

  const std::string huge = "LUNGO 1 " + std::string(3 << 20, '9') + "\n";
  ASSERT_EQ(Read(huge, {1, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(points_[0].id, "LUNGO");
}

TEST_F(PlainTextReaderTest, CapacityExceededKeepsNothingAndStatesTheLimit) {
  const std::string file = "A 1 2\nB 3 4\nC 5 6\n";
  ASSERT_EQ(Read(file, {2, false}, 3), ReadStatus::Ok);
  EXPECT_EQ(points_.size(), 3u);
  EXPECT_TRUE(sink_.messages.empty());

  ASSERT_EQ(Read(file, {2, false}, 2), ReadStatus::OverCapacity);
  EXPECT_TRUE(points_.empty());  // nothing a caller could write as if complete
  ASSERT_EQ(sink_.messages.size(), 1u);
  ExpectMessage(sink_.messages[0], CapacityMessage(2));
  EXPECT_EQ(sink_.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(CapacityMessage(50000).lines,
            (std::vector<std::string>{"IL FILE DEI DATI CONTIENE PIU' DI  50000 PUNTI",
                                      "IL PROGRAMMA NE ACCETTA AL MASSIMO  50000"}));
}

TEST_F(PlainTextReaderTest, CodeFieldRoundedHalfToEvenAndChecked) {
  struct Case {
    const char* token;
    int code;  // -1: the line is dropped with a message
  } cases[] = {
      {"", 0},   {"0", 0},    {"3", 3},   {"2.5", 2},  {"1.5", 2},  {"0,5", 0},
      {"3.4", 3}, {"3.5", -1}, {"4", -1},  {"-1", -1},  {"abc", 0}, {"-0.4", 0},
  };
  for (const Case& c : cases) {
    sink_.messages.clear();
    const std::string file = "' doppi\nP 1 2 3 4 " + std::string(c.token) + "\nQ 5 6 7 8 1\n";
    ASSERT_EQ(Read(file, {4, true}), ReadStatus::Ok) << c.token;
    if (c.code >= 0) {
      ASSERT_EQ(points_.size(), 2u) << c.token;
      EXPECT_EQ(points_[0].code, c.code) << c.token;
      EXPECT_EQ(points_[0].values[3], 4) << c.token;
      EXPECT_TRUE(sink_.messages.empty()) << c.token;
    } else {
      ASSERT_EQ(points_.size(), 1u) << c.token;
      EXPECT_EQ(points_[0].id, "Q");
      ASSERT_EQ(sink_.messages.size(), 1u) << c.token;
      ExpectMessage(sink_.messages[0],
                    {MessageIcon::Information, "",
                     {"ERRORE NELLA LETTURA DEI DATI", "ALLA RIGA:     2    DEL FILE DI INPUT"}});
    }
  }
}

TEST_F(PlainTextReaderTest, StreamingReaderCountsItsPoints) {
  const std::string path = WriteFile("' x\nA 1 2\nB\nC 3 4\n");
  PlainTextPointReader reader(path, {2, false}, sink_);
  ASSERT_TRUE(reader.ok());
  PointRecord point;
  std::vector<std::string> ids;
  while (reader.Next(point)) ids.push_back(point.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(reader.pointsRead(), 2);
  EXPECT_FALSE(reader.failed());
  EXPECT_FALSE(reader.Next(point));
}

TEST_F(PlainTextReaderTest, MissingFileOrFolderCannotBeOpened) {
  for (const std::string& path : {(dir_ / "manca.txt").string(), dir_.string()}) {
    sink_.messages.clear();
    points_.push_back({});
    EXPECT_EQ(ReadPlainTextPoints(path, {2, false}, 10, sink_, points_), ReadStatus::CannotOpen);
    EXPECT_TRUE(points_.empty());
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].icon, MessageIcon::Warning);
    ASSERT_GE(sink_.messages[0].lines.size(), 2u);
    EXPECT_EQ(sink_.messages[0].lines[1], path);
  }
}

// Blocks of whole lines (for parsing on several threads) give the same
// points, faulty lines and line numbers as the streaming reader, whatever the
// block size: line ends of every kind fall at every place of a block, a CR LF
// at the very end of what was read included, and lines longer than a block.
TEST_F(PlainTextReaderTest, LineBlocksGiveWhatTheStreamingReaderGives) {
  const std::string bytes =
      "\xEF\xBB\xBF' intestazione\r\nP1 1 2\r\n\r\nP2 3,5 4\rP3 5\nIDENTIFICATIVO_MOLTO_LUNGO 6 7\n"
      "\r\n\rP4\t8 9\r\n/ commento\rP5 10 11";
  const std::string path = WriteFile(bytes);
  PointLayout layout;
  layout.numericFields = 2;

  // The streaming reader's points (id, line) and messages.
  std::vector<std::pair<std::string, long>> expected;
  RecordingSink expectedSink;
  {
    PlainTextPointReader reader(path, layout, expectedSink);
    PointRecord p;
    while (reader.Next(p)) expected.emplace_back(p.id, p.lineNumber);
  }
  ASSERT_EQ(expected.size(), 5u);
  ASSERT_EQ(expectedSink.messages.size(), 1u);  // P3 lacks a coordinate

  for (std::size_t size : {1, 2, 3, 5, 7, 16, 4096}) {
    SCOPED_TRACE(size);
    LineBlockReader reader(path);
    ASSERT_TRUE(reader.ok());
    std::vector<char> block;
    std::string joined;
    std::vector<std::pair<std::string, long>> got;
    RecordingSink sink;
    long linesBefore = 0;
    bool first = true;
    while (reader.Next(block, size)) {
      ASSERT_GE(block.size(), kLineSlack);
      char* const begin = block.data();
      char* const end = begin + block.size() - kLineSlack;
      ASSERT_LT(begin, end);
      joined.append(begin, end);
      // A block ends with a line end, and never inside a CR LF.
      if (joined.size() < bytes.size()) {
        EXPECT_TRUE(end[-1] == '\n' || end[-1] == '\r');
        if (end[-1] == '\r') {
          EXPECT_NE(bytes[joined.size()], '\n');
        }
      }
      long number = 0;
      const long lines = ForEachLine(begin, end, [&](char* line, char* lineEnd) {
        ++number;
        if (first && number == 1) line = SkipByteOrderMark(line, lineEnd);
        PointRecord p;
        std::string_view fault;
        switch (ParsePointLine(line, lineEnd, layout, p, fault)) {
          case LineKind::Point: got.emplace_back(p.id, linesBefore + number); break;
          case LineKind::Faulty: sink.Show(FaultyLineMessage(fault, linesBefore + number)); break;
          case LineKind::NoPoint: break;
        }
      });
      linesBefore += lines;
      first = false;
    }
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(joined, bytes);
    EXPECT_EQ(got, expected);
    ASSERT_EQ(sink.messages.size(), expectedSink.messages.size());
    ExpectMessage(sink.messages[0], expectedSink.messages[0]);
  }
}

// A file of another kind picked by mistake may hold no line end for
// gigabytes: past kMaxLineBytes without one, reading stops with a message
// instead of taking the whole file into memory. Lines up to it are read.
TEST_F(PlainTextReaderTest, ALineLongerThanTheLimitStopsTheReading) {
  const std::string path =
      WriteFile("P1 1 2\r\n" + std::string(kMaxLineBytes + 1, 'x') + "\r\nP2 3 4\r\n", "immagine.txt");
  PointLayout layout;
  layout.numericFields = 2;
  EXPECT_EQ(ReadPlainTextPoints(path, layout, 50000, sink_, points_), ReadStatus::ReadError);
  EXPECT_TRUE(points_.empty());
  ASSERT_EQ(sink_.messages.size(), 1u);
  ExpectMessage(sink_.messages[0], LineTooLongMessage(path));
  EXPECT_EQ(sink_.messages[0].lines[0], "IMPOSSIBILE LEGGERE IL FILE");

  LineBlockReader blocks(path);
  std::vector<char> block;
  std::string read;
  while (blocks.Next(block, 1 << 16)) read.append(block.data(), block.size() - kLineSlack);
  EXPECT_TRUE(blocks.failed());
  EXPECT_EQ(read, "P1 1 2\r\n");
  EXPECT_EQ(blocks.failure().lines, LineTooLongMessage(path).lines);

  // A line just within the limit is read (as a faulty line here).
  const std::string within =
      WriteFile("P1 1 2\n" + std::string(kMaxLineBytes - 1, 'x') + "\nP2 3 4\n", "lunga.txt");
  sink_.messages.clear();
  EXPECT_EQ(ReadPlainTextPoints(within, layout, 50000, sink_, points_), ReadStatus::Ok);
  EXPECT_EQ(points_.size(), 2u);
}

TEST_F(PlainTextReaderTest, LineBlocksOfAMissingFileOrAFolder) {
  for (const std::string& path : {(dir_ / "assente.txt").string(), dir_.string()}) {
    LineBlockReader reader(path);
    EXPECT_FALSE(reader.ok());
    ASSERT_FALSE(reader.failure().lines.empty());
    EXPECT_NE(reader.failure().Text().find(path), std::string::npos);
    std::vector<char> block;
    EXPECT_FALSE(reader.Next(block, 64));
  }
}

// The bytes of a text as UTF-16LE with its byte order mark, as an editor
// saves "Unicode" text: a NUL beside every ASCII character.
std::string Utf16Le(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) bytes += std::string{c, '\0'};
  return bytes;
}

// A file holding a NUL byte (UTF-16, a workbook, any binary file) is no data
// file: one message, no faulty-line message before it, no point, whether
// the NUL comes first or in the last line. Past the first block, the lines
// before it have been read already, but the reading still ends with the
// message and nothing is kept.
TEST_F(PlainTextReaderTest, AFileWithANulByteIsRefusedWithOneMessage) {
  const std::string text = "' punti\r\nP1 1 2\r\nP2 3\r\nP3 5 6\r\n";
  std::string farNul = "P1 1 2\r\nQ\r\n";  // Q: a faulty line of the first block
  while (farNul.size() < (std::size_t{1} << 19)) farNul += "' commento\r\n";
  farNul += "P2 3 4\0\r\n"s;
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t faultyLines;  // messages before the refusal
  } cases[] = {
      {"Utf16", Utf16Le(text), 0},
      {"NulInTheLastLine", text + "P4 7 8\0\r\n"s, 0},
      {"NulAfterTheFirstBlock", farNul, 1},
  };
  PointLayout layout;
  layout.numericFields = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(c.bytes, std::string(c.name) + ".txt");
    sink_.messages.clear();
    EXPECT_EQ(ReadPlainTextPoints(path, layout, 50000, sink_, points_), ReadStatus::ReadError);
    EXPECT_TRUE(points_.empty());
    ASSERT_EQ(sink_.messages.size(), c.faultyLines + 1);
    ExpectMessage(sink_.messages.back(), NulCharacterMessage(path));
    EXPECT_EQ(sink_.messages.back().lines,
              (std::vector<std::string>{"IMPOSSIBILE LEGGERE IL FILE", path,
                                        "IL FILE CONTIENE CARATTERI NULLI: NON E' UN FILE DI TESTO"}));

    // Blocks of lines: none is handed out once the NUL has been read.
    LineBlockReader blocks(path);
    std::vector<char> block;
    std::size_t handed = 0;
    while (blocks.Next(block, 1 << 16)) handed += block.size() - kLineSlack;
    EXPECT_TRUE(blocks.failed());
    EXPECT_EQ(blocks.failure().lines, NulCharacterMessage(path).lines);
    EXPECT_LT(handed, c.bytes.find('\0'));
  }
}

// /dev/zero has neither an end nor a line end: the reading stops at once.
TEST_F(PlainTextReaderTest, AnEndlessDeviceIsRefusedAtOnce) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  PointLayout layout;
  layout.numericFields = 2;
  EXPECT_EQ(ReadPlainTextPoints("/dev/zero", layout, 50000, sink_, points_), ReadStatus::ReadError);
  ASSERT_EQ(sink_.messages.size(), 1u);
  ExpectMessage(sink_.messages[0], NulCharacterMessage("/dev/zero"));
}

// The first lines of a short file (a parameter file): any line end, a last
// line without one, no more lines than asked for; the refusals of a data file
// with the parameter file's own words for a line too long.
TEST_F(PlainTextReaderTest, FirstLinesOfAShortFile) {
  const std::vector<std::string> expected = {"Parametri:    2", "", "  TN=  1,5", "TE= 2"};
  for (const char* end : {"\r\n", "\n", "\r"}) {
    std::string bytes;
    for (const std::string& line : expected) bytes += line + end;
    for (const bool lastEnded : {true, false}) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(end[0]) << " " << lastEnded);
      const std::string text = lastEnded ? bytes + "resto" + end : bytes + "resto";
      RecordingSink sink;
      std::vector<std::string> lines{"old"};
      ASSERT_TRUE(ReadFirstLines(WriteFile(text), 4, TextFileRole::Parameters, sink, lines));
      EXPECT_EQ(lines, expected);
      ASSERT_TRUE(ReadFirstLines(WriteFile(text), 10, TextFileRole::Parameters, sink, lines));
      ASSERT_EQ(lines.size(), 5u);
      EXPECT_EQ(lines.back(), "resto");
      EXPECT_TRUE(sink.messages.empty());
    }
  }

  struct Refusal {
    std::string path;
    Message message;
  };
  const std::string longLine = WriteFile(std::string(kMaxLineBytes + (1 << 20), 'x'), "lunga.txt");
  const std::string utf16 = WriteFile(Utf16Le("Parametri:    1\r\nTipo:    0\r\nR=    0,001\r\n"), "utf16.txt");
  std::vector<Refusal> refusals = {
      {longLine, LineTooLongMessage(longLine, TextFileRole::Parameters)},
      {utf16, NulCharacterMessage(utf16)},
      {dir_.string(), LineBlockReader(dir_.string()).failure()},
  };
  if (fs::exists("/dev/zero")) refusals.push_back({"/dev/zero", NulCharacterMessage("/dev/zero")});
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.path);
    RecordingSink sink;
    std::vector<std::string> lines{"old"};
    EXPECT_FALSE(ReadFirstLines(r.path, 7, TextFileRole::Parameters, sink, lines));
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(sink.messages.size(), 1u);
    ExpectMessage(sink.messages[0], r.message);
  }
  EXPECT_EQ(LineTooLongMessage(longLine, TextFileRole::Parameters).lines.back(),
            "UNA RIGA SUPERA I 16 MB: NON E' UN FILE DI PARAMETRI");
}

TEST(SplitToken, TokenBeforeTheFirstBlankAndTrimmedRest) {
  struct Case {
    const char* text;
    const char* token;
    const char* rest;
  } cases[] = {
      {"P1   12.5 7", "P1", "12.5 7"},
      {"P1", "P1", ""},
      {"P1 ", "P1", ""},
      {" P1", "", "P1"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const SplitResult r = SplitToken(c.text);
    EXPECT_EQ(r.token, c.token) << c.text;
    EXPECT_EQ(r.rest, c.rest) << c.text;
  }
}

TEST(ParseNumber, LeadingNumberOrZero) {
  struct Case {
    const char* token;
    double value;
  } cases[] = {
      {"12abc", 12},      {"abc", 0},         {"1.5D3", 1500},     {"1.5d-3", 0.0015},
      {"-2.5E2", -250},   {"+7", 7},          {".5", 0.5},         {"5.", 5},
      {"1E", 1},          {"1E+", 1},         {"-", 0},            {".", 0},
      {"4517.3456", 4517.3456}, {"1.5D3x", 1500}, {"--1", 0},       {"12.3.4", 12.3},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.token), c.value) << c.token;
}

TEST(ParseNumber, AgreesWithCorrectlyRoundedConversion) {
  // Decimal texts of many magnitudes and lengths, short (exact fast path) and
  // long (17 digits): the value must be the correctly rounded double.
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 11;
  };
  char buf[64];
  for (int k = 0; k < 20000; ++k) {
    const double mantissa = static_cast<double>(next()) / static_cast<double>(1ULL << 53);
    const double x = std::ldexp(mantissa, static_cast<int>(next() % 120) - 60);
    const int precision = static_cast<int>(next() % 18);
    const bool scientific = next() % 2 == 0;
    const auto end = scientific
                         ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, precision).ptr
                         : std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, precision).ptr;
    const std::string text(buf, end);
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(ParseNumber(text), expected) << text;
    ASSERT_EQ(ParseNumber("-" + text), -expected) << text;
    std::string withD = text;
    for (char& c : withD) c = c == 'e' ? 'D' : c;
    ASSERT_EQ(ParseNumber(withD), expected) << withD;
  }
}

TEST_F(PlainTextReaderTest, LongNumbersWithDecimalCommaReadExactly) {
  ASSERT_EQ(Read("P 4512345,678901234 0,000123456789012345 1,5D-3\n", {3, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(points_[0].values[0], 4512345.678901234);
  EXPECT_EQ(points_[0].values[1], 0.000123456789012345);
  EXPECT_EQ(points_[0].values[2], 0.0015);
}

// The reader takes the digits of a field several at a time: whatever the
// length of each run of digits and whatever follows the number (blank, line
// end, tab, letter, the end of the file), the value is ParseNumber's.
TEST_F(PlainTextReaderTest, NumbersOfEveryDigitCountReadAsParseNumber) {
  const std::string digits = "98765432109876543210";
  const char* const prefixes[] = {"", "-", "+00", "0"};
  const char* const endings[] = {"\r\n", "\n", "\r", "\t\n", "x\r\n", "E\n", "/5\n"};
  std::string file;
  std::vector<std::string> texts;
  int k = 0;
  for (int whole = 0; whole <= 20; ++whole) {
    for (int fraction = 0; fraction <= 20; ++fraction, ++k) {
      std::string text = prefixes[k % std::size(prefixes)] + digits.substr(0, static_cast<std::size_t>(whole));
      if (fraction > 0 || k % 3 == 0) text += "," + digits.substr(20 - static_cast<std::size_t>(fraction));
      texts.push_back(text);
      file += "P " + text + " 1 " + text + endings[k % std::size(endings)];
    }
  }
  file.resize(file.find_last_not_of("\r\n\t/5xE") + 1);  // the last number ends the file
  ASSERT_EQ(Read(file, {3, false}), ReadStatus::Ok);
  ASSERT_EQ(points_.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string pointed = texts[i];
    for (char& c : pointed) c = c == ',' ? '.' : c;
    const double expected = ParseNumber(pointed);
    EXPECT_EQ(points_[i].values[0], expected) << texts[i];
    EXPECT_EQ(points_[i].values[2], expected) << texts[i];
  }
}

TEST(FileBaseName, NameWithoutFolderAndLastExtension) {
  EXPECT_EQ(FileBaseName("C:\\dati\\rilievo.2009.txt"), "rilievo.2009");
  EXPECT_EQ(FileBaseName("/home/rossi/rilievo.2009.txt"), "rilievo.2009");
  EXPECT_EQ(FileBaseName("/home/ros.si/rilievo"), "rilievo");
  EXPECT_EQ(FileBaseName("punti.txt"), "punti");
}

}  // namespace
}  // namespace prisk
