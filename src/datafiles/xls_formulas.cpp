// The compound file (Microsoft's [MS-CFB]) is read whole: the FAT from the
// header's DIFAT and the DIFAT sectors, the directory chain, then the
// Workbook stream from the FAT (or, when it is smaller than the mini-stream
// cut-off, from the mini stream of the root entry). The BIFF8 records of the
// stream ([MS-XLS]) give the first worksheet's offset (BOUNDSHEET) and its
// FORMULA and STRING records. Every offset and chain taken from the file is
// checked against the file's size and length, so a damaged file ends the
// reading, never the program.

#include "datafiles/xls_formulas.hpp"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace prisk {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMaxRegular = 0xFFFFFFFA;

std::uint16_t U16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}
std::uint32_t U32(std::string_view s, std::size_t at) {
  return U16(s, at) | (std::uint32_t{U16(s, at + 2)} << 16);
}

class CompoundFile {
 public:
  explicit CompoundFile(std::string bytes) : file_(std::move(bytes)) {}

  bool Load() {
    if (file_.size() < 512 || std::memcmp(file_.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) {
      return false;
    }
    const unsigned shift = U16(file_, 30);
    if (U16(file_, 28) != 0xFFFE || (shift != 9 && shift != 12)) return false;
    sector_ = std::size_t{1} << shift;
    miniSector_ = std::size_t{1} << U16(file_, 32);
    if (miniSector_ != 64) return false;
    const std::uint32_t fatSectors = U32(file_, 44);
    const std::uint32_t firstDir = U32(file_, 48);
    miniCutoff_ = U32(file_, 56);
    const std::uint32_t firstMiniFat = U32(file_, 60);
    std::uint32_t difat = U32(file_, 68);
    if (fatSectors > file_.size() / sector_ + 1) return false;

    // The FAT sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<std::uint32_t> fatIds;
    for (std::size_t i = 0; i < 109 && fatIds.size() < fatSectors; ++i) fatIds.push_back(U32(file_, 76 + 4 * i));
    const std::size_t perSector = sector_ / 4;
    std::size_t guard = 0;
    while (fatIds.size() < fatSectors && difat <= kMaxRegular) {
      if (++guard > file_.size() / sector_ || !Valid(difat)) return false;
      const std::size_t at = Offset(difat);
      for (std::size_t k = 0; k + 1 < perSector && fatIds.size() < fatSectors; ++k) {
        fatIds.push_back(U32(file_, at + 4 * k));
      }
      difat = U32(file_, at + sector_ - 4);
    }
    if (fatIds.size() < fatSectors) return false;
    for (std::uint32_t id : fatIds) {
      if (!Valid(id)) return false;
      const std::size_t at = Offset(id);
      for (std::size_t k = 0; k < perSector; ++k) fat_.push_back(U32(file_, at + 4 * k));
    }
    if (!Chain(firstDir, dir_)) return false;
    if (firstMiniFat <= kMaxRegular) {
      std::string miniFatBytes;
      if (!Chain(firstMiniFat, miniFatBytes)) return false;
      for (std::size_t k = 0; k + 4 <= miniFatBytes.size(); k += 4) miniFat_.push_back(U32(miniFatBytes, k));
    }
    return DirectoryHoldsTogether();
  }

  // Every directory entry has a well-formed name, a known type, links inside
  // the directory and, for a stream, a chain long enough for its size.
  bool DirectoryHoldsTogether() {
    const std::size_t entries = dir_.size() / 128;
    if (entries == 0 || static_cast<unsigned char>(dir_[66]) != 5) return false;
    rootStart_ = U32(dir_, 116);
    for (std::size_t e = 0; e < entries; ++e) {
      const std::size_t at = e * 128;
      const std::uint16_t nameBytes = U16(dir_, at + 64);
      const unsigned type = static_cast<unsigned char>(dir_[at + 66]);
      if (type == 0) continue;
      if (type != 1 && type != 2 && type != 5) return false;
      if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0 || U16(dir_, at + nameBytes - 2) != 0) {
        return false;
      }
      for (std::size_t link = 68; link <= 76; link += 4) {
        const std::uint32_t id = U32(dir_, at + link);
        if (id != 0xFFFFFFFF && id >= entries) return false;
      }
      if (type == 2 || type == 5) {
        const std::uint32_t size = U32(dir_, at + 120);
        std::string data;
        const bool mini = type == 2 && size < miniCutoff_;
        if (mini ? !MiniStream(U32(dir_, at + 116), size, data) : !Chain(U32(dir_, at + 116), data)) {
          return false;
        }
        if (data.size() < size) return false;
      }
    }
    return true;
  }

  // The stream named `name` (the first directory entry of that name).
  bool Stream(std::u16string_view name, std::string& out) {
    for (std::size_t at = 0; at + 128 <= dir_.size(); at += 128) {
      const std::uint16_t nameBytes = U16(dir_, at + 64);
      const unsigned type = static_cast<unsigned char>(dir_[at + 66]);
      if (type != 2 || nameBytes != (name.size() + 1) * 2) continue;
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i) {
        char16_t c = static_cast<char16_t>(U16(dir_, at + 2 * i));
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        char16_t n = name[i];
        if (n >= u'a' && n <= u'z') n = static_cast<char16_t>(n - 32);
        same = c == n;
      }
      if (!same) continue;
      const std::uint32_t start = U32(dir_, at + 116);
      const std::uint32_t size = U32(dir_, at + 120);
      if (size < miniCutoff_) return MiniStream(start, size, out);
      return Chain(start, out) && Trim(out, size);
    }
    return false;
  }

 private:
  bool Valid(std::uint32_t id) const { return id <= kMaxRegular && Offset(id) + sector_ <= file_.size(); }
  std::size_t Offset(std::uint32_t id) const { return (std::size_t{id} + 1) * sector_; }

  static bool Trim(std::string& s, std::size_t size) {
    if (s.size() < size) return false;
    s.resize(size);
    return true;
  }

  bool Chain(std::uint32_t id, std::string& out) const {
    const auto& fat = fat_;
    out.clear();
    std::size_t steps = 0;
    while (id != kEndOfChain) {
      if (!Valid(id) || id >= fat.size() || ++steps > fat.size()) return false;
      out.append(file_, Offset(id), sector_);
      id = fat[id];
    }
    return true;
  }

  bool MiniStream(std::uint32_t id, std::size_t size, std::string& out) {
    if (!miniLoaded_) {
      if (rootStart_ <= kMaxRegular && !Chain(rootStart_, mini_)) return false;
      miniLoaded_ = true;
    }
    return MiniChain(mini_, id, size, out);
  }

  bool MiniChain(const std::string& mini, std::uint32_t id, std::size_t size, std::string& out) const {
    out.clear();
    std::size_t steps = 0;
    while (id != kEndOfChain && out.size() < size) {
      const std::size_t at = std::size_t{id} * miniSector_;
      if (id >= miniFat_.size() || at + miniSector_ > mini.size() || ++steps > miniFat_.size()) return false;
      out.append(mini, at, miniSector_);
      id = miniFat_[id];
    }
    return Trim(out, size);
  }

  std::string file_;
  std::size_t sector_ = 512, miniSector_ = 64;
  std::uint32_t miniCutoff_ = 4096, rootStart_ = kEndOfChain;
  std::vector<std::uint32_t> fat_, miniFat_;
  std::string dir_, mini_;
  bool miniLoaded_ = false;
};

// The text of a STRING record body and its CONTINUE parts: length, flags,
// then one or two bytes per character; each CONTINUE starts with the flags.
std::string BiffString(const std::vector<std::string_view>& parts) {
  if (parts.empty() || parts[0].size() < 3) return {};
  std::size_t remaining = U16(parts[0], 0);
  std::u16string units;
  for (std::size_t p = 0; p < parts.size() && remaining > 0; ++p) {
    const std::string_view body = parts[p];
    std::size_t at = p == 0 ? 2 : 0;
    if (at >= body.size()) break;
    const bool wide = body[at] & 1;
    ++at;
    while (remaining > 0 && at + (wide ? 2 : 1) <= body.size()) {
      units += wide ? static_cast<char16_t>(U16(body, at)) : static_cast<char16_t>(static_cast<unsigned char>(body[at]));
      at += wide ? 2 : 1;
      --remaining;
    }
  }
  std::string utf8;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t cp = units[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (cp >> 18));
      utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return utf8;
}

// The bodies of a record and of the CONTINUE records that follow it.
std::vector<std::string_view> WithContinues(std::string_view s, std::size_t at) {
  std::vector<std::string_view> parts;
  parts.push_back(s.substr(at + 4, U16(s, at + 2)));
  at += 4 + U16(s, at + 2);
  while (at + 4 <= s.size() && U16(s, at) == 0x003C && at + 4 + U16(s, at + 2) <= s.size()) {
    parts.push_back(s.substr(at + 4, U16(s, at + 2)));
    at += 4 + U16(s, at + 2);
  }
  return parts;
}

// The SST record at `at` with its CONTINUE records holds all the strings it
// announces (each: length, flags, optional run and extension counts, the
// characters, possibly continued with a fresh flags byte, then the runs and
// the extension); `unique` is their number.
bool SstHoldsTogether(std::string_view s, std::size_t at, std::uint32_t& unique) {
  const auto parts = WithContinues(s, at);
  if (parts[0].size() < 8) return false;
  unique = U32(parts[0], 4);
  std::size_t p = 0, o = 8;
  auto room = [&](std::size_t n) {
    if (o == parts[p].size() && p + 1 < parts.size()) ++p, o = 0;
    return o + n <= parts[p].size();
  };
  auto skip = [&](std::size_t n) {  // bytes that may run over CONTINUE records
    while (n > 0) {
      if (o == parts[p].size()) {
        if (++p >= parts.size()) return false;
        o = 0;
      }
      const std::size_t k = std::min(n, parts[p].size() - o);
      o += k;
      n -= k;
    }
    return true;
  };
  for (std::uint32_t i = 0; i < unique; ++i) {
    if (!room(3)) return false;
    std::size_t chars = U16(parts[p], o);
    const unsigned flags = static_cast<unsigned char>(parts[p][o + 2]);
    o += 3;
    std::size_t runs = 0, extension = 0;
    if (flags & 0x08) {
      if (!room(2)) return false;
      runs = U16(parts[p], o);
      o += 2;
    }
    if (flags & 0x04) {
      if (!room(4)) return false;
      extension = U32(parts[p], o);
      o += 4;
    }
    bool wide = flags & 0x01;
    while (chars > 0) {
      if (o == parts[p].size()) {
        if (++p >= parts.size() || parts[p].empty()) return false;
        wide = parts[p][0] & 0x01;
        o = 1;
      }
      const std::size_t unit = wide ? 2 : 1;
      const std::size_t n = std::min(chars, (parts[p].size() - o) / unit);
      if (n == 0) return false;
      o += n * unit;
      chars -= n;
    }
    if (!skip(runs * 4) || !skip(extension)) return false;
  }
  return true;
}

// A cell record of a worksheet is long enough and lies inside the sheet's
// DIMENSIONS; a LABELSST names a string of the table.
bool CellHoldsTogether(std::uint16_t type, std::string_view body, bool dimensions, std::uint32_t rows,
                       std::uint32_t columns, std::uint32_t strings) {
  std::size_t minimum = 0;
  switch (type) {
    case 0x0203: minimum = 14; break;  // NUMBER
    case 0x027E: minimum = 10; break;  // RK
    case 0x00FD: minimum = 10; break;  // LABELSST
    case 0x0205: minimum = 8; break;   // BOOLERR
    case 0x0006: minimum = 20; break;  // FORMULA
    case 0x0201: minimum = 6; break;   // BLANK
    case 0x0204:                       // LABEL
    case 0x00D6: minimum = 9; break;   // RSTRING
    case 0x00BD:                       // MULRK
    case 0x00BE: minimum = 6; break;   // MULBLANK
    default: return true;
  }
  if (!dimensions || body.size() < minimum) return false;
  const std::uint32_t row = U16(body, 0), column = U16(body, 2);
  if (row >= rows || column >= columns) return false;
  if (type == 0x00BD || type == 0x00BE) {
    const std::size_t unit = type == 0x00BD ? 6 : 2;
    const std::uint32_t last = U16(body, body.size() - 2);
    return last >= column && last < columns && body.size() == 6 + (last - column + 1) * unit;
  }
  if (type == 0x00FD) return U32(body, 6) < strings;
  if (type == 0x0204 || type == 0x00D6) {
    const std::size_t chars = U16(body, 6);
    return 9 + chars * ((body[8] & 0x01) ? 2 : 1) <= body.size();
  }
  return true;
}

const char* ErrorText(unsigned code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
  }
}

}  // namespace

bool ReadXlsFormulaResults(const std::string& path, XlsFormulaResults& results) {
  results.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string bytes;
  char buf[1 << 16];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
  std::fclose(f);

  CompoundFile cfb(std::move(bytes));
  std::string stream;
  if (!cfb.Load() || !(cfb.Stream(u"Workbook", stream) || cfb.Stream(u"Book", stream))) return false;
  const std::string_view s(stream);

  // The globals substream and every sheet substream its BOUNDSHEET records
  // point to must begin with a BOF and hold whole records up to their EOF;
  // the shared-string table must hold its strings whole, and every cell
  // must lie inside its sheet's DIMENSIONS and name an existing string.
  std::vector<std::size_t> sheets;
  std::uint32_t strings = 0;
  auto holds = [&](std::size_t at, bool globals) {
    if (at + 4 > s.size() || U16(s, at) != 0x0809) return false;
    std::uint32_t rows = 0, columns = 0;
    bool dimensions = false;
    while (at + 4 <= s.size()) {
      const std::uint16_t type = U16(s, at), length = U16(s, at + 2);
      if (length > 8224 || at + 4 + length > s.size()) return false;
      const std::string_view body = s.substr(at + 4, length);
      if (globals) {
        if (type == 0x0085) {
          if (length < 8) return false;
          sheets.push_back(U32(body, 0));
        } else if (type == 0x00FC && !SstHoldsTogether(s, at, strings)) {
          return false;
        }
      } else if (type == 0x0200) {
        if (length < 14) return false;
        rows = U32(body, 4);
        columns = U16(body, 10);
        dimensions = true;
      } else if (!CellHoldsTogether(type, body, dimensions, rows, columns, strings)) {
        return false;
      }
      if (type == 0x000A) return true;
      at += 4 + length;
    }
    return false;
  };
  if (!holds(0, true) || sheets.empty()) return false;
  for (std::size_t sheet : sheets) {
    if (!holds(sheet, false)) return false;
  }
  const std::size_t sheet = sheets.front();
  std::size_t at;

  std::uint64_t pendingText = 0;
  bool waitingForText = false;
  at = sheet;
  bool first = true;
  while (at + 4 <= s.size()) {
    const std::uint16_t type = U16(s, at), length = U16(s, at + 2);
    if (at + 4 + length > s.size()) return false;
    const std::string_view body = s.substr(at + 4, length);
    at += 4 + length;
    if (first) {
      if (type != 0x0809) return false;  // the sheet begins with its BOF
      first = false;
      continue;
    }
    if (type == 0x000A) break;
    if (type == 0x0006 && body.size() >= 20) {
      const std::uint64_t key = XlsCellKey(U16(body, 0), U16(body, 2));
      XlsFormulaResult r;
      waitingForText = false;
      if (U16(body, 12) == 0xFFFF) {
        switch (static_cast<unsigned char>(body[6])) {
          case 0:  // the text follows in a STRING record
            waitingForText = true;
            pendingText = key;
            r.kind = CellValue::Kind::Text;
            break;
          case 1:
            r.kind = CellValue::Kind::Boolean;
            r.number = body[8] ? 1 : 0;
            break;
          case 2:
            r.kind = CellValue::Kind::Error;
            r.text = ErrorText(static_cast<unsigned char>(body[8]));
            break;
          default:  // an empty text
            break;
        }
      } else {
        r.kind = CellValue::Kind::Number;
        std::uint64_t bits = U32(body, 6) | (std::uint64_t{U32(body, 10)} << 32);
        std::memcpy(&r.number, &bits, 8);
      }
      results[key] = std::move(r);
    } else if (type == 0x0207 && waitingForText) {
      std::vector<std::string_view> parts{body};
      while (at + 4 <= s.size() && U16(s, at) == 0x003C) {
        const std::uint16_t len = U16(s, at + 2);
        if (at + 4 + len > s.size()) return false;
        parts.push_back(s.substr(at + 4, len));
        at += 4 + len;
      }
      results[pendingText].text = BiffString(parts);
      waitingForText = false;
    }
  }
  return true;
}

}  // namespace prisk
