/*
 * Converts a batch of points on the threads of OrderedWorkers and writes their results in
 * submission order. The caller feeds either arrays of parsed points (Submit) or raw blocks of
 * lines (ParseLines once, then NextBlock and SubmitBlock for each block). Convert runs on any
 * thread, parsing a block first when needed and keeping counts inside the chunk. Write runs on one
 * thread at a time, in order, and folds those counts into the totals. Finish drains the ring, and
 * the totals are final only after it.
 */
#include "gridconv/conversion_pipeline.hpp"

#include <algorithm>

namespace prisk {
namespace {

// A block of lines at least this long is enough work to start the threads for.
constexpr std::size_t kBlockWorthThreads = std::size_t{16} << 10;

// Bytes of a usual results line (up to a height and a zone, with its line end).
constexpr std::size_t kUsualLineBytes = 96;

}  // namespace

// byPortion_ is sized only for a mosaic of two or more portions; Convert takes its emptiness as
// the sign to skip counting per portion. work_ learns whether there is a progress callback, which
// decides which thread writes.
ConversionPipeline::ConversionPipeline(const ConversionSelection& selection, const GridMosaic& grids,
                                       ResultsWriter& writer, unsigned threads, Progress progress, long total)
    : selection_(selection),
      grids_(grids),
      writer_(writer),
      text_(writer.BuildsText()),
      progress_(std::move(progress)),
      total_(total),
      byPortion_(grids.size() > 1 ? grids.size() : 0, 0),
      work_(threads, static_cast<bool>(progress_), [this](Chunk& c) { Convert(c); },
            [this](Chunk& c) { Write(c); }) {}

// Must come before the first SubmitBlock: Parse reads layout_ on the worker threads and Write
// shows faults through sink_.
void ConversionPipeline::ParseLines(const PointLayout& layout, MessageSink& sink) {
  layout_ = layout;
  sink_ = &sink;
}

std::vector<char>& ConversionPipeline::NextBlock() { return work_.Next().bytes; }

void ConversionPipeline::SubmitBlock() {
  Chunk& chunk = work_.Next();  // the one NextBlock gave: nothing was submitted since
  chunk.block = true;
  // The post-increment makes only the first submitted block the file's first, so a byte order mark
  // is looked for on one line of the whole file.
  chunk.firstBlock = blocks_++ == 0;
  // Until it is parsed the block's points are not known: its length tells.
  work_.Submit(chunk.bytes.size() >= kLineSlack + kBlockWorthThreads);
}

// Points are referenced, not copied. For example, 5000 points go out as chunks of 2048, 2048 and
// 904, and only the two full ones count as worth starting threads for.
void ConversionPipeline::Submit(const PointRecord* points, std::size_t count) {
  while (count > 0) {
    Chunk& chunk = work_.Next();
    chunk.block = false;
    chunk.points = points;
    chunk.count = std::min(count, kChunkPoints);
    points += chunk.count;
    count -= chunk.count;
    work_.Submit(chunk.count == kChunkPoints);
  }
}

void ConversionPipeline::Parse(Chunk& chunk) const {
  chunk.faults.clear();
  std::size_t n = 0;
  char* const begin = chunk.bytes.data();
  // The last kLineSlack bytes of the buffer are spare room, not lines, so parsing stops before
  // them.
  char* const end = begin + (chunk.bytes.size() - kLineSlack);
  long number = 0;
  chunk.lines = ForEachLine(begin, end, [&](char* line, char* lineEnd) {
    ++number;
    if (chunk.firstBlock && number == 1) line = SkipByteOrderMark(line, lineEnd);
    // records is kept across reuses of the chunk and indexed by n, growing by doubling from at
    // least 256 (256 becomes 512), so later blocks rarely allocate.
    if (n == chunk.records.size()) chunk.records.resize(std::max<std::size_t>(2 * n, 256));
    std::string_view fault;
    switch (ParsePointLine(line, lineEnd, layout_, chunk.records[n], fault)) {
      case LineKind::Point:
        ++n;
        break;
      case LineKind::Faulty:
        chunk.faults.push_back({number, fault});
        break;
      case LineKind::NoPoint:
        break;
    }
  });
  // points now refers into records, so it stays valid only until this chunk is reused.
  chunk.points = chunk.records.data();
  chunk.count = n;
}

void ConversionPipeline::Convert(Chunk& chunk) const {
  if (chunk.block) Parse(chunk);
  chunk.outOfGrid = 0;
  chunk.byPortion.assign(byPortion_.size(), 0);
  const bool byPortion = !byPortion_.empty();
  chunk.text.clear();
  chunk.results.clear();
  // Room for the usual line of each point at once: no copying as it grows.
  if (text_) chunk.text.Reserve(chunk.count * kUsualLineBytes);
  for (std::size_t i = 0; i < chunk.count; ++i) {
    const PointRecord& p = chunk.points[i];
    PointResult r = ConvertPoint(selection_, grids_, p.values[0], p.values[1], p.values[2]);
    if (r.outOfGrid) {
      ++chunk.outOfGrid;
    } else if (byPortion && r.portion >= 0) {
      ++chunk.byPortion[static_cast<std::size_t>(r.portion)];
    }
    if (text_) {
      writer_.AppendPointText(p, r, chunk.text);
    } else {
      chunk.results.push_back(std::move(r));
    }
  }
}

void ConversionPipeline::Write(Chunk& chunk) {
  if (chunk.block) {
    for (const Fault& f : chunk.faults) sink_->Show(FaultyLineMessage(f.first, lines_ + f.line));
    lines_ += chunk.lines;
  }
  if (text_) {
    writer_.WriteText(chunk.text);
  } else {
    for (std::size_t i = 0; i < chunk.count; ++i) writer_.WritePoint(chunk.points[i], chunk.results[i]);
  }
  outOfGrid_ += chunk.outOfGrid;
  for (std::size_t i = 0; i < chunk.byPortion.size(); ++i) byPortion_[i] += chunk.byPortion[i];
  if (progress_) {
    // One call per point, numbered from the points already written, so the callback sees 1, 2, 3
    // and so on without gaps.
    for (std::size_t i = 0; i < chunk.count; ++i) progress_(written_ + 1 + static_cast<long>(i), total_);
  }
  written_ += static_cast<long>(chunk.count);
}

void ConversionPipeline::Finish() { work_.Drain(); }

}  // namespace prisk
