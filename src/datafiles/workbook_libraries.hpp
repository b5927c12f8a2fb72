#pragma once
// The workbook libraries (libzip and expat for reading .xlsx, freexl for
// reading .xls, libxlsxwriter for writing .xlsx) are loaded when a workbook
// is first read or written, not when the program starts: together with what
// they pull in (a cryptography library among them) they would double the
// start-up time of every run of the command line, most of which never touch
// a workbook. Each table holds the library's functions the readers and
// writers call, under their own names; loading is done once per process and
// is safe from any thread.

#include <expat.h>
#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <string>

namespace prisk {

#define PRISK_ZIP_FUNCTIONS(X) \
  X(zip_open)                  \
  X(zip_discard)               \
  X(zip_name_locate)           \
  X(zip_fopen)                 \
  X(zip_fread)                 \
  X(zip_fclose)

#define PRISK_EXPAT_FUNCTIONS(X) \
  X(XML_ParserCreate)            \
  X(XML_ParserFree)              \
  X(XML_SetUserData)             \
  X(XML_SetElementHandler)       \
  X(XML_SetCharacterDataHandler) \
  X(XML_Parse)

#define PRISK_FREEXL_FUNCTIONS(X)   \
  X(freexl_open)                    \
  X(freexl_close)                   \
  X(freexl_get_info)                \
  X(freexl_select_active_worksheet) \
  X(freexl_worksheet_dimensions)    \
  X(freexl_get_cell_value)

#define PRISK_XLSXWRITER_FUNCTIONS(X) \
  X(workbook_new_opt)                 \
  X(workbook_add_worksheet)           \
  X(workbook_close)                   \
  X(lxw_workbook_free)                \
  X(worksheet_write_string)           \
  X(worksheet_write_number)           \
  X(lxw_strerror)

#define PRISK_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;

struct ZipLibrary {
  PRISK_ZIP_FUNCTIONS(PRISK_LIBRARY_FUNCTION)
};
struct ExpatLibrary {
  PRISK_EXPAT_FUNCTIONS(PRISK_LIBRARY_FUNCTION)
};
struct FreexlLibrary {
  PRISK_FREEXL_FUNCTIONS(PRISK_LIBRARY_FUNCTION)
};
struct XlsxwriterLibrary {
  PRISK_XLSXWRITER_FUNCTIONS(PRISK_LIBRARY_FUNCTION)
};

#undef PRISK_LIBRARY_FUNCTION

// The loaded library, or null when it cannot be loaded; then error (when
// given) says which library and why, as a line of a failure message.
const ZipLibrary* LoadZipLibrary(std::string* error = nullptr);
const ExpatLibrary* LoadExpatLibrary(std::string* error = nullptr);
const FreexlLibrary* LoadFreexlLibrary(std::string* error = nullptr);
const XlsxwriterLibrary* LoadXlsxwriterLibrary(std::string* error = nullptr);

// minizip's own zipOpenNewFileInZip4_64, as libxlsxwriter's dependency:
// null until libxlsxwriter has been loaded (see xlsx_writer.cpp).
void* MinizipOpenNewFileInZip();

}  // namespace prisk
