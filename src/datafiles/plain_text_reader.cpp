#include "datafiles/plain_text_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "datafiles/formatting.hpp"
#include "shell/paths.hpp"

namespace prisk {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string LineText(long lineNumber) {
  return "ALLA RIGA:    " + NumberText(static_cast<double>(lineNumber)) + "    DEL FILE DI INPUT";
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

double ParseNumber(std::string_view token) {
  // Scan the longest prefix of the form [+-]digits[.digits][(E|D)[+-]digits].
  const char* const s = token.data();
  const std::size_t n = token.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mantissa = i;
  std::size_t digits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::size_t end = i;
  char exponentMark = 0;
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expDigits = j;
    while (j < n && IsDigit(s[j])) ++j;
    if (j > expDigits) {
      exponentMark = s[i];
      end = j;
    }
  }

  double value = 0;
  std::from_chars_result res{};
  if (exponentMark == 'D' || exponentMark == 'd') {
    // std::from_chars knows only "E": copy with the mark replaced.
    std::string text(s + mantissa, end - mantissa);
    text[i - mantissa] = 'e';
    res = std::from_chars(text.data(), text.data() + text.size(), value);
  } else {
    res = std::from_chars(s + mantissa, s + end, value);
  }
  if (res.ec == std::errc::result_out_of_range) {
    // Too large: infinity; too small: zero. The exponent's sign tells which.
    const std::string_view expPart = token.substr(i, end - i);
    const bool tiny = expPart.find('-') != std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

std::string FileBaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return std::string(name.substr(0, name.rfind('.')));
}

PlainTextPointReader::PlainTextPointReader(const std::string& path, PointLayout layout,
                                           MessageSink& sink)
    : path_(path), layout_(layout), sink_(sink) {
  if (layout_.numericFields < 0) layout_.numericFields = 0;
  if (layout_.numericFields > kMaxNumericFields) layout_.numericFields = kMaxNumericFields;
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  int error = errno;
  struct stat st {};
  if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd_);
    fd_ = -1;
    error = EISDIR;
  }
  if (fd_ < 0) {
    sink_.Show(FileErrorMessage(FileAction::Open, path_, std::strerror(error)));
    return;
  }
  buffer_.resize(kBufferSize);
  ok_ = true;
}

PlainTextPointReader::~PlainTextPointReader() {
  if (fd_ >= 0) close(fd_);
}

bool PlainTextPointReader::Refill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // one very long line
  for (;;) {
    const ssize_t got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    failed_ = true;
    sink_.Show(FileErrorMessage(FileAction::Read, path_, std::strerror(errno)));
    return false;
  }
}

bool PlainTextPointReader::NextLine(char*& begin, char*& end) {
  for (;;) {
    if (skipLineFeed_ && begin_ < end_) {
      skipLineFeed_ = false;
      if (buffer_[begin_] == '\n') ++begin_;
    }
    char* const data = buffer_.data();
    char* const start = data + begin_;
    char* const stop = data + end_;
    if (!skipLineFeed_) {
      for (char* p = start; p < stop; ++p) {
        if (*p == '\n' || *p == '\r') {
          skipLineFeed_ = *p == '\r';
          begin = start;
          end = p;
          begin_ = static_cast<std::size_t>(p + 1 - data);
          return true;
        }
      }
    }
    if (eof_) {
      if (begin_ < end_) {  // a last line without its end
        begin = start;
        end = stop;
        begin_ = end_;
        return true;
      }
      return false;
    }
    // No complete line left: read more after what remains.
    if (!Refill() && failed_) return false;
  }
}

bool PlainTextPointReader::ParseLine(char* begin, char* end, PointRecord& point) {
  char* p = begin;
  while (p < end && *p == ' ') ++p;
  if (p == end) return false;
  if (*p == '/' || *p == '\'') return false;  // a comment line
  for (char* q = p; q < end; ++q) {
    if (*q == '\t')
      *q = ' ';
    else if (*q == ',')
      *q = '.';
  }
  while (p < end && *p == ' ') ++p;
  if (p == end) return false;

  SplitResult split = SplitToken(std::string_view(p, static_cast<std::size_t>(end - p)));
  const std::string_view id = split.token;
  std::array<double, kMaxNumericFields> values{};
  for (int f = 0; f < layout_.numericFields; ++f) {
    split = SplitToken(split.rest);
    if (split.token.empty()) {
      sink_.Information({"ERRORE NELLA LETTURA DELLE COORDINATE", LineText(lineNumber_)});
      return false;
    }
    values[static_cast<std::size_t>(f)] = ParseNumber(split.token);
  }
  int code = 0;
  if (layout_.codeField) {
    split = SplitToken(split.rest);
    const double rounded = split.token.empty() ? 0.0 : RoundHalfEven(ParseNumber(split.token));
    if (!(rounded >= 0 && rounded <= 3)) {
      sink_.Information({"ERRORE NELLA LETTURA DEI DATI", LineText(lineNumber_)});
      return false;
    }
    code = static_cast<int>(rounded);
  }
  point.id.assign(id);
  point.values = values;
  point.code = code;
  point.lineNumber = lineNumber_;
  return true;
}

bool PlainTextPointReader::Next(PointRecord& point) {
  if (!ok_ || failed_) return false;
  char* begin = nullptr;
  char* end = nullptr;
  while (NextLine(begin, end)) {
    ++lineNumber_;
    if (ParseLine(begin, end, point)) {
      ++points_;
      return true;
    }
  }
  return false;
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

Message CapacityMessage(std::size_t capacity) {
  const std::string limit = NumberText(static_cast<double>(capacity));
  Message m;
  m.icon = MessageIcon::Warning;
  m.lines = {"IL FILE DEI DATI CONTIENE PIU' DI " + limit + " PUNTI",
             "IL PROGRAMMA NE ACCETTA AL MASSIMO " + limit};
  return m;
}

}  // namespace prisk
