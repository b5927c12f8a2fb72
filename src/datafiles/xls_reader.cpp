// Reading the first worksheet of a legacy BIFF8 workbook (.xls) through
// libfreexl, which parses the compound file and its cells when it opens it
// and then answers each cell by row and column. Formula cells, which
// libfreexl leaves empty, give their stored results (xls_formulas.hpp).

#include <string>

#include "datafiles/workbook.hpp"
#include "datafiles/workbook_cells.hpp"
#include "datafiles/workbook_libraries.hpp"
#include "datafiles/xls_formulas.hpp"

namespace prisk {
namespace {

// The library, loaded by OpenXlsWorkbook before anything else is read.
const FreexlLibrary& Freexl() { return *LoadFreexlLibrary(); }

class XlsReader : public WorkbookReader {
 public:
  explicit XlsReader(const void* handle) : handle_(handle) {}
  ~XlsReader() override { Freexl().freexl_close(handle_); }
  XlsReader(const XlsReader&) = delete;
  XlsReader& operator=(const XlsReader&) = delete;

  bool SelectFirstSheet() {
    unsigned int sheets = 0;
    if (Freexl().freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
      return false;
    }
    if (Freexl().freexl_select_active_worksheet(handle_, 0) != FREEXL_OK) return false;
    return Freexl().freexl_worksheet_dimensions(handle_, &rows_, &columns_) == FREEXL_OK;
  }

  XlsFormulaResults formulas;

  std::string CellText(int column, int row) const override {
    return CellValueText(Get(column, row));
  }
  bool CellNumber(int column, int row, char decimalSeparator, double& value) const override {
    return CellValueNumber(Get(column, row), decimalSeparator, value);
  }

 private:
  CellValue Get(int column, int row) const {
    CellValue v;
    if (!formulas.empty() && column >= 1 && row >= 1) {
      const auto it = formulas.find(XlsCellKey(static_cast<std::uint32_t>(row - 1),
                                               static_cast<std::uint32_t>(column - 1)));
      if (it != formulas.end()) {
        v.kind = it->second.kind;
        v.number = it->second.number;
        v.text = it->second.text;
        return v;
      }
    }
    if (column < 1 || row < 1 || static_cast<unsigned>(row) > rows_ ||
        static_cast<unsigned>(column) > columns_) {
      return v;
    }
    FreeXL_CellValue cell;
    if (Freexl().freexl_get_cell_value(handle_, static_cast<unsigned>(row - 1),
                              static_cast<unsigned short>(column - 1), &cell) != FREEXL_OK) {
      return v;
    }
    switch (cell.type) {
      case FREEXL_CELL_INT:
        v.kind = CellValue::Kind::Number;
        v.number = cell.value.int_value;
        break;
      case FREEXL_CELL_DOUBLE:
        v.kind = CellValue::Kind::Number;
        v.number = cell.value.double_value;
        break;
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME:
        v.kind = CellValue::Kind::Text;
        v.text = cell.value.text_value ? cell.value.text_value : "";
        break;
      default:
        break;
    }
    return v;
  }

  const void* handle_;
  unsigned int rows_ = 0;
  unsigned short columns_ = 0;
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsWorkbook(const std::string& path, std::string& error) {
  std::string missing;
  if (LoadFreexlLibrary(&missing) == nullptr) {
    error = WorkbookFailure(missing, path);
    return nullptr;
  }
  XlsFormulaResults formulas;
  if (!ReadXlsFormulaResults(path, formulas)) {
    error = WorkbookFailure(kDamagedWorkbook, path);
    return nullptr;
  }
  const void* handle = nullptr;
  const int ret = Freexl().freexl_open(path.c_str(), &handle);
  if (ret != FREEXL_OK) {
    if (handle) Freexl().freexl_close(handle);
    error = WorkbookFailure(kDamagedWorkbook, path);
    return nullptr;
  }
  auto reader = std::make_unique<XlsReader>(handle);
  if (!reader->SelectFirstSheet()) {
    error = WorkbookFailure(kNoFirstSheet, path);
    return nullptr;
  }
  reader->formulas = std::move(formulas);
  return reader;
}

}  // namespace prisk
