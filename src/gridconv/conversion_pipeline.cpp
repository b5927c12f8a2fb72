#include "gridconv/conversion_pipeline.hpp"

#include <algorithm>
#include <system_error>

namespace prisk {
namespace {

// At most this many converting threads, whatever the processor count.
constexpr unsigned kMostThreads = 8;

// A block of lines at least this long is enough work to start the threads for.
constexpr std::size_t kBlockWorthThreads = std::size_t{16} << 10;

// Bytes of a usual results line (up to a height and a zone, with its line end).
constexpr std::size_t kUsualLineBytes = 96;

unsigned ThreadCount(unsigned requested) {
  if (requested != 0) return std::min(requested, kMostThreads);
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp(processors, 1U, kMostThreads);
}

}  // namespace

ConversionPipeline::ConversionPipeline(const ConversionSelection& selection, const GridMosaic& grids,
                                       ResultsWriter& writer, unsigned threads, Progress progress, long total)
    : selection_(selection),
      grids_(grids),
      writer_(writer),
      text_(writer.BuildsText()),
      threadCount_(ThreadCount(threads)),
      progress_(std::move(progress)),
      total_(total),
      // One chunk per thread being converted, one being filled and one
      // being written.
      ring_(threadCount_ > 1 ? threadCount_ + 2 : 1),
      byPortion_(grids.size() > 1 ? grids.size() : 0, 0) {}

ConversionPipeline::~ConversionPipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (std::thread& t : workers_) t.join();
}

ConversionPipeline::Chunk& ConversionPipeline::FreeChunk() {
  const long ring = static_cast<long>(ring_.size());
  if (workers_.empty()) {
    if (submitted_ - writtenChunks_ == ring) {
      Write(Oldest());
      Retire(Oldest());
    }
  } else {
    std::unique_lock lock(mutex_);
    while (submitted_ - writtenChunks_ == ring) Help(lock);
  }
  return ring_[static_cast<std::size_t>(submitted_ % ring)];
}

void ConversionPipeline::ParseLines(const PointLayout& layout, MessageSink& sink) {
  layout_ = layout;
  sink_ = &sink;
}

std::vector<char>& ConversionPipeline::NextBlock() { return FreeChunk().bytes; }

void ConversionPipeline::SubmitBlock() {
  Chunk& chunk = FreeChunk();  // the one NextBlock gave: nothing was submitted since
  chunk.block = true;
  chunk.firstBlock = blocks_++ == 0;
  // Until it is parsed the block's points are not known: its length tells.
  Enqueue(chunk, chunk.bytes.size() >= kLineSlack + kBlockWorthThreads);
}

void ConversionPipeline::Submit(const PointRecord* points, std::size_t count) {
  while (count > 0) {
    Chunk& chunk = FreeChunk();
    chunk.block = false;
    chunk.points = points;
    chunk.count = std::min(count, kChunkPoints);
    points += chunk.count;
    count -= chunk.count;
    Enqueue(chunk, chunk.count == kChunkPoints);
  }
}

void ConversionPipeline::Enqueue(Chunk& chunk, bool enoughWork) {
  if (workers_.empty() && threadCount_ > 1 && enoughWork) StartWorkers();
  if (workers_.empty()) {
    Convert(chunk);
    chunk.done = true;
    ++submitted_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    chunk.done = false;
    if (queueHead_ == queue_.size()) {
      queue_.clear();
      queueHead_ = 0;
    }
    queue_.push_back(&chunk);
    ++submitted_;
  }
  workReady_.notify_one();
}

void ConversionPipeline::StartWorkers() {
  try {
    // The calling thread converts too, while it waits for a free chunk.
    workers_.reserve(threadCount_ - 1);
    for (unsigned i = 1; i < threadCount_; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No more threads to be had: those started share the work, or the
    // calling thread converts alone.
  }
  if (workers_.empty()) threadCount_ = 1;
}

void ConversionPipeline::Parse(Chunk& chunk) const {
  chunk.faults.clear();
  std::size_t n = 0;
  char* const begin = chunk.bytes.data();
  char* const end = begin + (chunk.bytes.size() - kLineSlack);
  long number = 0;
  chunk.lines = ForEachLine(begin, end, [&](char* line, char* lineEnd) {
    ++number;
    if (chunk.firstBlock && number == 1) line = SkipByteOrderMark(line, lineEnd);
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
    for (std::size_t i = 0; i < chunk.count; ++i) progress_(written_ + 1 + static_cast<long>(i), total_);
  }
  written_ += static_cast<long>(chunk.count);
}

void ConversionPipeline::Retire(Chunk& chunk) {
  chunk.done = false;
  ++writtenChunks_;
}

void ConversionPipeline::WriteDone(std::unique_lock<std::mutex>& lock) {
  while (!writing_ && !stopping_ && Oldest().done) {
    writing_ = true;
    Chunk& chunk = Oldest();
    lock.unlock();
    // The writer and the point counters belong to the writing thread alone
    // until writing_ is cleared.
    Write(chunk);
    lock.lock();
    Retire(chunk);
    writing_ = false;
    changed_.notify_all();
  }
}

void ConversionPipeline::Help(std::unique_lock<std::mutex>& lock) {
  if (queueHead_ < queue_.size()) {
    Chunk& chunk = *queue_[queueHead_++];
    lock.unlock();
    Convert(chunk);
    lock.lock();
    chunk.done = true;
    WriteDone(lock);
    return;
  }
  if (!writing_ && Oldest().done) {
    WriteDone(lock);
    return;
  }
  changed_.wait(lock);
}

void ConversionPipeline::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || queueHead_ < queue_.size(); });
    if (stopping_) return;
    Chunk& chunk = *queue_[queueHead_++];
    lock.unlock();
    Convert(chunk);
    lock.lock();
    chunk.done = true;
    if (!progress_) WriteDone(lock);
    changed_.notify_all();
  }
}

void ConversionPipeline::Finish() {
  if (workers_.empty()) {
    while (writtenChunks_ < submitted_) {
      Write(Oldest());
      Retire(Oldest());
    }
    return;
  }
  std::unique_lock lock(mutex_);
  while (writtenChunks_ < submitted_) Help(lock);
}

}  // namespace prisk
