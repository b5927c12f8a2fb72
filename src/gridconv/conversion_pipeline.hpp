#pragma once
// Converting a batch of points on several threads: points are handed over in
// chunks, converted (and, for plain text, their results lines built) by
// worker threads, and written in the points' order, so the results file is
// the same byte for byte as one written point after point. The threads and
// the bounded ring of chunks that keeps memory flat are OrderedWorkers'
// (shell/ordered_workers.hpp), which the GIS runs share.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "datafiles/plain_text_reader.hpp"
#include "gridconv/grid_mosaic.hpp"
#include "gridconv/line_buffer.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/results_writer.hpp"
#include "gridconv/selection.hpp"
#include "shell/ordered_workers.hpp"

namespace prisk {

class ConversionPipeline {
 public:
  // Points per chunk: enough work to make the hand-over negligible, few
  // enough that a small file still spreads over the threads.
  static constexpr std::size_t kChunkPoints = 2048;

  // Called on the calling thread for each point written: its number (1..)
  // and total (as given to the constructor; 0 when not known).
  using Progress = std::function<void(long done, long total)>;

  // threads: 0 for one per processor, 1 to convert on the calling thread
  // only. Threads start with the first chunk worth them (a full chunk of
  // points, a block of lines of 16 KiB or more), so a small batch never
  // starts any. Without progress, whichever thread finishes the oldest chunk
  // writes it (the writer is used by one thread at a time, in order); with
  // progress, the calling thread writes, as the callback may touch windows.
  ConversionPipeline(const ConversionSelection& selection, const GridMosaic& grids, ResultsWriter& writer,
                     unsigned threads, Progress progress = {}, long total = 0);
  ConversionPipeline(const ConversionPipeline&) = delete;
  ConversionPipeline& operator=(const ConversionPipeline&) = delete;

  // Converts points held by the caller; they must stay until Finish().
  void Submit(const PointRecord* points, std::size_t count);

  // Blocks of whole lines of a plain-text data file, in file order, parsed
  // by the converting threads too (so the calling thread only reads): first
  // ParseLines with the file's layout, then for each block NextBlock() is
  // filled (LineBlockReader::Next) and SubmitBlock() hands it over. Faulty
  // lines are shown on sink in file order, with their line numbers, by the
  // thread that writes their block (one thread at a time).
  void ParseLines(const PointLayout& layout, MessageSink& sink);
  std::vector<char>& NextBlock();
  void SubmitBlock();
  // Writes every chunk submitted and not yet written.
  void Finish();

  long pointsWritten() const { return written_; }
  long outOfGrid() const { return outOfGrid_; }
  // Points computed by each portion of the mosaic, in its order (counted
  // only when the mosaic has more than one portion; else empty).
  const std::vector<long>& pointsByPortion() const { return byPortion_; }

 private:
  struct Fault {
    long line;               // in the block, from 1
    std::string_view first;  // first line of the message
  };
  struct Chunk {
    std::vector<PointRecord> records;  // the points parsed from a block
    std::vector<char> bytes;           // a block of lines, when block is set
    bool block = false;
    bool firstBlock = false;  // the file's first: its first line may open with a byte order mark
    long lines = 0;           // lines of the block
    std::vector<Fault> faults;
    const PointRecord* points = nullptr;
    std::size_t count = 0;
    std::vector<PointResult> results;  // writers that take points one by one
    LineBuffer text;                   // writers that take text blocks
    long outOfGrid = 0;
    std::vector<long> byPortion;  // points computed by each portion (mosaics only)
  };

  void Convert(Chunk& chunk) const;
  void Parse(Chunk& chunk) const;
  // Hands a converted chunk to the writer and counts its points (one
  // thread at a time, in order).
  void Write(Chunk& chunk);

  const ConversionSelection selection_;
  const GridMosaic& grids_;
  ResultsWriter& writer_;
  const bool text_;
  Progress progress_;
  const long total_;
  PointLayout layout_;  // of the lines of blocks
  MessageSink* sink_ = nullptr;
  long blocks_ = 0;  // blocks handed over

  // Belong to the writing thread.
  long written_ = 0;  // points written
  long outOfGrid_ = 0;
  std::vector<long> byPortion_;
  long lines_ = 0;  // lines of the blocks written

  // Last: its destructor stops the threads before the members above go.
  OrderedWorkers<Chunk> work_;
};

}  // namespace prisk
