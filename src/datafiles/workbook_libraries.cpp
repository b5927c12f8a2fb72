#include "datafiles/workbook_libraries.hpp"

#include <dlfcn.h>

#include <atomic>

namespace prisk {
namespace {

// A library and its table, loaded by the first caller.
template <typename Table>
struct Loaded {
  Table table;
  void* handle = nullptr;
  std::string error;  // empty when every function was found
};

template <typename Table, typename Fill>
Loaded<Table> Load(const char* soname, Fill fill) {
  Loaded<Table> l;
  // Every symbol bound now: a library that lacks one is refused here, not
  // at the first call. Its own references to symbols the program defines
  // still bind to the program's definitions first.
  l.handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (l.handle == nullptr) {
    const char* why = dlerror();
    l.error = "IMPOSSIBILE CARICARE LA LIBRERIA " + std::string(soname) + (why ? ": " + std::string(why) : "");
    return l;
  }
  const char* missing = fill(l.table, l.handle);
  if (missing != nullptr) {
    l.error = "LA LIBRERIA " + std::string(soname) + " NON CONTIENE " + missing;
  }
  return l;
}

// Looks each function up by its own name; returns the first one missing.
#define PRISK_FIND(name)                                                      \
  t.name = reinterpret_cast<decltype(t.name)>(dlsym(handle, #name));          \
  if (t.name == nullptr) return #name;

template <typename Table>
const Table* Result(const Loaded<Table>& l, std::string* error) {
  if (l.error.empty()) return &l.table;
  if (error != nullptr) *error = l.error;
  return nullptr;
}

std::atomic<void*> minizipOpen{nullptr};

}  // namespace

const ZipLibrary* LoadZipLibrary(std::string* error) {
  static const Loaded<ZipLibrary> l = Load<ZipLibrary>(PRISK_LIBZIP_SONAME, [](ZipLibrary& t, void* handle) -> const char* {
    PRISK_ZIP_FUNCTIONS(PRISK_FIND)
    return nullptr;
  });
  return Result(l, error);
}

const ExpatLibrary* LoadExpatLibrary(std::string* error) {
  static const Loaded<ExpatLibrary> l =
      Load<ExpatLibrary>(PRISK_EXPAT_SONAME, [](ExpatLibrary& t, void* handle) -> const char* {
        PRISK_EXPAT_FUNCTIONS(PRISK_FIND)
        return nullptr;
      });
  return Result(l, error);
}

const FreexlLibrary* LoadFreexlLibrary(std::string* error) {
  static const Loaded<FreexlLibrary> l =
      Load<FreexlLibrary>(PRISK_FREEXL_SONAME, [](FreexlLibrary& t, void* handle) -> const char* {
        PRISK_FREEXL_FUNCTIONS(PRISK_FIND)
        return nullptr;
      });
  return Result(l, error);
}

const XlsxwriterLibrary* LoadXlsxwriterLibrary(std::string* error) {
  static const Loaded<XlsxwriterLibrary> l =
      Load<XlsxwriterLibrary>(PRISK_XLSXWRITER_SONAME, [](XlsxwriterLibrary& t, void* handle) -> const char* {
        PRISK_XLSXWRITER_FUNCTIONS(PRISK_FIND)
        // Searched from libxlsxwriter's handle, the name is found in its
        // dependencies (minizip), never in the program.
        minizipOpen.store(dlsym(handle, "zipOpenNewFileInZip4_64"));
        return nullptr;
      });
  return Result(l, error);
}

void* MinizipOpenNewFileInZip() { return minizipOpen.load(); }

#undef PRISK_FIND

}  // namespace prisk
