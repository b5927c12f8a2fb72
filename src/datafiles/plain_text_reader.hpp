#pragma once
// Reading the points of a plain-text data file, with the rules every tool
// shares: line classification, blank/tab separation, decimal comma or point,
// ParseNumber, the faulty-line message.

#include <array>
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/messages.hpp"

namespace prisk {

inline constexpr int kMaxNumericFields = 8;

// One point of a data file: the identifier exactly as read (bytes of the file,
// commas turned into points) and the numeric fields of the tool's layout.
struct PointRecord {
  std::string id;
  std::array<double, kMaxNumericFields> values{};
  int code = 0;         // the trailing code/flag token, when the layout has one
  long lineNumber = 0;  // physical line of the file (1-based)
};

// What follows the identifier on a line.
struct PointLayout {
  int numericFields = 2;  // required numeric fields after the identifier
  // A trailing code token after the numeric fields (estimation tools): its
  // value rounded half to even, a missing token gives 0; a value outside
  // 0..3 shows "ERRORE NELLA LETTURA DEI DATI" and the line is dropped.
  bool codeField = false;
  // First line of the faulty-line message when numeric field f is missing
  // (a tool whose message names the field, e.g. "ERRORE NELLA LETTURA NELLA
  // QUOTA"); an empty entry gives "ERRORE NELLA LETTURA DELLE COORDINATE".
  // The texts must outlive the reader (string literals).
  std::array<std::string_view, kMaxNumericFields> missingFieldMessages{};
};

// token = text before the first blank (or all of it), rest = what follows that
// blank with its leading blanks removed.
struct SplitResult {
  std::string_view token;
  std::string_view rest;
};
SplitResult SplitToken(std::string_view text);

// The decimal number at the start of token (sign, digits, point, digits,
// exponent with E or D); 0 when the token does not start with one. Never
// uses the C library's locale.
double ParseNumber(std::string_view token);

// The characters between the last separator ('/' or '\\') and the last point
// after it: FileBaseName("C:\\dati\\rilievo.2009.txt") == "rilievo.2009".
std::string FileBaseName(std::string_view path);

// Streams the points of a file one at a time (memory does not grow with the
// file). Faulty lines are reported to the sink and skipped.
class PlainTextPointReader {
 public:
  PlainTextPointReader(const std::string& path, PointLayout layout, MessageSink& sink);
  ~PlainTextPointReader();
  PlainTextPointReader(const PlainTextPointReader&) = delete;
  PlainTextPointReader& operator=(const PlainTextPointReader&) = delete;
  // False when the file could not be opened (a message has been shown).
  bool ok() const { return ok_; }
  // Reads up to the next point; false at the end of the file (or on a read
  // error, which has been reported: check failed()).
  bool Next(PointRecord& point);
  bool failed() const { return failed_; }
  long pointsRead() const { return points_; }

 private:
  // Fills buffer_ from the file; false at the end of the file or on error.
  bool Refill();
  // The next physical line (without its end: CR LF, LF or CR); false at the
  // end of the file. The view stays valid until the next call.
  bool NextLine(char*& begin, char*& end);
  // Reads the point of one line, modified in place; false for a line that
  // holds no point (comment, empty, faulty: reported).
  bool ParseLine(char* begin, char* end, PointRecord& point);

  std::string path_;
  PointLayout layout_;
  MessageSink& sink_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool eof_ = false;
  bool skipLineFeed_ = false;  // the last line ended with CR: a LF next belongs to it
  long lineNumber_ = 0;
  long points_ = 0;
  bool ok_ = false;
  bool failed_ = false;
};

enum class ReadStatus { Ok, CannotOpen, ReadError, OverCapacity };

// Reads a whole file into points (cleared first), at most `capacity` points.
// A file holding more points than the capacity ends with a warning that states
// the limit (CapacityMessage) and returns OverCapacity; the caller writes
// nothing then.
ReadStatus ReadPlainTextPoints(const std::string& path, PointLayout layout, std::size_t capacity,
                               MessageSink& sink, std::vector<PointRecord>& points);

// The warning for a data file with more points than a window accepts.
Message CapacityMessage(std::size_t capacity);

}  // namespace prisk
