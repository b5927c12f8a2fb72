#pragma once
// The Workbook stream of a legacy .xls file, taken out of its compound file
// (OLE2 structured storage, Microsoft's [MS-CFB]) through libgsf.

#include <string>

namespace prisk {

enum class XlsStreamStatus {
  Ok,
  CannotOpen,  // the file cannot be opened or read (errnum says why)
  TooLarge,    // past kMaxWorkbookBytes, refused before it is read
  Damaged,     // the container does not hold together, or holds no Workbook stream
};

// Reads the file at `path` and gives its "Workbook" stream (the name
// compared without regard to case) whole in `stream`.
XlsStreamStatus ReadXlsWorkbookStream(const std::string& path, std::string& stream, int& errnum);

}  // namespace prisk
