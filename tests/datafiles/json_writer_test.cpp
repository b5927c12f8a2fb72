// The JSON writer: layout, numbers in every locale, escapes, bytes that are
// no UTF-8, and a document that a strict reader of RFC 8259 accepts.

#include "datafiles/json_writer.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace prisk {
namespace {

// A strict recursive reader of RFC 8259 text: true when `text` is exactly one
// JSON value with blanks around it.
class StrictJson {
 public:
  // Keeps a reference to `text`, so the string must outlive the reader.
  explicit StrictJson(const std::string& text) : s_(text) {}
  // For "1 2", Value stops after "1" and Blanks after the space, so i_ ends at 2, not at the size
  // 3, and the text is refused.
  bool Valid() {
    Blanks();
    if (!Value()) return false;
    Blanks();
    return i_ == s_.size();
  }

 private:
  // Word advances only on a match, so the three literals can be tried in turn; any other first
  // byte is left to Number, which refuses it if no digit follows.
  bool Value() {
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') return Container('}', true);
    if (c == '[') return Container(']', false);
    if (c == '"') return String();
    if (Word("true") || Word("false") || Word("null")) return true;
    return Number();
  }
  // Objects and arrays share one loop; only an object reads a string key and a colon before each
  // value. An empty container is accepted only right after the opening bracket, so "[1,]" fails
  // when Value meets ']'.
  bool Container(char close, bool object) {
    ++i_;
    Blanks();
    if (Peek(close)) return ++i_, true;
    for (;;) {
      Blanks();
      if (object) {
        if (!String()) return false;
        Blanks();
        if (!Peek(':')) return false;
        ++i_;
        Blanks();
      }
      if (!Value()) return false;
      Blanks();
      if (Peek(close)) return ++i_, true;
      if (!Peek(',')) return false;
      ++i_;
    }
  }
  // Bytes from 0x20 up pass as they are, so this checks JSON escapes, not UTF-8. A control byte
  // below 0x20 or a missing closing quote makes the string fail.
  bool String() {
    if (!Peek('"')) return false;
    for (++i_; i_ < s_.size(); ++i_) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') return ++i_, true;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++i_ >= s_.size()) return false;
        if (s_[i_] == 'u') {
          // Reads exactly four hex digits; the outer loop's ++i_ then steps past the last one.
          for (int k = 0; k < 4; ++k)
            if (++i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_]))) return false;
        } else if (std::string("\"\\/bfnrt").find(s_[i_]) == std::string::npos) {
          return false;
        }
      }
    }
    return false;
  }
  // Follows the RFC number grammar. A lone leading zero is taken, so "01" stops after the "0", and
  // the "1" then fails the caller's check. "-0.5e+3" passes the sign, the zero, the fraction and
  // the signed exponent.
  bool Number() {
    const std::size_t start = i_;
    if (Peek('-')) ++i_;
    if (Peek('0')) {
      ++i_;
    } else if (!Digits()) {
      return false;
    }
    if (Peek('.')) {
      ++i_;
      if (!Digits()) return false;
    }
    if (Peek('e') || Peek('E')) {
      ++i_;
      if (Peek('+') || Peek('-')) ++i_;
      if (!Digits()) return false;
    }
    return i_ > start;
  }
  bool Digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
    return i_ > start;
  }
  bool Word(const char* w) {
    const std::string word(w);
    if (s_.compare(i_, word.size(), word) != 0) return false;
    i_ += word.size();
    return true;
  }
  bool Peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // The text itself is not copied; i_ is the read position in it.
  const std::string& s_;
  std::size_t i_ = 0;
};

// An array or object begun with true stays on one line. A container opened inside it, such as
// "list", is inlined too, and an empty array prints as "[]".
TEST(JsonWriter, LaysOutNestedContainersAndInlinedArrays) {
  JsonWriter json;
  json.BeginObject();
  json.Key("test");
  json.String("tau");
  json.Key("empty");
  json.BeginArray();
  json.EndArray();
  json.Key("matrix");
  json.BeginArray();
  for (int row = 0; row < 2; ++row) {
    json.BeginArray(true);
    json.Number(row + 0.5);
    // For row 0 this is -0, which the expected lines show as "0".
    json.Integer(-row);
    json.EndArray();
  }
  json.EndArray();
  json.Key("point");
  json.BeginObject(true);
  json.Key("suspect");
  json.Bool(true);
  json.Key("w");
  json.Null();
  json.Key("list");
  json.BeginArray();
  json.Bool(false);
  json.EndArray();
  json.EndObject();
  json.EndObject();
  EXPECT_EQ(json.Lines(), (std::vector<std::string>{"{", "  \"test\": \"tau\",", "  \"empty\": [],",
                                                     "  \"matrix\": [", "    [0.5, 0],", "    [1.5, -1]", "  ],",
                                                     "  \"point\": {\"suspect\": true, \"w\": null, \"list\": [false]}",
                                                     "}"}));
  EXPECT_TRUE(StrictJson(json.Text()).Valid()) << json.Text();
}

// Finite values must print in their shortest round-trip form: 6378137.0 has no ".0", 1e300 prints
// as "1e+300". NaN and infinity become null, as JSON has no literal for them.
TEST(JsonWriter, NumbersAreTheShortestRoundTripAndNeverLocaleBound) {
  // This program runs again under it_IT.UTF-8: no comma may appear.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.001, "0.001"},
               {3.2905267314919255, "3.2905267314919255"},
               {-1.7650072928477648e-05, "-1.7650072928477648e-05"},
               {6378137.0, "6378137"},
               {1e300, "1e+300"},
               {std::numeric_limits<double>::quiet_NaN(), "null"},
               {std::numeric_limits<double>::infinity(), "null"}};
  for (const Case& c : cases) {
    JsonWriter json;
    json.Number(c.value);
    EXPECT_EQ(json.Text(), c.text);
    EXPECT_TRUE(StrictJson(json.Text()).Valid()) << json.Text();
    if (std::isfinite(c.value)) {
      double back = 0;
      // from_chars ignores the locale, so reading the text back must give exactly the same double.
      std::from_chars(json.Text().data(), json.Text().data() + json.Text().size(), back);
      EXPECT_EQ(back, c.value);
    }
  }
}

TEST(JsonWriter, StringsAreEscapedAndAlwaysValidUtf8) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"P\"1\\2", "\"P\\\"1\\\\2\""},
      {std::string("a\tb\r\n\x01\x7f", 8), "\"a\\tb\\r\\n\\u0001\\u007f\\u0000\""},
      {"città °", "\"città °\""},
      {"\xF0\x9F\x93\x8D", "\"\xF0\x9F\x93\x8D\""},
      // A Windows-1252 byte, a stray continuation, a cut sequence, an
      // overlong form and a surrogate each become U+FFFD.
      {"Citt\xE0", "\"Citt\xEF\xBF\xBD\""},
      {"\x80x", "\"\xEF\xBF\xBDx\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonWriter::Quoted(c.in), c.out);
    // Each expected output must itself be strict JSON, so a replacement or escape can never yield
    // invalid text.
    EXPECT_TRUE(StrictJson(c.out).Valid()) << c.out;
  }
}

}  // namespace
}  // namespace prisk
