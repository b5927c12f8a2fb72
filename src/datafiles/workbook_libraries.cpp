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

// Loads the library and looks its functions up (fill returns the name of
// the first one missing, or null).
template <typename Table>
Loaded<Table> Load(const char* soname, const char* (*fill)(Table&, void*)) {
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
  if (const char* missing = fill(l.table, l.handle)) {
    l.error = "LA LIBRERIA " + std::string(soname) + " NON CONTIENE " + missing;
  }
  return l;
}

// The library of one table, loaded by the first caller (once per process,
// whichever thread comes first); null with the reason in error when it
// cannot be loaded.
template <typename Table>
const Table* Cached(const char* soname, const char* (*fill)(Table&, void*), std::string* error) {
  static const Loaded<Table> l = Load<Table>(soname, fill);
  if (l.error.empty()) return &l.table;
  if (error != nullptr) *error = l.error;
  return nullptr;
}

// Looks each function up by its own name; returns the first one missing.
#define PRISK_FIND(name)                                             \
  t.name = reinterpret_cast<decltype(t.name)>(dlsym(handle, #name)); \
  if (t.name == nullptr) return #name;

const char* FindZip(ZipLibrary& t, void* handle) {
  PRISK_ZIP_FUNCTIONS(PRISK_FIND)
  return nullptr;
}
const char* FindExpat(ExpatLibrary& t, void* handle) {
  PRISK_EXPAT_FUNCTIONS(PRISK_FIND)
  return nullptr;
}
const char* FindFreexl(FreexlLibrary& t, void* handle) {
  PRISK_FREEXL_FUNCTIONS(PRISK_FIND)
  return nullptr;
}

std::atomic<void*> minizipOpen{nullptr};

const char* FindXlsxwriter(XlsxwriterLibrary& t, void* handle) {
  PRISK_XLSXWRITER_FUNCTIONS(PRISK_FIND)
  // Searched from libxlsxwriter's handle, the name is found in its
  // dependencies (minizip), never in the program.
  minizipOpen.store(dlsym(handle, "zipOpenNewFileInZip4_64"));
  return nullptr;
}

#undef PRISK_FIND

}  // namespace

const ZipLibrary* LoadZipLibrary(std::string* error) {
  return Cached<ZipLibrary>(PRISK_LIBZIP_SONAME, FindZip, error);
}
const ExpatLibrary* LoadExpatLibrary(std::string* error) {
  return Cached<ExpatLibrary>(PRISK_EXPAT_SONAME, FindExpat, error);
}
const FreexlLibrary* LoadFreexlLibrary(std::string* error) {
  return Cached<FreexlLibrary>(PRISK_FREEXL_SONAME, FindFreexl, error);
}
const XlsxwriterLibrary* LoadXlsxwriterLibrary(std::string* error) {
  return Cached<XlsxwriterLibrary>(PRISK_XLSXWRITER_SONAME, FindXlsxwriter, error);
}

void* MinizipOpenNewFileInZip() { return minizipOpen.load(); }

}  // namespace prisk
