// The whole test program runs under the locale its environment names, as the
// desktop program does (QApplication adopts it at start). Run with
// LC_ALL=it_IT.UTF-8, every reader, writer and formatting test then proves
// that no number goes through the C library's decimal comma.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

const bool kEnvironmentLocale = std::setlocale(LC_ALL, "") != nullptr;

// The first of LC_ALL, LC_NUMERIC, LANG that is set and not empty.
std::string NumericLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

TEST(ProcessLocale, IsTheOneTheEnvironmentNames) {
  const std::string name = NumericLocaleName();
  if (name.rfind("it_IT", 0) != 0) GTEST_SKIP() << "not run under an Italian locale";
  ASSERT_TRUE(kEnvironmentLocale) << name << " is not installed";
  // The C library now writes a decimal comma: what the tests of this program
  // run against.
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

}  // namespace
