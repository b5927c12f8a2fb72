// Every GoogleTest program of the project runs under the locale its
// environment names, as the desktop program does (QApplication adopts it at
// start). Run with LC_ALL=it_IT.UTF-8, the readers, writers and formatting
// then prove that no number goes through the C library's decimal comma.

#include <clocale>

namespace prisk::testing {

// True when the environment's locale exists and was adopted.
extern const bool kEnvironmentLocaleAdopted = std::setlocale(LC_ALL, "") != nullptr;

}  // namespace prisk::testing
