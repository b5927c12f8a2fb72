#include "gridconv/results_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"
#include "gridconv/line_buffer.hpp"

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

// n blanks at d, written sixteen at a time (up to 15 more may be stored
// after them, in room the caller has).
[[gnu::always_inline]] inline char* WriteBlanks(char* d, std::size_t n) {
  static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::memcpy(d, kBlanks, sizeof kBlanks);  // the usual short run in one store
  for (std::size_t i = sizeof kBlanks; i < n; i += sizeof kBlanks) std::memcpy(d + i, kBlanks, sizeof kBlanks);
  return d + n;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// v < 10^8 as eight ASCII digits, leading zeros included, the first digit in
// the lowest byte: the two halves of four digits, then their pairs, then
// their single digits, are split side by side in the lanes of one 64-bit
// word (quotients by 100 and 10 as multiplications and shifts, exact below
// 10^4 and 10^2).
inline std::uint64_t EightDigits(std::uint32_t v) {
  std::uint64_t x = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  std::uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = q | ((x - q * 100) << 16);
  q = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  x = q | ((x - q * 10) << 8);
  return x | 0x3030303030303030ULL;
}

// x through one of the value masks ("#" positions, a "0" before the point, no
// literal) written at p: FormatMask's text without its general machinery,
// for files of a million lines. Rounding to the nearest is decided on
// x * 10^d unless that lies within a few units in the last place of a half;
// then (and for a value too large) nothing is written and nullptr returned:
// FormatMask decides (halves away from zero, on the shortest decimal text).
// Otherwise the end of the text; up to 48 bytes from p may be stored.
template <int decimals>
[[gnu::always_inline]] inline char* WriteValue(char* p, double x, char sep) {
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
  if (!(y < 1e15)) return nullptr;  // NaN too
  // 0 <= y < 1e15: truncation is the floor, without a call to floor().
  const std::uint64_t truncated = static_cast<std::uint64_t>(y);
  const double fraction = y - static_cast<double>(truncated);
  if (!(std::fabs(fraction - 0.5) > y * 1e-14 + 1e-12)) return nullptr;
  const std::uint64_t n = truncated + (fraction > 0.5 ? 1 : 0);
  // Digits of the whole part (at least one); the digit count of n comes from
  // its bit length (floor(log10) within one).
  const int t = ((64 - __builtin_clzll(n | 1)) * 1233) >> 12;
  const int digits = t + 1 - (n < kPow10[t] ? 1 : 0);
  const int wholeDigits = std::max(1, digits - decimals);
  // All digits of n (fewer than 16), leading zeros included.
  char text[32];
  const std::uint64_t high = n / 100000000;
  // The leading part is mostly two digits (degrees, the millions of metres).
  std::uint64_t upper = 0x3030303030303030ULL;
  if (high >= 100) {
    upper = EightDigits(static_cast<std::uint32_t>(high));
  } else if (high != 0) {
    std::uint16_t pair;
    std::memcpy(&pair, kDigitPairs + 2 * high, 2);
    upper = (upper & 0x0000FFFFFFFFFFFFULL) | (static_cast<std::uint64_t>(pair) << 48);
  }
  const std::uint64_t lower = EightDigits(static_cast<std::uint32_t>(n - high * 100000000));
  std::memcpy(text, &upper, 8);
  std::memcpy(text + 8, &lower, 8);
  const char* const first = text + 16 - (wholeDigits + decimals);
  *p = '-';
  p += (n != 0 && x < 0) ? 1 : 0;
  // Fixed-size copies; only the digits count.
  std::memcpy(p, first, 16);
  p += wholeDigits;
  if constexpr (decimals > 0) {
    *p++ = sep;
    std::memcpy(p, first + wholeDigits, 16);
    p += decimals;
  }
  return p;
}

// Room a point needs beyond its identifier: every field may go to a new line
// (line end and blanks up to its column), and a value written by the fast
// path is short.
constexpr std::size_t kPointRoom = 1024;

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
  // Characters go straight into reserved room at base + pos; `out` learns the
  // size before anything that may move its storage.
  out.Reserve(input.id.size() + kPointRoom);
  char* base = out.data();
  std::size_t pos = out.size();
  std::size_t lineStart = pos;
  const auto sync = [&] { out.SetSize(pos); };
  const auto resync = [&] {
    out.Reserve(kPointRoom);
    base = out.data();
    pos = out.size();
  };
  const auto tabTo = [&](int column) __attribute__((always_inline)) {
    const std::size_t target = static_cast<std::size_t>(column - 1);
    const std::size_t length = pos - lineStart;
    if (length > target) {
      sync();
      lineStart = lineBreak(out);
      resync();
      pos = static_cast<std::size_t>(WriteBlanks(base + pos, target) - base);
    } else {
      pos = static_cast<std::size_t>(WriteBlanks(base + pos, target - length) - base);
    }
  };
  // A value padded with blanks to its width. Every field starts at least
  // its width after the column of the one before it, so only the last value
  // of a line needs the padding: for the others the blanks up to the next
  // column come to the same.
  const auto value = [&](int column, double v, auto decimals, const char* mask, std::size_t width,
                         bool last) __attribute__((always_inline)) {
    tabTo(column);
    const std::size_t start = pos;
    if (char* const end = WriteValue<decltype(decimals)::value>(base + pos, v, sep)) {
      pos = static_cast<std::size_t>(end - base);
    } else {
      sync();
      out.Append(FormatMask(v, mask, sep));
      resync();
    }
    if (last && pos < start + width) pos = static_cast<std::size_t>(WriteBlanks(base + pos, start + width - pos) - base);
  };
  const auto coordinate = [&](int column, double v, int kind, bool last = false) __attribute__((always_inline)) {
    if (kind == kKindPlane) {
      value(column, v, std::integral_constant<int, 3>{}, kPlaneValueMask, 11, last);
    } else {
      value(column, v, std::integral_constant<int, 8>{}, kPackedValueMask, 11, last);
    }
  };
  const auto height = [&](int column, double v, bool last = false) __attribute__((always_inline)) {
    value(column, v, std::integral_constant<int, 3>{}, kHeightValueMask, 8, last);
  };
  const auto text = [&](int column, std::string_view t) {
    tabTo(column);
    sync();
    out.Append(t);
    resync();
  };

  base[pos++] = ' ';
  std::memcpy(base + pos, input.id.data(), input.id.size());
  pos += input.id.size();
  coordinate(c.in1, input.values[0], s.inputKind);
  coordinate(c.in2, input.values[1], s.inputKind);
  if (l.heights) height(c.inH, input.values[2]);
  if (r.outOfGrid) {
    text(c.out1, "Fuori Grig.");
    text(c.out2, "Fuori Grig.");
    if (l.heights) text(c.outH, "F. Grig.");
  } else {
    coordinate(c.out1, r.first, s.outputKind);
    coordinate(c.out2, r.second, s.outputKind, !l.heights && !l.zoneColumn);
    if (l.heights) height(c.outH, r.height, !l.zoneColumn);
  }
  if (l.zoneColumn) text(c.zone, ZoneText(l, r));
  sync();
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
    AppendPointText(input, result, block_);
    if (block_.size() >= kBlock) Flush();
  }
  bool BuildsText() const override { return true; }
  void AppendPointText(const PointRecord& input, const PointResult& result, LineBuffer& block) const override {
    if (block.size() > 0) block.Append("\r\n");
    BuildPointLines(layout_, input, result, sep_, block, [](LineBuffer& out) {
      out.Append("\r\n");
      return out.size();
    });
  }
  void WriteText(const LineBuffer& block) override {
    Flush();
    if (block.size() > 0) file_.WriteLine(block.view());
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
