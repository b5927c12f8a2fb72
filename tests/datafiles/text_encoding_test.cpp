// Windows-1252 <-> UTF-8 at the border between files and windows.

#include "datafiles/text_encoding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace prisk {
namespace {

TEST(TextEncoding, KnownCharacters) {
  struct Case {
    const char* cp1252;
    const char* utf8;
  } cases[] = {
      {"45\xB0", "45°"},        {"citt\xE0", "città"},   {"\x80", "€"},
      {"\x93x\x94", "“x”"},     {"\x9F", "Ÿ"},           {"P1 abc", "P1 abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(TextEncoding, EveryByteSurvivesTheRoundTrip) {
  // Identifiers are bytes: shown through UTF-8 and written back, they must
  // come out unchanged, undefined code points of the code page included.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextEncoding, UnmappableOrMalformedBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToCp1252("Ω1"), "?1");
  EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a?b");
  EXPECT_EQ(Utf8ToCp1252("x\xC3"), "x?");          // truncated sequence
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");  // outside the code page
}

}  // namespace
}  // namespace prisk
