// Reading a large plain-text data file: PlainTextPointReader against the
// floor of merely reading its lines with std::getline.
//
//   build-*/bench/bench_plain_text_reader --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>

#include "datafiles/plain_text_reader.hpp"

namespace {

namespace fs = std::filesystem;

// The count both benchmarks check against: an iteration is marked as an error unless exactly this
// many lines or points come back, and the items-processed rate multiplies the iteration count by
// it.
constexpr long kLines = 1000000;

// A file of kLines points, identifier and three numbers (North, East,
// height), written once into a temporary folder removed at exit.
class DataFile {
 public:
  // Each line is "P<i>", then north, east and height in fixed notation with three decimals, ended
  // by CRLF, so the reader meets Windows line ends. For example, i = 2 gives "P2 4500001.462
  // 1500024.691 100.250". If mkdtemp cannot make the unique folder from the XXXXXX pattern, the
  // process aborts, because no benchmark can run without the file.
  DataFile() {
    std::string pattern = (fs::temp_directory_path() / "prisk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    path_ = (dir_ / "punti.txt").string();
    std::ofstream out(path_, std::ios::binary);
    std::string line;
    char buf[32];
    for (long i = 0; i < kLines; ++i) {
      line = "P";
      // to_chars writes the digits into buf with no terminator, so append takes the range from buf
      // up to the end pointer it returns.
      line.append(buf, std::to_chars(buf, buf + sizeof buf, i).ptr);
      const double north = 4500000.0 + static_cast<double>(i) * 0.731;
      const double east = 1500000.0 + static_cast<double>(i % 9973) * 12.3457;
      const double height = 100.0 + static_cast<double>(i % 1000) * 0.125;
      for (double v : {north, east, height}) {
        line += ' ';
        line.append(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr);
      }
      line += "\r\n";
      out << line;
    }
  }
  // Deletes the folder and the file inside it together when the static object is destroyed at
  // exit.
  ~DataFile() { fs::remove_all(dir_); }
  const std::string& path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
};

// Function-local static: the million lines are written on the first call only. Both benchmarks
// call this before their timed loop, so the write is never timed.
const DataFile& File() {
  static DataFile file;
  return file;
}

void BM_Getline(benchmark::State& state) {
  const std::string& path = File().path();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    long lines = 0;
    while (std::getline(in, line)) ++lines;
    // std::getline strips only the '\n', so the '\r' stays in each line; only the count is checked
    // here.
    if (lines != kLines) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Getline)->Unit(benchmark::kMillisecond);

void BM_PlainTextPointReader(benchmark::State& state) {
  const std::string& path = File().path();
  prisk::RecordingSink sink;
  for (auto _ : state) {
    // The reader is built inside the loop, so each iteration opens the file and parses it from the
    // first line, as the getline floor does.
    prisk::PlainTextPointReader reader(path, prisk::PointLayout{3, false}, sink);
    prisk::PointRecord point;
    double sum = 0;
    while (reader.Next(point)) sum += point.values[2];
    // A wrong count, or any message left in the sink, marks the run as failed. The sink lives
    // across iterations, so one message fails every later iteration too.
    if (reader.pointsRead() != kLines || !sink.messages.empty())
      state.SkipWithError("wrong point count");
    // Summing the third value of each point keeps the parsed numbers in use, so the parsing cannot
    // be optimised away.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PlainTextPointReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
