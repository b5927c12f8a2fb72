#include "gridconv/results_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"

namespace prisk {
namespace {

constexpr const char* kPlaneValueMask = "######0.000";
constexpr const char* kPackedValueMask = "#0.00000000";
constexpr const char* kHeightValueMask = "###0.000";

std::string CoordinateTitle(int kind, int which) {
  if (kind == kKindPlane) return which == 1 ? "Nord" : "    Est";
  return which == 1 ? "Latit." : "Longit.";
}

std::string HeightTitle(int system) { return system == 0 || system == 1 ? "H geoid." : "h ellis."; }

// The zone text of a point, when the file has a zone column.
std::string_view ZoneText(const ResultsLayout& layout, const PointResult& r) {
  if (r.outOfGrid) return {};
  if (layout.selection.outputZone == 0) return r.zoneLabel;
  return r.otherZone ? "Altro" : "Vero";
}

// Print columns of one results line (1-based).
struct Columns {
  int in1 = 12, in2 = 25, inH = 0, out1 = 0, out2 = 0, outH = 0, zone = 0;
};
Columns ColumnsFor(bool heights) {
  if (heights) return Columns{12, 25, 38, 48, 61, 74, 84};
  return Columns{12, 25, 0, 38, 51, 0, 64};
}

// The characters of results lines before they are written: appends without
// the general machinery of std::string (a short value or a run of blanks is
// written in place, with fixed-size stores into spare room).
class LineBuffer {
 public:
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_.data(), size_}; }
  void clear() { size_ = 0; }
  // Where the next n characters go; there is room for them and some to spare.
  char* Room(std::size_t n) {
    if (size_ + n + kSpare > data_.size()) data_.resize(std::max(data_.size() * 2, size_ + n + kSpare));
    return data_.data() + size_;
  }
  // Takes the n characters written at Room().
  void Take(std::size_t n) { size_ += n; }
  void Append(std::string_view s) {
    std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  void Append(char c) {
    *Room(1) = c;
    ++size_;
  }
  void Blanks(std::size_t n) {
    static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    char* d = Room(n);
    for (std::size_t i = 0; i < n; i += sizeof kBlanks) std::memcpy(d + i, kBlanks, sizeof kBlanks);
    size_ += n;
  }

 private:
  static constexpr std::size_t kSpare = 64;
  std::vector<char> data_;
  std::size_t size_ = 0;
};

// x through one of the value masks above ("#" positions, a "0" before the
// point, no literal): FormatMask's text without its general machinery, for
// files of a million lines. Rounding to the nearest is decided on x * 10^d
// unless that lies within a few units in the last place of a half, where
// FormatMask decides (halves away from zero, on the shortest decimal text).
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// v < 10^8 as eight digits, leading zeros included.
inline void WriteEightDigits(std::uint32_t v, char* out) {
  const std::uint32_t upper = v / 10000, lower = v % 10000;
  std::memcpy(out, kDigitPairs + 2 * (upper / 100), 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (upper % 100), 2);
  std::memcpy(out + 4, kDigitPairs + 2 * (lower / 100), 2);
  std::memcpy(out + 6, kDigitPairs + 2 * (lower % 100), 2);
}

void AppendValue(LineBuffer& out, double x, int decimals, const char* mask, char sep) {
  static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr std::uint64_t kPow10[] = {1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL,
                                             10000000000000000ULL,
                                             100000000000000000ULL,
                                             1000000000000000000ULL};
  const double y = std::fabs(x) * kScale[decimals];
  if (std::isfinite(y) && y < 1e15) {
    // 0 <= y < 1e15: truncation is the floor, without a call to floor().
    const std::uint64_t truncated = static_cast<std::uint64_t>(y);
    const double fraction = y - static_cast<double>(truncated);
    if (std::fabs(fraction - 0.5) > y * 1e-14 + 1e-12) {
      std::uint64_t n = truncated + (fraction > 0.5 ? 1 : 0);
      const bool negative = n != 0 && x < 0;
      // Digits of the whole part (at least one); the digit count of n comes
      // from its bit length (floor(log10) within one).
      int digits = 1;
      if (n != 0) {
        const int t = ((64 - __builtin_clzll(n)) * 1233) >> 12;
        digits = t + 1 - (n < kPow10[t] ? 1 : 0);
      }
      const int wholeDigits = std::max(1, digits - decimals);
      const std::size_t length = static_cast<std::size_t>(negative) + static_cast<std::size_t>(wholeDigits) +
                                 (decimals > 0 ? 1 + static_cast<std::size_t>(decimals) : 0);
      // All digits of n, leading zeros included, in two groups of eight
      // written pair by pair (short chains of multiplications, no loop).
      char digitsText[32] = {};
      const std::uint64_t high = n / 100000000;
      WriteEightDigits(static_cast<std::uint32_t>(high), digitsText);
      WriteEightDigits(static_cast<std::uint32_t>(n - high * 100000000), digitsText + 8);
      const char* const first = digitsText + 16 - (wholeDigits + decimals);
      // Fixed-size copies into the spare room; only `length` characters count.
      char* p = out.Room(length + 32);
      if (negative) *p++ = '-';
      std::memcpy(p, first, 16);
      if (decimals > 0) {
        p[wholeDigits] = sep;
        std::memcpy(p + wholeDigits + 1, first + wholeDigits, 16);
      }
      out.Take(length);
      return;
    }
  }
  out.Append(FormatMask(x, mask, sep));
}

// Appends the line(s) of one point to `out`, the first starting at its
// current end. A field goes to its print column; when the line already
// reaches that column, `lineBreak(out)` ends the line (it may append a line
// end) and returns where the next line starts in `out`, and the field starts
// at that column of the new line. The last line is left open.
template <typename Break>
void BuildPointLines(const ResultsLayout& l, const PointRecord& input, const PointResult& r, char sep,
                     LineBuffer& out, Break&& lineBreak) {
  const ConversionSelection& s = l.selection;
  const Columns c = ColumnsFor(l.heights);
  std::size_t lineStart = out.size();
  auto tabTo = [&](int column) {
    const std::size_t target = static_cast<std::size_t>(column - 1);
    const std::size_t length = out.size() - lineStart;
    if (length > target) {
      lineStart = lineBreak(out);
      out.Blanks(target);
    } else {
      out.Blanks(target - length);
    }
  };
  auto padFrom = [&](std::size_t start, std::size_t width) {
    if (out.size() < start + width) out.Blanks(start + width - out.size());
  };
  auto coordinate = [&](int column, double v, int kind) {
    tabTo(column);
    const std::size_t start = out.size();
    if (kind == kKindPlane) {
      AppendValue(out, v, 3, kPlaneValueMask, sep);
    } else {
      AppendValue(out, v, 8, kPackedValueMask, sep);
    }
    padFrom(start, 11);
  };
  auto height = [&](int column, double v) {
    tabTo(column);
    const std::size_t start = out.size();
    AppendValue(out, v, 3, kHeightValueMask, sep);
    padFrom(start, 8);
  };
  auto text = [&](int column, std::string_view t) {
    tabTo(column);
    out.Append(t);
  };

  out.Append(' ');
  out.Append(input.id);
  coordinate(c.in1, input.values[0], s.inputKind);
  coordinate(c.in2, input.values[1], s.inputKind);
  if (l.heights) height(c.inH, input.values[2]);
  if (r.outOfGrid) {
    text(c.out1, "Fuori Grig.");
    text(c.out2, "Fuori Grig.");
    if (l.heights) text(c.outH, "F. Grig.");
  } else {
    coordinate(c.out1, r.first, s.outputKind);
    coordinate(c.out2, r.second, s.outputKind);
    if (l.heights) height(c.outH, r.height);
  }
  if (l.zoneColumn) text(c.zone, ZoneText(l, r));
}

class TextResults : public ResultsWriter {
 public:
  TextResults(const std::string& path, const ResultsLayout& layout, char sep)
      : file_(path), layout_(layout), sep_(sep) {
    block_.Room(kBlock + 1024);
  }
  bool ok() const { return file_.ok(); }
  const std::string& error() const { return file_.error(); }

  void Start() {
    for (const std::string& line : TextResultsHeader(layout_)) file_.WriteLine(line);
  }
  // Point lines are built straight into blocks of about 64 KiB, joined by
  // CR LF; the writer ends each block with the last line's CR LF, so the
  // bytes are those of one WriteLine per line, in far fewer calls.
  void WritePoint(const PointRecord& input, const PointResult& result) override {
    if (block_.size() > 0) block_.Append("\r\n");
    BuildPointLines(layout_, input, result, sep_, block_, [](LineBuffer& out) {
      out.Append("\r\n");
      return out.size();
    });
    if (block_.size() >= kBlock) Flush();
  }
  bool Finish(std::string& error) override {
    Flush();
    if (!file_.ok() || !file_.Commit()) {
      error = file_.error();
      return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;

  void Flush() {
    if (block_.size() == 0) return;
    file_.WriteLine(block_.view());
    block_.clear();
  }

  TextFileWriter file_;
  ResultsLayout layout_;
  char sep_;
  LineBuffer block_;
};

class WorkbookResults : public ResultsWriter {
 public:
  WorkbookResults(std::unique_ptr<WorkbookWriter> book, const ResultsLayout& layout, bool idsFromText)
      : book_(std::move(book)), layout_(layout), idsFromText_(idsFromText) {}

  void Start() {
    const ResultsLayout& l = layout_;
    const ConversionSelection& s = l.selection;
    WorkbookWriter& w = *book_;
    if (l.systemsDiffer) {
      w.WriteText(1, 1, "Epoca Gr.");
      w.WriteText(1, 2, "RO-ED:" + Cp1252ToUtf8(l.epochRoEd));
      w.WriteText(1, 3, "RO-E89:" + Cp1252ToUtf8(l.epochRoE89));
      w.WriteText(1, 4, "E89-E2000:" + Cp1252ToUtf8(l.epochE89E2000));
      if (l.heights) {
        w.WriteText(1, 5, "Geoide:");
        w.WriteText(1, 6, Cp1252ToUtf8(l.geoidLabel));
      }
    }
    auto describe = [&](int row, const char* side, int system, int kind, const char* zoneTitle,
                        const std::string& zoneName) {
      w.WriteText(row, 1, "Coordinate");
      w.WriteText(row, 2, side);
      w.WriteText(row, 3, SystemName(system));
      if (kind == kKindPlane) {
        w.WriteText(row, 4, "metri");
        w.WriteText(row, 5, zoneTitle);
        w.WriteText(row, 6, zoneName);
      } else {
        w.WriteText(row, 4, "gradi");
        w.WriteText(row, 5, "sessag.");
      }
    };
    describe(2, "Input:", s.inputSystem, s.inputKind, "Fuso indicato:", InputZoneName(s.inputSystem, s.inputZone));
    describe(3, "Output:", s.outputSystem, s.outputKind, "Fuso richiesto:",
             OutputZoneName(s.outputSystem, s.outputZone));
    if (l.heights) {
      w.WriteText(4, 1, "Quote:");
      w.WriteText(4, 2, "metri");
      if (l.globalGeoid == 1) {
        w.WriteText(4, 3, "(geoidiche ");
        w.WriteText(4, 4, "(sul mod.");
        w.WriteText(4, 5, "globale)");
      }
    }
    w.WriteText(5, 1, "Numero");
    w.WriteText(5, 2, CoordinateTitle(s.inputKind, 1));
    w.WriteText(5, 3, CoordinateTitle(s.inputKind, 2));
    if (l.heights) w.WriteText(5, 4, HeightTitle(s.inputSystem));
    w.WriteText(5, 5, CoordinateTitle(s.outputKind, 1));
    w.WriteText(5, 6, CoordinateTitle(s.outputKind, 2));
    if (l.heights) w.WriteText(5, 7, HeightTitle(s.outputSystem));
    if (l.zoneColumn) w.WriteText(5, 8, " Fuso");
  }

  void WritePoint(const PointRecord& input, const PointResult& r) override {
    const int row = 5 + static_cast<int>(++count_);
    WorkbookWriter& w = *book_;
    w.WriteText(row, 1, idsFromText_ ? Cp1252ToUtf8(input.id) : input.id);
    w.WriteNumber(row, 2, input.values[0]);
    w.WriteNumber(row, 3, input.values[1]);
    if (layout_.heights) w.WriteNumber(row, 4, input.values[2]);
    if (r.outOfGrid) {
      w.WriteText(row, 5, "Fuori Griglia");
      w.WriteText(row, 6, "Fuori Griglia");
      if (layout_.heights) w.WriteText(row, 7, "Fuori Griglia");
    } else {
      w.WriteNumber(row, 5, r.first);
      w.WriteNumber(row, 6, r.second);
      if (layout_.heights) w.WriteNumber(row, 7, r.height);
    }
    if (layout_.zoneColumn) {
      const std::string_view zone = ZoneText(layout_, r);
      if (!zone.empty()) w.WriteText(row, 8, zone);
    }
  }

  bool Finish(std::string& error) override { return book_->Save(error); }

 private:
  std::unique_ptr<WorkbookWriter> book_;
  ResultsLayout layout_;
  bool idsFromText_;
  long count_ = 0;
};

}  // namespace

ResultsLayout MakeResultsLayout(const ConversionSelection& s, const GridPortion& grid) {
  ResultsLayout l;
  l.selection = s;
  l.systemsDiffer = s.inputSystem != s.outputSystem;
  l.heights = HeightsConverted(s);
  l.zoneColumn = s.outputKind == kKindPlane && s.outputZone >= 0 && s.outputZone <= 3;
  l.globalGeoid = grid.globalGeoid;
  l.epochRoEd = grid.epochRoEd;
  l.epochRoE89 = grid.epochRoE89;
  l.epochE89E2000 = grid.epochE89E2000;
  l.geoidLabel = grid.geoidLabel;
  return l;
}

std::vector<std::string> TextResultsHeader(const ResultsLayout& l) {
  const ConversionSelection& s = l.selection;
  std::vector<std::string> lines;
  if (l.systemsDiffer) {
    lines.push_back("/Epoca Griglie Plan.: ROMA40-ED50:" + l.epochRoEd + "; ROMA40-ETRF89:" + l.epochRoE89 +
                    "; ETRF89-ETRF2000:" + l.epochE89E2000);
    if (l.heights) lines.push_back("/Epoca Griglia Geoide:" + l.geoidLabel);
  }
  lines.push_back("/Coordinate Input: " + SystemName(s.inputSystem) +
                  (s.inputKind == kKindPlane ? "; metri;   fuso indicato:   " + InputZoneName(s.inputSystem, s.inputZone)
                                             : std::string("; gradi sessagesimali")));
  lines.push_back("/Coordinate Output: " + SystemName(s.outputSystem) +
                  (s.outputKind == kKindPlane
                       ? "; metri;  fuso richiesto:  " + OutputZoneName(s.outputSystem, s.outputZone)
                       : std::string("; gradi sessagesimali")));
  if (l.heights) {
    lines.push_back(l.globalGeoid == 1 ? "/Quote in metri (geoidiche sul modello globale)" : "/Quote in metri");
  } else {
    lines.push_back("/");
  }
  const std::size_t rule = l.heights ? (l.zoneColumn ? 87 : 80) : (l.zoneColumn ? 67 : 60);
  lines.push_back("/" + std::string(rule, '='));
  std::string titles = "/Numero" + std::string(7, ' ') + CoordinateTitle(s.inputKind, 1) + std::string(6, ' ') +
                       CoordinateTitle(s.inputKind, 2);
  if (l.heights) {
    titles += std::string(4, ' ') + HeightTitle(s.inputSystem) + std::string(5, ' ') +
              CoordinateTitle(s.outputKind, 1) + std::string(6, ' ') + CoordinateTitle(s.outputKind, 2) +
              std::string(5, ' ') + HeightTitle(s.outputSystem);
    if (l.zoneColumn) titles += std::string(2, ' ') + " Fuso";
  } else {
    titles += std::string(7, ' ') + CoordinateTitle(s.outputKind, 1) + std::string(10, ' ') +
              CoordinateTitle(s.outputKind, 2);
    if (l.zoneColumn) titles += std::string(6, ' ') + " Fuso";
  }
  lines.push_back(titles);
  return lines;
}

std::vector<std::string> TextResultsPointLines(const ResultsLayout& l, const PointRecord& input,
                                               const PointResult& r, char sep) {
  std::vector<std::string> lines;
  LineBuffer line;
  BuildPointLines(l, input, r, sep, line, [&](LineBuffer& out) {
    lines.emplace_back(out.view());
    out.clear();
    return std::size_t{0};
  });
  lines.emplace_back(line.view());
  return lines;
}

std::unique_ptr<ResultsWriter> OpenTextResults(const std::string& path, const ResultsLayout& layout,
                                               char decimalSeparator, std::string& error) {
  auto writer = std::make_unique<TextResults>(path, layout, decimalSeparator);
  if (!writer->ok()) {
    error = writer->error();
    return nullptr;
  }
  writer->Start();
  return writer;
}

std::unique_ptr<ResultsWriter> OpenWorkbookResults(const std::string& path, const ResultsLayout& layout,
                                                   bool identifiersFromText, std::string& error) {
  auto book = WorkbookWriter::Create(path);
  if (!book) {
    error = "cannot create the workbook";
    return nullptr;
  }
  auto writer = std::make_unique<WorkbookResults>(std::move(book), layout, identifiersFromText);
  writer->Start();
  return writer;
}

}  // namespace prisk
