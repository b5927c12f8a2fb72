// Writing and then reading back a workbook of 50 000 rows x 8 columns (an
// identifier and seven numbers, as a results file), in both formats.
//
//   bench_workbook                       the timings
//   bench_workbook --write-rss=xlsx:ROWS writes one workbook of ROWS rows and
//                                        prints the process's peak memory
//                                        (run it for two sizes: it must not
//                                        grow with ROWS when writing .xlsx)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "datafiles/workbook.hpp"

namespace {

// The process id in the name keeps two benchmark processes running at once from writing the same
// file.
std::string TempPath(const char* extension) {
  return (std::filesystem::temp_directory_path() /
          ("bench-workbook-" + std::to_string(getpid()) + extension))
      .string();
}

// Row 1 holds "Nome" and "Valore 2" to "Valore 8". Rows 2 to rows+1 each hold a text identifier
// and seven numbers; for example, r = 2, c = 2 gives 4500000 + 0.002 + 2000.246 = 4502000.248. If
// saving fails, the error is printed and the process exits, so a timing is never reported for a
// file that was not written.
void WriteRows(const std::string& path, int rows) {
  auto writer = prisk::WorkbookWriter::Create(path);
  writer->WriteText(1, 1, "Nome");
  for (int c = 2; c <= 8; ++c) writer->WriteText(1, c, "Valore " + std::to_string(c));
  for (int r = 2; r <= rows + 1; ++r) {
    writer->WriteText(r, 1, "P" + std::to_string(r));
    for (int c = 2; c <= 8; ++c) writer->WriteNumber(r, c, 4500000.0 + r * 0.001 + c * 1000.123);
  }
  std::string error;
  if (!writer->Save(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
}

// Reads back every data row the writer made, adding each identifier's length and each cell number
// into one sum, so no cell read can be optimised away. An open failure prints the error and exits.
double ReadRows(const std::string& path, int rows) {
  std::string error;
  auto book = prisk::WorkbookReader::Open(path, error);
  if (!book) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  double sum = 0;
  for (int r = 2; r <= rows + 1; ++r) {
    sum += static_cast<double>(book->CellText(1, r).size());
    for (int c = 2; c <= 8; ++c) {
      // v is reset for each cell, so a cell read never adds the previous cell's value.
      double v = 0;
      book->CellNumber(c, r, ',', v);
      sum += v;
    }
  }
  return sum;
}

// Each iteration writes the workbook and then reads it, so both halves are timed together. The
// "bytes" counter is the size of the file left by the last iteration, taken before the file is
// removed.
void Run(benchmark::State& state, const char* extension) {
  const int rows = static_cast<int>(state.range(0));
  const std::string path = TempPath(extension);
  for (auto _ : state) {
    WriteRows(path, rows);
    benchmark::DoNotOptimize(ReadRows(path, rows));
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

// The two halves apart, to see where the time goes.
void RunWrite(benchmark::State& state, const char* extension) {
  const int rows = static_cast<int>(state.range(0));
  const std::string path = TempPath(extension);
  for (auto _ : state) WriteRows(path, rows);
  std::filesystem::remove(path);
}
// The file is written once before the loop, so only reading is timed.
void RunRead(benchmark::State& state, const char* extension) {
  const int rows = static_cast<int>(state.range(0));
  const std::string path = TempPath(extension);
  WriteRows(path, rows);
  for (auto _ : state) benchmark::DoNotOptimize(ReadRows(path, rows));
  std::filesystem::remove(path);
}

void BM_WriteThenReadXlsx(benchmark::State& state) { Run(state, ".xlsx"); }
void BM_WriteThenReadXls(benchmark::State& state) { Run(state, ".xls"); }
void BM_WriteXlsx(benchmark::State& state) { RunWrite(state, ".xlsx"); }
void BM_ReadXlsx(benchmark::State& state) { RunRead(state, ".xlsx"); }
void BM_WriteXls(benchmark::State& state) { RunWrite(state, ".xls"); }
void BM_ReadXls(benchmark::State& state) { RunRead(state, ".xls"); }
BENCHMARK(BM_WriteThenReadXlsx)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteThenReadXls)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteXlsx)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteXls)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXls)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

// With exactly one argument starting with --write-rss=, no benchmark runs. For example,
// "xlsx:20000" gives the extension ".xlsx" and 20000 rows: one workbook is written, its size and
// the process's peak resident memory are printed, and the file is removed. Any other command line
// goes to the benchmark library.
int main(int argc, char** argv) {
  const std::string flag = "--write-rss=";
  if (argc == 2 && std::string(argv[1]).rfind(flag, 0) == 0) {
    const std::string request = std::string(argv[1]).substr(flag.size());
    const auto colon = request.find(':');
    const std::string extension = "." + request.substr(0, colon);
    // Without a colon, find returns npos and colon + 1 wraps to 0. The extension is then the whole
    // request, and atoi parses the whole request too; "xlsx" gives 0 rows.
    const int rows = std::atoi(request.c_str() + colon + 1);
    const std::string path = TempPath(extension.c_str());
    WriteRows(path, rows);
    rusage usage{};
    // ru_maxrss is the peak for the whole process up to this point, so it covers the one write and
    // nothing else the program did.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s rows=%d bytes=%ju max_rss_kib=%ld\n", extension.c_str(), rows,
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)), usage.ru_maxrss);
    std::filesystem::remove(path);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
