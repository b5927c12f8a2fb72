// The whole test program runs under the locale its environment names
// (tests/common/environment_locale.cpp): check that it really does.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace prisk::testing {
extern const bool kEnvironmentLocaleAdopted;
}

namespace {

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
  ASSERT_TRUE(prisk::testing::kEnvironmentLocaleAdopted) << name << " is not installed";
  // The C library now writes a decimal comma: what the tests of this program
  // run against.
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

}  // namespace
