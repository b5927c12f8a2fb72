/*
 * Builds JSON text in one string. Every key and value first goes through BeforeValue, which writes
 * the comma and the line break with indentation (or the blank) the current container needs. A
 * stack of levels records, for each open container, whether it is inlined and whether it is still
 * empty. Key sets a flag so the value after it joins the key's line with no separator. Lines
 * splits the finished text at its line breaks.
 */
#include "datafiles/json_writer.hpp"

#include <charconv>
#include <cmath>

#include "datafiles/text_encoding.hpp"

namespace prisk {
std::string JsonWriter::Quoted(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // Valid sequences as they are; each byte of a malformed one becomes
      // U+FFFD REPLACEMENT CHARACTER (as ValidUtf8).
      AppendUtf8(out, DecodeUtf8(s, i));
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

void JsonWriter::BeforeValue() {
  // A value right after its key gets no separator, because the key already wrote its comma and
  // indentation.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // A top-level value has no container, so nothing is written before it.
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) text_ += ',';
  if (level.inlined) {
    if (!level.empty) text_ += ' ';
  } else {
    text_ += '\n';
    // Indentation is two blanks per open level, so an element of the outermost container gets two.
    text_.append(2 * levels_.size(), ' ');
  }
  level.empty = false;
}

void JsonWriter::Open(char bracket, bool inlined) {
  BeforeValue();
  text_ += bracket;
  // Whatever an inlined container holds stays on its line.
  const bool outerInlined = !levels_.empty() && levels_.back().inlined;
  levels_.push_back({inlined || outerInlined, true});
}

void JsonWriter::Close(char bracket) {
  if (levels_.empty()) return;
  const Level level = levels_.back();
  levels_.pop_back();
  // An empty container closes right after its bracket, as "{}" or "[]". A non-inlined container
  // with content puts its closing bracket on a new line, at the parent's indentation.
  if (!level.inlined && !level.empty) {
    text_ += '\n';
    text_.append(2 * levels_.size(), ' ');
  }
  text_ += bracket;
}

void JsonWriter::BeginObject(bool inlined) { Open('{', inlined); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray(bool inlined) { Open('[', inlined); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view utf8) {
  BeforeValue();
  text_ += Quoted(utf8);
  text_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  text_ += Quoted(utf8);
}

void JsonWriter::Number(double value) {
  if (!std::isfinite(value)) {
    Null();
    return;
  }
  BeforeValue();
  char buffer[32];
  // to_chars with no format gives the shortest text that reads back as the value: 0.001 gives
  // "0.001", 1e21 gives "1e+21".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.append(buffer, result.ptr);
}

void JsonWriter::Integer(long long value) {
  BeforeValue();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.append(buffer, result.ptr);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
}

std::vector<std::string> JsonWriter::Lines() const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text_.find('\n', start);
    // Text that ends with a break gives a last empty line, and empty text gives one empty line.
    lines.push_back(text_.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace prisk
