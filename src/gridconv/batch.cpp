#include "gridconv/batch.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"
#include "gridconv/point_conversion.hpp"
#include "gridconv/results_writer.hpp"

namespace prisk {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (Upper(a) == Upper(b)) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The points of a conversion data file, one at a time: the common reading
// rules (comments, blanks and tabs, decimal comma), with the messages of the
// conversion that name the missing field. Any line end (CR LF, LF, CR) ends a
// line. Memory does not grow with the file.
class ConversionTextReader {
 public:
  ConversionTextReader(const std::string& path, int kind, bool heights, MessageSink& sink)
      : kind_(kind), heights_(heights), sink_(sink) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) error_ = std::strerror(errno);
    buffer_.resize(1 << 16);
  }
  ~ConversionTextReader() {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool ok() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }
  bool failed() const { return failed_; }

  bool Next(PointRecord& point) {
    std::string_view line;
    while (ReadLine(line)) {
      ++lineNumber_;
      if (Parse(line, point)) return true;
    }
    return false;
  }

 private:
  // Refills the buffer; false at the end of the file (or on a read error).
  bool Fill() {
    if (eof_) return false;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    pos_ = 0;
    if (end_ == 0) {
      if (std::ferror(file_)) {
        failed_ = true;
        error_ = std::strerror(errno);
      }
      eof_ = true;
      return false;
    }
    return true;
  }

  // The next physical line without its line end; false at the end of the file.
  bool ReadLine(std::string_view& line) {
    line_.clear();
    bool any = false;
    for (;;) {
      if (pos_ == end_ && !Fill()) {
        line = line_;
        return any;
      }
      any = true;
      const char* start = buffer_.data() + pos_;
      const char* stop = buffer_.data() + end_;
      const char* p = start;
      while (p != stop && *p != '\n' && *p != '\r') ++p;
      if (p == stop) {
        line_.append(start, static_cast<std::size_t>(p - start));
        pos_ = end_;
        continue;
      }
      // A line whole in the buffer is read in place; one split by a refill
      // is gathered in line_.
      const bool inPlace = line_.empty();
      if (!inPlace) line_.append(start, static_cast<std::size_t>(p - start));
      line = inPlace ? std::string_view(start, static_cast<std::size_t>(p - start)) : std::string_view(line_);
      pos_ = static_cast<std::size_t>(p - buffer_.data()) + 1;
      if (*p == '\r') {
        // CR LF is one line end, also across a refill.
        if (pos_ == end_) {
          if (inPlace) {
            line_.assign(line);
            line = line_;
          }
          Fill();
        }
        if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
      }
      return true;
    }
  }

  static std::string_view TrimBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
  }

  bool Parse(std::string_view raw, PointRecord& point) {
    std::string_view text = TrimBlanks(raw);
    if (text.empty() || text.front() == '/' || text.front() == '\'') return false;
    if (std::memchr(text.data(), '\t', text.size()) != nullptr ||
        std::memchr(text.data(), ',', text.size()) != nullptr) {
      work_.assign(text);
      for (char& c : work_) {
        if (c == '\t') c = ' ';
        else if (c == ',') c = '.';
      }
      text = TrimBlanks(work_);
    }
    if (text.empty()) return false;
    SplitResult split = SplitToken(text);
    point.id.assign(split.token);
    const bool plane = kind_ == kKindPlane;
    const char* fieldNames[3] = {plane ? "ERRORE NELLA LETTURA NELLA COORD. NORD" : "ERRORE NELLA LETTURA NELLA LATITUDINE",
                                 plane ? "ERRORE NELLA LETTURA NELLA COOR. EST" : "ERRORE NELLA LETTURA NELLA LONGITUDINE",
                                 "ERRORE NELLA LETTURA NELLA QUOTA"};
    const int fields = heights_ ? 3 : 2;
    point.values[2] = 0;
    for (int f = 0; f < fields; ++f) {
      split = SplitToken(split.rest);
      if (split.token.empty()) {
        sink_.Information({fieldNames[f], "ALLA RIGA:    " + NumberText(static_cast<double>(lineNumber_)) +
                                              "    DEL FILE DI INPUT"});
        return false;
      }
      point.values[static_cast<std::size_t>(f)] = ParseNumber(split.token);
    }
    point.lineNumber = lineNumber_;
    return true;
  }

  int kind_;
  bool heights_;
  MessageSink& sink_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false, failed_ = false;
  std::string line_, work_, error_;
  long lineNumber_ = 0;
};

Message Summary(const BatchRequest& request, const GridPortion& grid, long points, long outOfGrid) {
  Message m{MessageIcon::Information,
            {},
            {"PROCEDURA TERMINATA CON SUCCESSO:", "PUNTI TRATTATI:  " + NumberText(static_cast<double>(points))}};
  const ConversionSelection& s = request.selection;
  if (s.inputSystem != s.outputSystem) {
    m.lines.push_back("PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA: " +
                      NumberText(static_cast<double>(outOfGrid)));
    if (HeightsConverted(s) && grid.globalGeoid != 0) {
      m.lines.push_back("ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE");
    }
  }
  return m;
}

void NoPoints(MessageSink& sink) { sink.Information({"IL FILE DATI NON CONTIENE", "NESSUN PUNTO VALIDO"}); }

}  // namespace

BatchSummary RunBatch(const BatchRequest& request, MessageSink& sink, const BatchProgress& progress) {
  BatchSummary summary;
  const ConversionSelection& s = request.selection;
  static const GridPortion kNoGrid;
  const GridPortion& grid = request.grid != nullptr ? *request.grid : kNoGrid;

  if (auto stop = NothingToDo(s, grid.loaded())) {
    sink.Show(*stop);
    return summary;
  }
  if (request.dataPath.empty()) {
    sink.Warning({"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"});
    return summary;
  }
  if (request.resultsPath.empty()) {
    sink.Warning({"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"});
    return summary;
  }
  if (SameFile(request.dataPath, request.resultsPath)) {
    sink.Warning({"IL FILE DI INPUT E QUELLO  ", "DI OUTPUT SONO LO STESSO"});
    return summary;
  }

  const bool heights = HeightsConverted(s);
  const ResultsLayout layout = MakeResultsLayout(s, grid);
  const bool ascii = request.kind == FileKind::Ascii;
  const std::size_t capacity =
      request.capacity == 0 ? std::numeric_limits<std::size_t>::max() : request.capacity;

  std::unique_ptr<ResultsWriter> writer;
  auto openWriter = [&]() -> bool {
    std::string error;
    writer = ascii ? OpenTextResults(request.resultsPath, layout, request.decimalSeparator, error)
                   : OpenWorkbookResults(request.resultsPath, layout, false, error);
    if (!writer) sink.Show(FileErrorMessage(FileAction::Create, request.resultsPath, error));
    return writer != nullptr;
  };
  auto convertAndWrite = [&](const PointRecord& point, long number, long total) {
    const PointResult r = ConvertPoint(s, grid, point.values[0], point.values[1], point.values[2]);
    if (r.outOfGrid) ++summary.outOfGrid;
    writer->WritePoint(point, r);
    if (progress) progress(number, total);
  };

  if (ascii && request.capacity == 0) {
    // No capacity: stream the points through, writing as they come.
    ConversionTextReader reader(request.dataPath, s.inputKind, heights, sink);
    if (!reader.ok()) {
      sink.Show(FileErrorMessage(FileAction::Open, request.dataPath, reader.error()));
      return summary;
    }
    if (!openWriter()) return summary;
    PointRecord point;
    long n = 0;
    while (reader.Next(point)) convertAndWrite(point, ++n, 0);
    if (reader.failed()) {
      sink.Show(FileErrorMessage(FileAction::Read, request.dataPath, reader.error()));
      return summary;
    }
    if (n == 0) {
      NoPoints(sink);
      return summary;
    }
    summary.points = n;
  } else {
    std::vector<PointRecord> points;
    if (ascii) {
      ConversionTextReader reader(request.dataPath, s.inputKind, heights, sink);
      if (!reader.ok()) {
        sink.Show(FileErrorMessage(FileAction::Open, request.dataPath, reader.error()));
        return summary;
      }
      PointRecord point;
      while (reader.Next(point)) {
        if (points.size() == capacity) {
          sink.Show(CapacityMessage(capacity));
          return summary;
        }
        points.push_back(point);
      }
      if (reader.failed()) {
        sink.Show(FileErrorMessage(FileAction::Read, request.dataPath, reader.error()));
        return summary;
      }
    } else {
      PointLayout pointLayout;
      pointLayout.numericFields = heights ? 3 : 2;
      const ReadStatus status =
          ReadWorkbookPoints(request.dataPath, pointLayout, capacity, request.decimalSeparator, sink, points);
      if (status != ReadStatus::Ok) return summary;
    }
    if (points.empty()) {
      NoPoints(sink);
      return summary;
    }
    if (!openWriter()) return summary;
    const long total = static_cast<long>(points.size());
    for (long i = 0; i < total; ++i) convertAndWrite(points[static_cast<std::size_t>(i)], i + 1, total);
    summary.points = total;
  }

  std::string error;
  if (!writer->Finish(error)) {
    sink.Show(FileErrorMessage(FileAction::Write, request.resultsPath, error));
    summary.points = 0;
    summary.outOfGrid = 0;
    return summary;
  }
  summary.completed = true;
  sink.Show(Summary(request, grid, summary.points, summary.outOfGrid));
  return summary;
}

}  // namespace prisk
