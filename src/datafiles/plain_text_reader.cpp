#include "datafiles/plain_text_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "datafiles/formatting.hpp"
#include "shell/paths.hpp"

namespace prisk {
namespace {

// Bytes read at once by the streaming point reader.
constexpr std::size_t kBlockSize = 1 << 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

namespace {

// Appends the digits at s[i...] (before n) to significand, modulo 2^64 like
// one digit at a time; returns how many there were. With kPadded, 8 bytes
// may be read from s + i for any i < n (a read buffer with slack after its
// data): the digits are then taken eight at a time (SWAR: the digit bytes of
// one 64-bit word combined by three multiplications).
template <bool kPadded>
[[gnu::always_inline]] inline std::size_t AccumulateDigits(const char* s, std::size_t n,
                                                           std::size_t& i,
                                                           std::uint64_t& significand) {
  const std::size_t start = i;
  if constexpr (kPadded) {
    static constexpr std::uint64_t kPow10Int[] = {1,      10,      100,      1000,     10000,
                                                  100000, 1000000, 10000000, 100000000};
    while (i < n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);  // first character in the low byte
      const std::uint64_t d = word ^ 0x3030303030303030ULL;  // digit bytes become 0..9
      const std::uint64_t nonDigit =
          (((d & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | d) & 0x8080808080808080ULL;
      std::size_t k = nonDigit == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(nonDigit)) / 8;
      if (k > n - i) k = n - i;
      if (k == 0) break;
      // The k digits become the last k of eight (leading zeros before them).
      std::uint64_t v = k == 8 ? d : d << (8 * (8 - k));
      v = v * 10 + (v >> 8);  // pairs of digits in bytes 0, 2, 4, 6
      v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
           (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
          32;
      significand = significand * kPow10Int[k] + static_cast<std::uint32_t>(v);
      i += k;
      if (k < 8) break;
    }
  } else {
    for (; i < n && IsDigit(s[i]); ++i)
      significand = significand * 10 + static_cast<unsigned>(s[i] - '0');
  }
  return i - start;
}

// The high bit of each zero byte of v. Bits above a zero byte may be set
// too, but the lowest set bit always marks the first zero byte.
inline std::uint64_t ZeroBytes(std::uint64_t v) {
  return (v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL;
}


// The nearest integer, an exact half going to the even one (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v) {
  const double below = std::floor(v);
  const double diff = v - below;
  if (diff > 0.5) return below + 1;
  if (diff < 0.5) return below;
  return std::fmod(below, 2) == 0 ? below : below + 1;
}

}  // namespace

SplitResult SplitToken(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {text, {}};
  std::string_view rest = text.substr(blank + 1);
  const std::size_t start = rest.find_first_not_of(' ');
  rest = start == std::string_view::npos ? std::string_view{} : rest.substr(start);
  return {text.substr(0, blank), rest};
}

namespace {

// ParseNumber over s[0, n); with commaIsPoint a ',' serves as the decimal
// point too (the reader's lines, where every comma reads as a point).
// *consumed (when given) is the length of the number read.
template <bool kPadded = false>
double ParseDecimal(const char* s, std::size_t n, bool commaIsPoint,
                    std::size_t* consumed = nullptr) {
  // Scan the longest prefix of the form [+-]digits[.digits][(E|D)[+-]digits],
  // keeping the significant digits as an integer and the power of ten that
  // scales them.
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissa = i;
  std::uint64_t significand = 0;  // meaningful while significant <= 19
  int significant = 0;
  int scale = 0;
  std::size_t digits = 0;
  while (i < n && s[i] == '0') ++i, ++digits;
  significant = static_cast<int>(AccumulateDigits<kPadded>(s, n, i, significand));
  digits += static_cast<std::size_t>(significant);
  std::size_t point = std::string_view::npos;
  if (i < n && (s[i] == '.' || (commaIsPoint && s[i] == ','))) {
    point = i++;
    const std::size_t fracStart = i;
    if (significant == 0)
      while (i < n && s[i] == '0') ++i;
    significant += static_cast<int>(AccumulateDigits<kPadded>(s, n, i, significand));
    scale -= static_cast<int>(i - fracStart);
    digits += i - fracStart;
  }
  if (digits == 0) {
    if (consumed != nullptr) *consumed = 0;
    return 0;
  }
  std::size_t end = i;
  std::size_t mark = std::string_view::npos;
  int exponent = 0;
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    const std::size_t expDigits = j;
    for (; j < n && IsDigit(s[j]); ++j)
      if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
    if (j > expDigits) {
      mark = i;
      end = j;
      if (expNegative) exponent = -exponent;
    }
  }
  if (consumed != nullptr) *consumed = end;
  if (significant == 0) return negative ? -0.0 : 0.0;

  // Exact fast path: a significand below 2^53 and a power of ten up to 1e22
  // are both exact doubles, so one multiplication or division rounds
  // correctly (Clinger's fast path).
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const int power = scale + exponent;
  if (significant <= 15 && power >= -22 && power <= 22) {
    const double m = static_cast<double>(significand);
    const double value = power < 0 ? m / kPow10[-power] : m * kPow10[power];
    return negative ? -value : value;
  }

  // Longer numbers: std::from_chars, which knows only "." and "E".
  std::string text(s + mantissa, end - mantissa);
  if (point != std::string_view::npos) text[point - mantissa] = '.';
  if (mark != std::string_view::npos) text[mark - mantissa] = 'e';
  double value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large: infinity; too small: zero.
    value = power < 0 ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace

double ParseNumber(std::string_view token) {
  return ParseDecimal(token.data(), token.size(), false);
}

std::string FileBaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(name.substr(0, name.rfind('.')));
}

namespace {

// Opens a data file for reading; -1 with errno's text in error (a folder
// is refused: it would read as an error later).
int OpenDataFile(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int code = errno;
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    code = EISDIR;
  }
  if (fd < 0) error = std::strerror(code);
  return fd;
}

}  // namespace

PlainTextPointReader::PlainTextPointReader(const std::string& path, PointLayout layout,
                                           MessageSink& sink)
    : layout_(layout), sink_(sink), blocks_(path) {
  if (layout_.numericFields < 0) layout_.numericFields = 0;
  if (layout_.numericFields > kMaxNumericFields) layout_.numericFields = kMaxNumericFields;
  if (!blocks_.ok()) sink_.Show(blocks_.failure());
}

bool PlainTextPointReader::NextLine(char*& begin, char*& end) {
  if (next_ == blockEnd_) {
    if (!blocks_.Next(block_, kBlockSize)) {
      if (blocks_.failed()) {
        failed_ = true;
        sink_.Show(blocks_.failure());
      }
      return false;
    }
    next_ = block_.data();
    blockEnd_ = next_ + (block_.size() - kLineSlack);
  }
  begin = next_;
  end = const_cast<char*>(FindLineEnd(next_, blockEnd_));
  next_ = AfterLineEnd(end, blockEnd_);
  return true;
}

LineKind ParsePointLine(const char* begin, const char* end, const PointLayout& layout, PointRecord& point,
                        std::string_view& fault) {
  // Leading blanks (not tabs) go before the comment test: a tab before "/"
  // makes a data line. Then tabs count as blanks and commas as points: the
  // fields are the runs of characters between blanks and tabs.
  const char* p = begin;
  while (p < end && *p == ' ') ++p;
  if (p == end) return LineKind::NoPoint;
  if (*p == '/' || *p == '\'') return LineKind::NoPoint;  // a comment line
  const auto isSeparator = [](char c) { return c == ' ' || c == '\t'; };
  const auto skipSeparators = [&] {
    while (p < end && isSeparator(*p)) ++p;
  };
  const auto token = [&] {
    const char* start = p;
    while (p < end && !isSeparator(*p)) ++p;
    return std::string_view(start, static_cast<std::size_t>(p - start));
  };

  skipSeparators();
  if (p == end) return LineKind::NoPoint;
  // The identifier eight bytes at a time (the read buffer has slack after
  // its data): the first blank or tab ends it; a comma before that turns
  // into a point.
  const char* const idStart = p;
  bool idComma = false;
  while (p < end) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t separators =
        ZeroBytes(word ^ 0x2020202020202020ULL) | ZeroBytes(word ^ 0x0909090909090909ULL);
    const std::uint64_t commas = ZeroBytes(word ^ 0x2C2C2C2C2C2C2C2CULL);
    std::size_t k = separators == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(separators)) / 8;
    if (k > static_cast<std::size_t>(end - p)) k = static_cast<std::size_t>(end - p);
    if (commas != 0 && static_cast<std::size_t>(__builtin_ctzll(commas)) / 8 < k) idComma = true;
    p += k;
    if (k < 8) break;
  }
  const std::string_view id(idStart, static_cast<std::size_t>(p - idStart));
  std::array<double, kMaxNumericFields> values{};
  for (int f = 0; f < layout.numericFields; ++f) {
    skipSeparators();
    if (p == end) {
      const std::string_view first = layout.missingFieldMessages[static_cast<std::size_t>(f)];
      fault = first.empty() ? std::string_view("ERRORE NELLA LETTURA DELLE COORDINATE") : first;
      return LineKind::Faulty;
    }
    // The number ends before any separator: read it in place, then pass
    // over whatever else its field holds ("12abc" is 12).
    std::size_t used = 0;
    values[static_cast<std::size_t>(f)] =
        ParseDecimal<true>(p, static_cast<std::size_t>(end - p), true, &used);
    p += used;
    token();
  }
  int code = 0;
  if (layout.codeField) {
    skipSeparators();
    const std::string_view field = token();
    const double rounded =
        field.empty() ? 0.0 : RoundHalfEven(ParseDecimal(field.data(), field.size(), true));
    if (!(rounded >= 0 && rounded <= 3)) {
      fault = "ERRORE NELLA LETTURA DEI DATI";
      return LineKind::Faulty;
    }
    code = static_cast<int>(rounded);
  }
  // Identifiers of a file often have one length: then the bytes are copied
  // over the previous one's, without the general assignment.
  if (point.id.size() == id.size()) {
    std::memcpy(point.id.data(), id.data(), id.size());
  } else {
    point.id.assign(id);
  }
  if (idComma)
    for (char& c : point.id) c = c == ',' ? '.' : c;
  point.values = values;
  point.code = code;
  return LineKind::Point;
}

bool PlainTextPointReader::Next(PointRecord& point) {
  if (!ok() || failed_) return false;
  char* begin = nullptr;
  char* end = nullptr;
  while (NextLine(begin, end)) {
    ++lineNumber_;
    if (lineNumber_ == 1) begin = SkipByteOrderMark(begin, end);
    std::string_view fault;
    switch (ParsePointLine(begin, end, layout_, point, fault)) {
      case LineKind::Point:
        point.lineNumber = lineNumber_;
        ++points_;
        return true;
      case LineKind::Faulty:
        sink_.Show(FaultyLineMessage(fault, lineNumber_));
        break;
      case LineKind::NoPoint:
        break;
    }
  }
  return false;
}


LineBlockReader::LineBlockReader(const std::string& path, TextFileRole role) : path_(path), role_(role) {
  std::string error;
  fd_ = OpenDataFile(path_, error);
  if (fd_ < 0) {
    failure_ = FileErrorMessage(FileAction::Open, path_, error);
    return;
  }
  ok_ = true;
}

LineBlockReader::~LineBlockReader() {
  if (fd_ >= 0) close(fd_);
}

bool LineBlockReader::Next(std::vector<char>& block, std::size_t size) {
  if (!ok_ || failed_) return false;
  std::size_t capacity = std::max(size, pending_.size() + 1);
  block.resize(capacity + kLineSlack);
  std::copy(pending_.begin(), pending_.end(), block.begin());
  std::size_t n = pending_.size();
  pending_.clear();
  for (;;) {
    // Fill the block (a regular file gives all that is asked, but for its end).
    while (!eof_ && n < capacity) {
      const ssize_t got = read(fd_, block.data() + n, capacity - n);
      if (got > 0) {
        // A NUL byte stops the reading where it is found: the lines read
        // with it belong to no text file either.
        if (std::memchr(block.data() + n, '\0', static_cast<std::size_t>(got)) != nullptr) {
          failed_ = true;
          failure_ = NulCharacterMessage(path_);
          return false;
        }
        n += static_cast<std::size_t>(got);
      } else if (got == 0) {
        eof_ = true;
      } else if (errno != EINTR) {
        failed_ = true;
        failure_ = FileErrorMessage(FileAction::Read, path_, std::strerror(errno));
        return false;
      }
    }
    if (eof_) {
      block.resize(n + kLineSlack);
      return n > 0;
    }
    // The block ends after its last line end. A CR as the very last byte
    // read may be the first half of a CR LF: that line waits for the next
    // block, so no block ends between the two.
    std::size_t end = n;
    while (end > 0 && block[end - 1] != '\n' && block[end - 1] != '\r') --end;
    if (end == n && block[n - 1] == '\r') {
      --end;
      while (end > 0 && block[end - 1] != '\n' && block[end - 1] != '\r') --end;
    }
    if (end > 0) {
      pending_.assign(block.begin() + static_cast<std::ptrdiff_t>(end), block.begin() + static_cast<std::ptrdiff_t>(n));
      block.resize(end + kLineSlack);
      return true;
    }
    // No line ends in the whole block: a line longer than it.
    if (capacity >= kMaxLineBytes) {
      failed_ = true;
      failure_ = LineTooLongMessage(path_, role_);
      return false;
    }
    capacity *= 2;
    block.resize(capacity + kLineSlack);
  }
}

bool ReadFirstLines(const std::string& path, std::size_t count, TextFileRole role, MessageSink& sink,
                    std::vector<std::string>& lines) {
  lines.clear();
  LineBlockReader reader(path, role);
  if (!reader.ok()) {
    sink.Show(reader.failure());
    return false;
  }
  // A parameter file holds a few short lines: small blocks, and no more of
  // the file is read than the lines asked for.
  constexpr std::size_t kSmallBlock = 4096;
  std::vector<char> block;
  while (lines.size() < count && reader.Next(block, kSmallBlock)) {
    const char* const end = block.data() + (block.size() - kLineSlack);
    for (char* p = block.data(); p < end && lines.size() < count;) {
      char* const lineEnd = const_cast<char*>(FindLineEnd(p, end));
      lines.emplace_back(p, lineEnd);
      p = AfterLineEnd(lineEnd, end);
    }
  }
  if (reader.failed()) {
    lines.clear();
    sink.Show(reader.failure());
    return false;
  }
  return true;
}

ReadStatus ReadPlainTextPoints(const std::string& path, PointLayout layout, std::size_t capacity,
                               MessageSink& sink, std::vector<PointRecord>& points) {
  points.clear();
  PlainTextPointReader reader(path, layout, sink);
  if (!reader.ok()) return ReadStatus::CannotOpen;
  PointRecord point;
  while (reader.Next(point)) {
    if (points.size() == capacity) {
      // One point more than the window holds: nothing is kept, so that no
      // caller can write a silently shortened file.
      points.clear();
      sink.Show(CapacityMessage(capacity));
      return ReadStatus::OverCapacity;
    }
    points.push_back(point);
  }
  if (reader.failed()) {
    points.clear();
    return ReadStatus::ReadError;
  }
  return ReadStatus::Ok;
}

Message FaultyLineMessage(std::string_view first, long lineNumber) {
  return Message{MessageIcon::Information,
                 {},
                 {std::string(first),
                  "ALLA RIGA:    " + NumberText(static_cast<double>(lineNumber)) + "    DEL FILE DI INPUT"}};
}

char* SkipByteOrderMark(char* begin, const char* end) {
  // A file saved as UTF-8 by some editors opens with a byte order mark: it
  // belongs to no identifier and must not hide a comment mark.
  if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;
  return begin;
}

Message LineTooLongMessage(const std::string& path, TextFileRole role) {
  return FileErrorMessage(FileAction::Read, path,
                          role == TextFileRole::Parameters ? "UNA RIGA SUPERA I 16 MB: NON E' UN FILE DI PARAMETRI"
                                                           : "UNA RIGA SUPERA I 16 MB: NON E' UN FILE DI PUNTI");
}

Message NulCharacterMessage(const std::string& path) {
  return FileErrorMessage(FileAction::Read, path, "IL FILE CONTIENE CARATTERI NULLI: NON E' UN FILE DI TESTO");
}

Message CapacityMessage(std::size_t capacity) {
  const std::string limit = NumberText(static_cast<double>(capacity));
  Message m;
  m.icon = MessageIcon::Warning;
  m.lines = {"IL FILE DEI DATI CONTIENE PIU' DI " + limit + " PUNTI",
             "IL PROGRAMMA NE ACCETTA AL MASSIMO " + limit};
  return m;
}

}  // namespace prisk
