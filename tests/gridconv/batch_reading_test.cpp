// Batch conversion of data files that are no text: a file holding NUL bytes
// (UTF-16, a binary file) ends the run with one message and no results file,
// on the window's path (read whole, with a capacity) and on the command
// line's (streamed through the converting threads), whether the NUL is read
// with the first block or after blocks already converted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "datafiles/plain_text_reader.hpp"
#include "gridconv/batch.hpp"
#include "../common/file_bytes.hpp"

namespace prisk {
namespace {

using testing::ReadAll;

namespace fs = std::filesystem;
const std::string kData = PRISK_TEST_DATA_DIR;

class BatchReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingSink sink;
    ASSERT_TRUE(LoadGridPortionFile(kData + "/123456.GK2", grid_, sink));
    dir_ = fs::temp_directory_path() / ("prisk_batch_reading_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "dati");
    fs::create_directories(dir_ / "risultati");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Data(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / "dati" / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  BatchRequest Request(const std::string& data) const {
    BatchRequest r;
    r.selection = ConversionSelection{2, kKindGeographic, 1, 0, kKindGeographic, 0, true};
    r.grid = &grid_;
    r.dataPath = data;
    r.resultsPath = (dir_ / "risultati" / "r.txt").string();
    r.kind = FileKind::Ascii;
    return r;
  }

  // Nothing in the results folder: neither the results nor a temporary file.
  bool NothingWritten() const { return fs::is_empty(dir_ / "risultati"); }

  GridPortion grid_;
  fs::path dir_;
};

struct Path {
  const char* name;
  std::size_t capacity;  // 0: streamed
  unsigned threads;
};
const Path kPaths[] = {{"window", kConversionCapacity, 1}, {"streamed", 0, 1}, {"streamedThreads", 0, 4}};

// The sample data file (which has faulty lines: as text it gives messages)
// saved as UTF-16LE, and with a NUL byte in its last line.
TEST_F(BatchReadingTest, ANulByteInTheFirstBlockEndsTheRunBeforeAnyPoint) {
  const std::string sample = ReadAll(kData + "/punti_etrf89_geo.txt");
  ASSERT_FALSE(sample.empty());
  std::string utf16 = "\xFF\xFE";
  for (char c : sample) utf16 += std::string{c, '\0'};
  const std::string files[] = {Data("utf16.txt", utf16),
                               Data("nullo.txt", sample + "P9 44.1 11.1 5" + std::string(1, '\0') + "\r\n")};
  for (const std::string& data : files) {
    for (const Path& path : kPaths) {
      SCOPED_TRACE(data + " " + path.name);
      BatchRequest request = Request(data);
      request.capacity = path.capacity;
      request.threads = path.threads;
      RecordingSink sink;
      long progressed = 0;
      EXPECT_FALSE(RunBatch(request, sink, [&](long, long) { ++progressed; }).completed);
      ASSERT_EQ(sink.messages.size(), 1u) << sink.messages.front().Text();
      EXPECT_EQ(sink.messages[0].lines, NulCharacterMessage(data).lines);
      EXPECT_EQ(progressed, 0);
      EXPECT_TRUE(NothingWritten());
    }
  }
}

// A NUL far down a long file: the streamed run has converted blocks by then,
// into its temporary file, which it drops; the run ends with the message.
TEST_F(BatchReadingTest, ANulByteFarDownEndsTheRunWithNothingWritten) {
  std::string text;
  for (int i = 1; text.size() < (std::size_t{1} << 20); ++i)
    text += "P" + std::to_string(i) + " 44.0" + std::to_string(6000 + i % 3000) + " 11.06 100\r\n";
  text += "Z 44.06 11.06 1" + std::string(1, '\0') + "0\r\n";
  const std::string data = Data("lungo.txt", text);
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    BatchRequest request = Request(data);
    request.capacity = path.capacity == 0 ? 0 : std::size_t{1} << 20;
    request.threads = path.threads;
    RecordingSink sink;
    EXPECT_FALSE(RunBatch(request, sink).completed);
    ASSERT_EQ(sink.messages.size(), 1u) << sink.messages.front().Text();
    EXPECT_EQ(sink.messages[0].lines, NulCharacterMessage(data).lines);
    EXPECT_TRUE(NothingWritten());
  }
}

}  // namespace
}  // namespace prisk
