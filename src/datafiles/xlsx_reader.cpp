// Reading the first worksheet of an Office Open XML workbook (.xlsx): the zip
// archive through libzip, the XML parts through expat, streamed, so that only
// the cells themselves are kept.
//
// The road to the cells: _rels/.rels names the workbook part; its first
// <sheet> gives the relationship id of the first worksheet, which the
// workbook's relationships turn into the part name (relative to the
// workbook's folder, or absolute from the archive's root). The shared-string
// table, when there is one, is found the same way. Elements are recognised by
// their local name, whatever their namespace prefix.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <expat.h>
#include <zip.h>

#include "datafiles/workbook.hpp"
#include "datafiles/workbook_cells.hpp"

namespace prisk {
namespace {

constexpr std::uint32_t kMaxRows = 1048576;
constexpr std::uint32_t kMaxColumns = 16384;

// ---------------------------------------------------------------- zip + xml

class ZipArchive {
 public:
  explicit ZipArchive(const std::string& path) {
    int err = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &err);
  }
  ~ZipArchive() {
    if (zip_) zip_discard(zip_);
  }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  zip_t* get() const { return zip_; }

  bool Has(const std::string& name) const {
    return zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE) >= 0;
  }

  // The XML read from the parts is counted against kMaxWorkbookBytes: a
  // part that would pass it (by the size the archive states for it, or by
  // what its inflation actually gives) is refused and tooLarge set.
  bool Charge(std::uint64_t bytes) const {
    if (bytes > left_) {
      tooLarge = true;
      return false;
    }
    left_ -= bytes;
    return true;
  }
  bool Fits(const std::string& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, name.c_str(), ZIP_FL_NOCASE, &st) != 0) return true;  // zip_fopen will tell
    if ((st.valid & ZIP_STAT_SIZE) && st.size > left_) {
      tooLarge = true;
      return false;
    }
    return true;
  }
  mutable bool tooLarge = false;

 private:
  zip_t* zip_ = nullptr;
  mutable std::uint64_t left_ = kMaxWorkbookBytes;
};

// The local part of a name "prefix:local" (or of a name with no prefix). The
// parts use few namespaces and never two for one local name that matters
// here, so the prefix is simply dropped: "x:c", "c" and "main:c" are cells.
std::string_view LocalName(const XML_Char* name) {
  std::string_view n(name);
  const auto colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The value of the attribute with local name `local`; `qualified` asks for
// one with a prefix (r:id), otherwise one without (r, t, s).
const char* Attribute(const XML_Char** atts, std::string_view local, bool qualified = false) {
  for (int i = 0; atts[i]; i += 2) {
    const std::string_view n(atts[i]);
    const auto colon = n.rfind(':');
    if ((colon != std::string_view::npos) == qualified &&
        (colon == std::string_view::npos ? n : n.substr(colon + 1)) == local) {
      return atts[i + 1];
    }
  }
  return nullptr;
}

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(std::string_view name, const XML_Char** atts) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Characters(std::string_view) {}
  bool failed = false;  // set by a handler that finds the content invalid
};

// Streams one part of the archive through expat into the handler. False when
// the part is missing, unreadable, not well-formed XML or past the budget
// of the archive (then zip.tooLarge).
bool ParsePart(const ZipArchive& zip, const std::string& name, XmlHandler& handler) {
  if (!zip.Fits(name)) return false;
  zip_file_t* file = zip_fopen(zip.get(), name.c_str(), ZIP_FL_NOCASE);
  if (!file) return false;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &handler);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* n, const XML_Char** atts) {
        static_cast<XmlHandler*>(data)->Start(LocalName(n), atts);
      },
      [](void* data, const XML_Char* n) { static_cast<XmlHandler*>(data)->End(LocalName(n)); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
    static_cast<XmlHandler*>(data)->Characters(std::string_view(s, static_cast<std::size_t>(len)));
  });
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  while (ok) {
    const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
    if (got < 0) {
      ok = false;
      break;
    }
    if (!zip.Charge(static_cast<std::uint64_t>(got))) {
      ok = false;
      break;
    }
    const bool last = got == 0;
    if (XML_Parse(parser, buffer.data(), static_cast<int>(got), last) != XML_STATUS_OK) ok = false;
    if (handler.failed) ok = false;
    if (last) break;
  }
  XML_ParserFree(parser);
  zip_fclose(file);
  return ok && !handler.failed;
}

// A part name from a relationship target: absolute ("/xl/worksheets/a.xml")
// from the archive's root, otherwise relative to `folder` ("xl/"); "." and
// ".." steps resolved.
std::string ResolveTarget(std::string_view folder, std::string_view target) {
  std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(folder) + std::string(target);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    const std::string step = joined.substr(start, slash - start);
    if (step == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!step.empty() && step != ".") {
      parts.push_back(step);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string FolderOf(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelsOf(const std::string& part) {
  const auto slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

struct Relationship {
  std::string id, type, target;
  bool external = false;
};

class RelsHandler : public XmlHandler {
 public:
  std::vector<Relationship> rels;
  void Start(std::string_view name, const XML_Char** atts) override {
    if (name != "Relationship") return;
    Relationship r;
    if (const char* v = Attribute(atts, "Id")) r.id = v;
    if (const char* v = Attribute(atts, "Type")) r.type = v;
    if (const char* v = Attribute(atts, "Target")) r.target = v;
    if (const char* v = Attribute(atts, "TargetMode")) r.external = std::string_view(v) == "External";
    rels.push_back(std::move(r));
  }
  void End(std::string_view) override {}
};

bool EndsWith(std::string_view s, std::string_view tail) { return s.ends_with(tail); }

// The relationship id of the first sheet of workbook.xml.
class WorkbookPartHandler : public XmlHandler {
 public:
  std::string firstSheetRel;
  bool found = false;
  void Start(std::string_view name, const XML_Char** atts) override {
    if (found || name != "sheet") return;
    found = true;
    if (const char* v = Attribute(atts, "id", true)) firstSheetRel = v;
  }
  void End(std::string_view) override {}
};

// OOXML escapes characters XML cannot hold as _xHHHH_ (ST_Xstring).
std::string DecodeEscapes(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned cp = 0;
    if (s[i] == '_' && i + 7 <= s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
        std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16).ptr == s.data() + i + 6) {
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
      i += 7;
    } else {
      out += s[i++];
    }
  }
  return out;
}

// ---------------------------------------------------------------- cells

class SharedStringsHandler : public XmlHandler {
 public:
  explicit SharedStringsHandler(CellStore& store, std::vector<CellStore::Span>& strings)
      : store_(store), strings_(strings) {}
  void Start(std::string_view name, const XML_Char**) override {
    if (name == "si") {
      inItem_ = true;
      text_.clear();
    } else if (name == "rPh") {
      ++phonetic_;  // phonetic guides are not part of the text
    } else if (name == "t" && inItem_ && phonetic_ == 0) {
      inText_ = true;
    }
  }
  void End(std::string_view name) override {
    if (name == "t") {
      inText_ = false;
    } else if (name == "rPh") {
      --phonetic_;
    } else if (name == "si") {
      CellStore::Span span;
      if (!store_.AddText(DecodeEscapes(text_), span)) failed = true;
      strings_.push_back(span);
      inItem_ = false;
    }
  }
  void Characters(std::string_view s) override {
    if (inText_) text_.append(s);
  }

 private:
  CellStore& store_;
  std::vector<CellStore::Span>& strings_;
  std::string text_;
  bool inItem_ = false, inText_ = false;
  int phonetic_ = 0;
};

// Column and row of a reference such as "B7" ("$B$7" tolerated); false if it
// is not one.
bool ParseReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
  std::size_t i = 0;
  if (i < ref.size() && ref[i] == '$') ++i;
  std::uint32_t c = 0;
  const std::size_t lettersStart = i;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && i - lettersStart < 4) {
    c = c * 26 + static_cast<std::uint32_t>((ref[i] | 0x20) - 'a' + 1);
    ++i;
  }
  if (i == lettersStart) return false;
  if (i < ref.size() && ref[i] == '$') ++i;
  std::uint32_t r = 0;
  const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
  if (res.ec != std::errc() || res.ptr != ref.data() + ref.size()) return false;
  column = c;
  row = r;
  return true;
}

class SheetHandler : public XmlHandler {
 public:
  SheetHandler(CellStore& store, const std::vector<CellStore::Span>& shared)
      : store_(store), shared_(shared) {}

  void Start(std::string_view name, const XML_Char** atts) override {
    if (name == "sheetData") {
      inData_ = true;
    } else if (!inData_) {
      return;
    } else if (name == "row") {
      std::uint32_t r = row_ + 1;
      if (const char* v = Attribute(atts, "r")) {
        const std::string_view s(v);
        if (std::from_chars(s.data(), s.data() + s.size(), r).ptr != s.data() + s.size()) {
          failed = true;
        }
      }
      row_ = r;
      column_ = 0;
    } else if (name == "c") {
      inCell_ = true;
      value_.clear();
      inlineText_.clear();
      hasValue_ = false;
      std::uint32_t c = column_ + 1, r = row_;
      if (const char* v = Attribute(atts, "r")) {
        if (!ParseReference(v, c, r)) failed = true;
      }
      cellColumn_ = c;
      cellRow_ = r;
      column_ = c;
      if (r != row_) row_ = r;
      const char* t = Attribute(atts, "t");
      type_ = t ? std::string(t) : std::string("n");
    } else if (!inCell_) {
      return;
    } else if (name == "v") {
      inValue_ = true;
      hasValue_ = true;
    } else if (name == "rPh") {
      ++phonetic_;
    } else if (name == "t" && phonetic_ == 0) {
      inInlineText_ = true;
      hasValue_ = true;
    }
  }

  void End(std::string_view name) override {
    if (name == "sheetData") {
      inData_ = false;
    } else if (name == "v") {
      inValue_ = false;
    } else if (name == "t") {
      inInlineText_ = false;
    } else if (name == "rPh") {
      --phonetic_;
    } else if (name == "c" && inCell_) {
      inCell_ = false;
      StoreCell();
    }
  }

  void Characters(std::string_view s) override {
    if (inValue_) value_.append(s);
    else if (inInlineText_) inlineText_.append(s);
  }

 private:
  void StoreCell() {
    if (!hasValue_) return;  // a cell with a style and no value is empty
    if (cellRow_ < 1 || cellRow_ > kMaxRows || cellColumn_ < 1 || cellColumn_ > kMaxColumns) {
      failed = true;
      return;
    }
    CellStore::Span text;
    if (type_ == "s") {
      std::uint32_t index = 0;
      const auto r = std::from_chars(value_.data(), value_.data() + value_.size(), index);
      if (r.ec != std::errc() || index >= shared_.size()) {
        failed = true;
        return;
      }
      store_.Add(cellRow_, cellColumn_, CellValue::Kind::Text, shared_[index]);
    } else if (type_ == "inlineStr") {
      if (!store_.AddText(DecodeEscapes(inlineText_), text)) failed = true;
      store_.Add(cellRow_, cellColumn_, CellValue::Kind::Text, text);
    } else if (type_ == "str" || type_ == "d") {
      if (!store_.AddText(DecodeEscapes(value_), text)) failed = true;
      store_.Add(cellRow_, cellColumn_, CellValue::Kind::Text, text);
    } else if (type_ == "e") {
      if (!store_.AddText(value_, text)) failed = true;
      store_.Add(cellRow_, cellColumn_, CellValue::Kind::Error, text);
    } else if (type_ == "b") {
      store_.Add(cellRow_, cellColumn_, CellValue::Kind::Boolean, (value_ == "1" || value_ == "true") ? 1 : 0);
    } else {
      // Numbers are written with a point and an optional exponent, never
      // in the user's notation: from_chars, not the C library's strtod.
      std::string_view v(value_);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\r' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r' || v.back() == '\t')) v.remove_suffix(1);
      if (v.empty()) return;
      if (v.front() == '+') v.remove_prefix(1);
      double x = 0;
      const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size()) {
        failed = true;
        return;
      }
      store_.Add(cellRow_, cellColumn_, CellValue::Kind::Number, x);
    }
  }

  CellStore& store_;
  const std::vector<CellStore::Span>& shared_;
  bool inData_ = false, inCell_ = false, inValue_ = false, inInlineText_ = false, hasValue_ = false;
  int phonetic_ = 0;
  std::uint32_t row_ = 0, column_ = 0, cellRow_ = 0, cellColumn_ = 0;
  std::string type_, value_, inlineText_;
};

// ---------------------------------------------------------------- reader

class XlsxReader : public WorkbookReader {
 public:
  CellStore cells;

  std::string CellText(int column, int row) const override {
    return CellValueText(cells.Find(column, row));
  }
  bool CellNumber(int column, int row, char decimalSeparator, double& value) const override {
    return CellValueNumber(cells.Find(column, row), decimalSeparator, value);
  }
};

bool ReadRels(const ZipArchive& zip, const std::string& part, std::vector<Relationship>& rels) {
  RelsHandler h;
  if (!ParsePart(zip, RelsOf(part), h)) return false;
  rels = std::move(h.rels);
  return true;
}

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsxWorkbook(const std::string& path, std::string& error) {
  ZipArchive zip(path);
  if (!zip.get()) {
    error = WorkbookFailure(zip.tooLarge ? kTooLarge : kDamagedWorkbook, path);
    return nullptr;
  }
  // The workbook part: named by the package relationships, usually xl/workbook.xml.
  std::string workbookPart = "xl/workbook.xml";
  {
    RelsHandler h;
    if (ParsePart(zip, "_rels/.rels", h)) {
      for (const auto& r : h.rels) {
        if (EndsWith(r.type, "/officeDocument") && !r.external) {
          workbookPart = ResolveTarget("", r.target);
          break;
        }
      }
    }
  }
  if (!zip.Has(workbookPart)) {
    error = WorkbookFailure("IL FILE NON E' UNA CARTELLA DI LAVORO EXCEL (.xlsx O .xls)", path);
    return nullptr;
  }
  WorkbookPartHandler wb;
  std::vector<Relationship> rels;
  if (!ParsePart(zip, workbookPart, wb) || !ReadRels(zip, workbookPart, rels)) {
    error = WorkbookFailure(zip.tooLarge ? kTooLarge : kDamagedWorkbook, path);
    return nullptr;
  }
  const std::string folder = FolderOf(workbookPart);
  std::string sheetPart, stringsPart;
  for (const auto& r : rels) {
    if (r.external) continue;
    if (wb.found && r.id == wb.firstSheetRel) sheetPart = ResolveTarget(folder, r.target);
    if (EndsWith(r.type, "/sharedStrings")) stringsPart = ResolveTarget(folder, r.target);
  }
  if (sheetPart.empty() || !zip.Has(sheetPart)) {
    error = WorkbookFailure(kNoFirstSheet, path);
    return nullptr;
  }
  auto reader = std::make_unique<XlsxReader>();
  std::vector<CellStore::Span> shared;
  if (!stringsPart.empty() && zip.Has(stringsPart)) {
    SharedStringsHandler h(reader->cells, shared);
    if (!ParsePart(zip, stringsPart, h)) {
      error = WorkbookFailure(zip.tooLarge ? kTooLarge : kDamagedWorkbook, path);
      return nullptr;
    }
  }
  SheetHandler sheet(reader->cells, shared);
  if (!ParsePart(zip, sheetPart, sheet)) {
    error = WorkbookFailure(zip.tooLarge ? kTooLarge : kDamagedWorkbook, path);
    return nullptr;
  }
  reader->cells.Finish();
  return reader;
}

}  // namespace prisk
