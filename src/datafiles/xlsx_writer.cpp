// Writing an Office Open XML workbook (.xlsx) through libxlsxwriter in its
// constant-memory mode: each row goes to a temporary file as soon as the next
// row begins, so memory does not grow with the row count (texts become inline
// strings). libxlsxwriter assembles the archive in an anonymous in-memory
// file; the archive is then copied to a temporary file beside the chosen
// one, which takes the chosen name only when it has been written and
// checked.
//
// libxlsxwriter prints its own "[ERROR] ..." lines on the standard error
// when a file operation of its own fails, and has no setting against it (nor,
// in Debian's 1.1.4, an output to memory). So nothing it does can fail in a
// way it reports: its temporary files go to the chosen file's folder, where
// our own temporary file has just been created (and a write to them that a
// full disk cuts short is found by the check of the saved sheet), and the
// archive goes to memory, which a full disk does not affect. Writing the
// archive to the disk is our part, and so is the message when it fails.
//
// libxlsxwriter formats numbers with the C library's printf, which follows
// the numeric locale: under a decimal-comma locale it would write
// "4512345,678" into the XML. Every call into the library therefore runs
// with the thread's locale switched to "C" (uselocale), restored after it.

#include <locale.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/text_file.hpp"
#include "datafiles/workbook.hpp"
#include "datafiles/text_encoding.hpp"
#include "datafiles/workbook_cells.hpp"

namespace prisk {
namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr std::size_t kMaxTextChars = 32767;

// The thread runs with the "C" locale while the guard lives.
class CLocaleGuard {
 public:
  CLocaleGuard() {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale) previous_ = uselocale(cLocale);
  }
  ~CLocaleGuard() {
    if (previous_) uselocale(previous_);
  }
  CLocaleGuard(const CLocaleGuard&) = delete;
  CLocaleGuard& operator=(const CLocaleGuard&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

// Characters of a UTF-8 text (code points).
std::size_t CharCount(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// XML 1.0 cannot hold control characters other than tab, line feed and
// carriage return; OOXML writes them as _xHHHH_ escapes (which a literal
// "_x" sequence needs too, so that it reads back unchanged).
std::string EscapeForXml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    const bool literalEscape = c == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
                               std::all_of(s.begin() + i + 2, s.begin() + i + 6,
                                           [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); });
    if (control || literalEscape) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "_x00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

class XlsxWriter : public WorkbookWriter {
 public:
  explicit XlsxWriter(std::string path) : path_(std::move(path)) {
    temp_ = TemporaryFile(path_);
    if (!temp_.ok()) {
      Fail(SystemReason(temp_.error()));
      return;
    }
    // libxlsxwriter keeps its temporary files in the folder just shown to
    // take a new file, and assembles the archive in memory: none of its
    // own file operations can then fail for a reason our message would
    // not give (and it would print its own on the terminal).
    const std::string& temp = temp_.path();
    const auto slash = temp.find_last_of('/');
    tmpdir_ = slash == std::string::npos ? std::string(".") : temp.substr(0, std::max<std::size_t>(slash, 1));
    if (archive_.ok()) {
      archivePath_ = archive_.path();
    } else {
      temp_.Close();  // the library writes it by name
      archivePath_ = temp_.path();
    }
    CLocaleGuard c;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir_.data();
    book_ = workbook_new_opt(archivePath_.c_str(), &options);
    if (book_) sheet_ = workbook_add_worksheet(book_, "Foglio1");
    if (!sheet_) Fail("");
  }

  ~XlsxWriter() override {
    if (book_) {
      // Never saved: free the workbook and its temporary files.
      lxw_workbook_free(book_);
    }
  }

  void WriteText(int row, int column, std::string_view utf8) override {
    if (!Place(row, column)) return;
    if (utf8.empty()) return;  // an empty text leaves the cell empty
    const std::string text = EscapeForXml(ValidUtf8(utf8));
    if (CharCount(utf8) > kMaxTextChars) {
      Fail("LA CELLA " + CellAddress(column, row) + " CONTIENE UN TESTO TROPPO LUNGO");
      return;
    }
    CLocaleGuard c;
    Check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row - 1),
                                 static_cast<lxw_col_t>(column - 1), text.c_str(), nullptr));
    Count(column);
  }

  void WriteNumber(int row, int column, double value) override {
    if (!Place(row, column)) return;
    if (!std::isfinite(value)) {
      // A spreadsheet cell cannot hold it: its error text keeps the file valid.
      WriteText(row, column, NumberCellText(value));
      return;
    }
    CLocaleGuard c;
    Check(worksheet_write_number(sheet_, static_cast<lxw_row_t>(row - 1),
                                 static_cast<lxw_col_t>(column - 1), value, nullptr));
    Count(column);
  }

  bool Save(std::string& error) override { return Finish(error) && Commit(error); }

  bool Finish(std::string& error) override {
    error.clear();
    if (!failed_ && book_) {
      lxw_error err;
      {
        CLocaleGuard c;
        errno = 0;
        err = workbook_close(book_);
      }
      book_ = nullptr;
      if (err != LXW_NO_ERROR) {
        Fail(errno ? SystemReason(errno) : std::string(lxw_strerror(err)));
      } else {
        CountRow();
        int error = 0;
        if (archive_.ok() && !archive_.CopyTo(temp_, error)) Fail(SystemReason(error));
        if (!failed_ && !Verify()) Fail("IL FILE SCRITTO E' INCOMPLETO");
      }
    }
    // On the disk before it takes the chosen name.
    if (!failed_ && !temp_.Finish()) Fail(SystemReason(temp_.error()));
    return Failure(error);
  }

  bool Commit(std::string& error) override {
    error.clear();
    if (!failed_ && !temp_.Commit()) Fail(SystemReason(temp_.error()));
    return Failure(error);
  }

 private:
  void Fail(std::string reason) {
    if (!failed_) reason_ = std::move(reason);
    failed_ = true;
  }
  // False, with the message of the first failure in `error`, after one.
  bool Failure(std::string& error) {
    if (!failed_) return true;
    temp_.Discard();
    error = WorkbookFailure(kCannotSave, path_);
    if (!reason_.empty()) error += "\n" + reason_;
    return false;
  }
  void Check(lxw_error err) {
    if (err != LXW_NO_ERROR) Fail(lxw_strerror(err));
  }

  // Checks the order of rows and the limits of the format before a cell.
  bool Place(int row, int column) {
    if (failed_) return false;
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) {
      Fail("LA CELLA DI RIGA " + std::to_string(row) + " E COLONNA " + std::to_string(column) +
           " E' FUORI DAL FOGLIO");
      return false;
    }
    if (row < row_) {
      Fail("LE RIGHE NON SONO STATE SCRITTE IN ORDINE (RIGA " + std::to_string(row) + ")");
      return false;
    }
    if (row != row_) {
      CountRow();
      row_ = row;
    }
    return true;
  }

  // Distinct cells written, to compare with the cells found in the saved
  // file: a row dropped by a failed write of the temporary files shows there.
  void Count(int column) { columns_.push_back(column); }
  void CountRow() {
    std::sort(columns_.begin(), columns_.end());
    cells_ += static_cast<std::size_t>(std::unique(columns_.begin(), columns_.end()) - columns_.begin());
    columns_.clear();
  }

  // The saved archive is consistent and its sheet holds every cell written.
  bool Verify() const {
    int err = 0;
    zip_t* zip = zip_open(temp_.path().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!zip) return false;
    std::size_t found = 0;
    bool ok = false;
    if (zip_file_t* f = zip_fopen(zip, "xl/worksheets/sheet1.xml", 0)) {
      std::vector<char> buf(1 << 16);
      // "<c " opens a cell; the last two bytes of a block are carried over
      // so that a tag split between blocks is found too.
      std::size_t carried = 0;
      ok = true;
      while (true) {
        const zip_int64_t got = zip_fread(f, buf.data() + carried, buf.size() - carried);
        if (got < 0) ok = false;
        if (got <= 0) break;
        const char* p = buf.data();
        const char* end = buf.data() + carried + static_cast<std::size_t>(got);
        while (end - p >= 3) {
          p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p - 2)));
          if (!p) {
            p = end - 2;
            break;
          }
          if (p[1] == 'c' && p[2] == ' ') ++found;
          ++p;
        }
        carried = static_cast<std::size_t>(end - p);
        std::memmove(buf.data(), p, carried);
      }
      zip_fclose(f);
    }
    zip_discard(zip);
    return ok && found == cells_;
  }

  std::string path_;
  TemporaryFile temp_;
  MemoryFile archive_;       // the archive, when the system can keep it in memory
  std::string archivePath_;  // where libxlsxwriter writes the archive
  std::string tmpdir_;       // where it keeps its temporary files
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  int row_ = 0;
  std::vector<int> columns_;
  std::size_t cells_ = 0;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace

std::unique_ptr<WorkbookWriter> CreateXlsxWorkbook(const std::string& path) {
  return std::make_unique<XlsxWriter>(path);
}

}  // namespace prisk
