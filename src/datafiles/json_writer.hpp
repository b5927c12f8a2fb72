#pragma once
// A small writer of JSON text (RFC 8259) for the machine-readable files of
// the command line: objects and arrays written in order, keys in the order
// given, two blanks of indentation per level. Numbers never go through the
// C library's locale: std::to_chars gives the shortest text that reads back
// as the same double, and a value that is not finite (which JSON cannot
// hold) is written as null. Strings are escaped (quote, backslash, control
// characters); bytes that are not valid UTF-8 become U+FFFD, so the text is
// always valid UTF-8 whatever an identifier holds.
//
//   JsonWriter json;
//   json.BeginObject();
//   json.Key("alpha"); json.Number(0.001);
//   json.Key("points"); json.BeginArray();
//   ...
//   json.EndArray();
//   json.EndObject();
//   json.Lines();   // the text, one line per element of an open container
//
// An array begun with `inlined` keeps its elements (and whatever they hold)
// on one line: [1, 2, 3].

#include <string>
#include <string_view>
#include <vector>

namespace prisk {

class JsonWriter {
 public:
  void BeginObject(bool inlined = false);
  void EndObject();
  void BeginArray(bool inlined = false);
  void EndArray();
  // The key of the next value inside an object.
  void Key(std::string_view utf8);

  void String(std::string_view utf8);
  void Number(double value);
  void Integer(long long value);
  void Bool(bool value);
  void Null();

  // The text written so far, split into lines (UTF-8, no line ends).
  std::vector<std::string> Lines() const;
  const std::string& Text() const { return text_; }

  // The JSON string literal of a text, quotes included.
  static std::string Quoted(std::string_view utf8);

 private:
  struct Level {
    bool inlined = false;
    bool empty = true;
  };
  void BeforeValue();
  void Open(char bracket, bool inlined);
  void Close(char bracket);

  std::string text_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

}  // namespace prisk
