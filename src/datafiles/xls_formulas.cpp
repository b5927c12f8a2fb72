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
    if (shift != 9 && shift != 12) return false;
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
    return true;
  }

  // The stream named `name` (the first directory entry of that name).
  bool Stream(std::u16string_view name, std::string& out) {
    for (std::size_t at = 0; at + 128 <= dir_.size(); at += 128) {
      const std::uint16_t nameBytes = U16(dir_, at + 64);
      const unsigned type = static_cast<unsigned char>(dir_[at + 66]);
      if (at == 0 && type == 5) {
        rootStart_ = U32(dir_, at + 116);
      }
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
      if (size < miniCutoff_) {
        std::string mini;
        if (!Chain(rootStart_, mini)) return false;
        return MiniChain(mini, start, size, out);
      }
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
  std::string dir_;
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

  // The first worksheet's BOF, from the globals' BOUNDSHEET records.
  std::size_t at = 0, sheet = std::string_view::npos;
  while (at + 4 <= s.size()) {
    const std::uint16_t type = U16(s, at), length = U16(s, at + 2);
    if (at + 4 + length > s.size()) return false;
    if (type == 0x0085 && length >= 6 && s[at + 4 + 5] == 0) {
      sheet = U32(s, at + 4);
      break;
    }
    if (type == 0x000A) break;  // end of the globals
    at += 4 + length;
  }
  if (sheet == std::string_view::npos || sheet >= s.size()) return false;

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
