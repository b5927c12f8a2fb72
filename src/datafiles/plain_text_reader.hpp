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

// Bytes that may be read past the end of a line's text (and must be there,
// whatever they hold): the parser reads the identifier and the numbers
// eight bytes at a time.
inline constexpr std::size_t kLineSlack = 8;

// What a plain-text file read line by line is meant to hold: it names the
// kind of file in the message that refuses a file of another kind.
enum class TextFileRole { Points, Parameters };

// The longest line a data or parameter file may hold: a file with a longer
// one (a file of another kind, picked by mistake) is refused with
// LineTooLongMessage rather than read whole into memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;
Message LineTooLongMessage(const std::string& path, TextFileRole role = TextFileRole::Points);

// The refusal of a file that holds a NUL byte, which no text of these files
// does: a UTF-16 text (a NUL beside every ASCII character), a workbook or
// any other binary file picked by mistake.
Message NulCharacterMessage(const std::string& path);

enum class LineKind { Point, NoPoint, Faulty };

// The point of one line [begin, end) without its line end (kLineSlack
// readable bytes after end): Point with point's identifier, values and code
// set (its lineNumber is left alone); NoPoint for a comment or empty line;
// Faulty with fault set to the first line of the faulty-line message.
LineKind ParsePointLine(const char* begin, const char* end, const PointLayout& layout, PointRecord& point,
                        std::string_view& fault);

// The faulty-line message: its first line, then "ALLA RIGA: n DEL FILE DI INPUT".
Message FaultyLineMessage(std::string_view first, long lineNumber);

// The first line of a file without the UTF-8 byte order mark some editors
// put before it.
char* SkipByteOrderMark(char* begin, const char* end);

// Calls line(begin, end) for each line of [begin, end) in order, without its
// line end (CR LF, LF or CR); a last line without its end counts too.
// Returns the number of lines. A block that ends with a CR must not be
// followed by the LF of the same line end (LineBlockReader sees to that).
template <typename Line>
long ForEachLine(char* begin, char* end, Line&& line);

// Reads a plain-text file in blocks of whole lines, for parsing apart from
// the reading (on other threads): each block holds complete lines only (the
// file's last line may lack its end), in file order, and is followed by
// kLineSlack bytes of slack. Every byte read is checked for NUL: a file that
// holds one fails (NulCharacterMessage) before the block that holds it, and
// so before any line of it, is handed out.
class LineBlockReader {
 public:
  // Opens the file (a folder is refused as a file that cannot be opened); on
  // failure ok() is false and failure() says why. `role` names the kind of
  // file in the message for a line over kMaxLineBytes.
  explicit LineBlockReader(const std::string& path, TextFileRole role = TextFileRole::Points);
  ~LineBlockReader();
  LineBlockReader(const LineBlockReader&) = delete;
  LineBlockReader& operator=(const LineBlockReader&) = delete;

  bool ok() const { return ok_; }
  // The message of a failed open or read.
  const Message& failure() const { return failure_; }
  bool failed() const { return failed_; }

  // The next block into `block` (resized: its size() is the block's bytes
  // plus the slack): about `size` bytes, more for a line longer than that.
  // False at the end of the file, or on a read error, a line over
  // kMaxLineBytes or a NUL byte (failed()).
  bool Next(std::vector<char>& block, std::size_t size);

 private:
  std::string path_;
  TextFileRole role_;
  int fd_ = -1;
  std::vector<char> pending_;  // bytes read after the last block's last line end
  bool eof_ = false;
  bool ok_ = false;
  bool failed_ = false;
  Message failure_;
};

// The first `count` lines of a short plain-text file (a parameter file) into
// `lines` (replaced), each without its line end (CR LF, LF or CR; a last line
// without one counts too), fewer when the file ends before. Read through
// LineBlockReader, so a folder, a line over kMaxLineBytes or a NUL byte is
// refused as in a data file: false, after the message has been shown.
bool ReadFirstLines(const std::string& path, std::size_t count, TextFileRole role, MessageSink& sink,
                    std::vector<std::string>& lines);

// Streams the points of a file one at a time (memory does not grow with the
// file). Faulty lines are reported to the sink and skipped.
class PlainTextPointReader {
 public:
  PlainTextPointReader(const std::string& path, PointLayout layout, MessageSink& sink);
  PlainTextPointReader(const PlainTextPointReader&) = delete;
  PlainTextPointReader& operator=(const PlainTextPointReader&) = delete;
  // False when the file could not be opened (a message has been shown).
  bool ok() const { return blocks_.ok(); }
  // Reads up to the next point; false at the end of the file (or on a read
  // error, which has been reported: check failed()).
  bool Next(PointRecord& point);
  bool failed() const { return failed_; }
  long pointsRead() const { return points_; }

 private:
  // The next physical line (without its end: CR LF, LF or CR); false at the
  // end of the file. The view stays valid until the next call.
  bool NextLine(char*& begin, char*& end);

  PointLayout layout_;
  MessageSink& sink_;
  LineBlockReader blocks_;
  std::vector<char> block_;
  char* next_ = nullptr;  // unread lines of the block are [next_, blockEnd_)
  char* blockEnd_ = nullptr;
  long lineNumber_ = 0;
  long points_ = 0;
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

// The first CR or LF in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end);

// Where the line after the one ending at lineEnd (a line end, or end)
// starts: past its CR LF, LF or CR.
inline char* AfterLineEnd(char* lineEnd, const char* end) {
  if (lineEnd == end) return lineEnd;
  char* const next = lineEnd + 1;
  return *lineEnd == '\r' && next < end && *next == '\n' ? next + 1 : next;
}

template <typename Line>
long ForEachLine(char* begin, char* end, Line&& line) {
  long lines = 0;
  for (char* p = begin; p < end;) {
    char* const lineEnd = const_cast<char*>(FindLineEnd(p, end));
    ++lines;
    line(p, lineEnd);
    p = AfterLineEnd(lineEnd, end);
  }
  return lines;
}

}  // namespace prisk
