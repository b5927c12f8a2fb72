// Fuzz target: the bytes as a plain-text point file, read in one of the
// layouts of the tools (two coordinates; with heights; the spatial and plane
// double points with their code) three ways: the streaming PlainTextPointReader,
// ReadPlainTextPoints with a small capacity, and LineBlockReader in blocks
// of a few bytes (so that lines and CR LF pairs fall across blocks) with
// ParsePointLine on each line. The values read are formatted as the results
// files show them, with a decimal point and with a decimal comma.
//
// Promises checked: the block reading gives the same points and the same
// faulty-line messages as the streaming reader, whatever the block size;
// ReadPlainTextPoints keeps all the points or, past its capacity, none.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace prisk;

struct Layout {
  int numericFields;
  bool codeField;
  std::string_view heightMessage;  // the message of a missing third field
};

const Layout kLayouts[] = {
    {2, false, {}},                                   // conversion, plane application
    {3, false, "ERRORE NELLA LETTURA NELLA QUOTA"},   // with heights
    {6, true, {}},                                    // spatial double points
    {4, true, {}},                                    // plane double points
};

bool SameMessage(const Message& a, const Message& b) {
  return a.icon == b.icon && a.title == b.title && a.lines == b.lines;
}

bool SamePoint(const PointRecord& a, const PointRecord& b, int fields) {
  if (a.id != b.id || a.code != b.code || a.lineNumber != b.lineNumber) return false;
  for (int f = 0; f < fields; ++f) {
    const double x = a.values[static_cast<std::size_t>(f)];
    const double y = b.values[static_cast<std::size_t>(f)];
    if (!(x == y || (x != x && y != y))) return false;
  }
  return true;
}

void Format(const PointRecord& point, int fields) {
  for (int f = 0; f < fields; ++f) {
    for (char separator : {'.', ','}) {
      const double v = point.values[static_cast<std::size_t>(f)];
      (void)FormatMask(v, "# ### ##0.000", separator);
      (void)FormatMask(v, "00.00000000", separator);
      (void)GeneralNumberText(v, separator);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFile file("punti.txt");
  const std::string& path = file.Write(data, size);
  // One layout per input and blocks of 1 to 61 bytes, both varying with its
  // length (each reading takes a block of 256 KiB: four layouts an input
  // would quarter the executions).
  const Layout& shape = kLayouts[size % std::size(kLayouts)];
  const std::size_t blockSize = 1 + size / std::size(kLayouts) % 61;
  PointLayout layout;
  layout.numericFields = shape.numericFields;
  layout.codeField = shape.codeField;
  layout.missingFieldMessages[2] = shape.heightMessage;

  // A file holding a NUL byte is no text: every reader refuses it, whatever
  // the size of its blocks, and hands out no point of the block holding it.
  const bool binary = std::find(data, data + size, std::uint8_t{0}) != data + size;

  RecordingSink streamSink;
  std::vector<PointRecord> streamed;
  bool streamFailed = false;
  {
    PlainTextPointReader reader(path, layout, streamSink);
    PRISK_FUZZ_CHECK(reader.ok());
    PointRecord point;
    while (reader.Next(point)) streamed.push_back(point);
    streamFailed = reader.failed();
    PRISK_FUZZ_CHECK(streamFailed == binary);
    PRISK_FUZZ_CHECK(reader.pointsRead() == static_cast<long>(streamed.size()));
  }

  RecordingSink blockSink;
  std::vector<PointRecord> blocked;
  {
    LineBlockReader blocks(path);
    PRISK_FUZZ_CHECK(blocks.ok());
    std::vector<char> block;
    long lineNumber = 0;
    while (blocks.Next(block, blockSize)) {
      PRISK_FUZZ_CHECK(block.size() >= kLineSlack);
      ForEachLine(block.data(), block.data() + block.size() - kLineSlack, [&](char* begin, char* end) {
        ++lineNumber;
        if (lineNumber == 1) begin = SkipByteOrderMark(begin, end);
        PointRecord point;
        std::string_view fault;
        switch (ParsePointLine(begin, end, layout, point, fault)) {
          case LineKind::Point:
            point.lineNumber = lineNumber;
            blocked.push_back(point);
            break;
          case LineKind::Faulty:
            blockSink.Show(FaultyLineMessage(fault, lineNumber));
            break;
          case LineKind::NoPoint:
            break;
        }
      });
    }
    PRISK_FUZZ_CHECK(blocks.failed() == binary);
    if (binary) PRISK_FUZZ_CHECK(SameMessage(blocks.failure(), streamSink.messages.back()));
  }

  constexpr std::size_t kCapacity = 3;
  RecordingSink wholeSink;
  std::vector<PointRecord> whole;
  const ReadStatus status = ReadPlainTextPoints(path, layout, kCapacity, wholeSink, whole);
  if (binary) {
    // Where the reading stops depends on the blocks: only the refusal itself
    // is common to all of them.
    PRISK_FUZZ_CHECK(status == ReadStatus::ReadError && whole.empty());
    PRISK_FUZZ_CHECK(SameMessage(wholeSink.messages.back(), streamSink.messages.back()));
    return 0;
  }

  PRISK_FUZZ_CHECK(streamed.size() == blocked.size());
  for (std::size_t i = 0; i < streamed.size(); ++i)
    PRISK_FUZZ_CHECK(SamePoint(streamed[i], blocked[i], shape.numericFields));
  PRISK_FUZZ_CHECK(streamSink.messages.size() == blockSink.messages.size());
  for (std::size_t i = 0; i < streamSink.messages.size(); ++i)
    PRISK_FUZZ_CHECK(SameMessage(streamSink.messages[i], blockSink.messages[i]));
  for (const PointRecord& point : streamed) Format(point, shape.numericFields);

  if (streamed.size() > kCapacity) {
    PRISK_FUZZ_CHECK(status == ReadStatus::OverCapacity && whole.empty());
  } else {
    PRISK_FUZZ_CHECK(status == ReadStatus::Ok && whole.size() == streamed.size());
  }
  return 0;
}
