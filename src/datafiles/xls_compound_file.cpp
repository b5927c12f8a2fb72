// libgsf (GsfInfileMSOle) reads the compound file; before it is given the
// bytes, the parts of the container that libgsf trusts are checked here:
//
// - it builds the directory tree recursively, one level of the C stack per
//   entry along the sibling and child links, and inserts each entry into its
//   parent's sorted list: a directory whose links form a long list instead
//   of a tree overflows the stack, and many entries in one storage take
//   quadratic time. Real workbooks hold a handful of entries in a balanced
//   tree; the tree is walked here first and its depth and size bounded.
// - it keeps on the stack one bit for every entry of the FAT and of the
//   mini FAT it reads a chain from: the FAT's sector count and the mini
//   FAT's chain are bounded by what the file needs.
// - it reads an entry's name as a NUL-terminated text: the bytes are given
//   to it with zeros after their end.
// - its messages on damaged files (GLib warnings and critical messages)
//   are kept off the terminal.
//
// Everything taken from the file is checked against the file's size, and
// every sector is followed once at most (a sector belongs to one chain, once),
// so a damaged file costs time in proportion to its size and ends in Damaged.

#include "datafiles/xls_compound_file.hpp"

#include <gsf/gsf.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "datafiles/workbook_cells.hpp"

namespace prisk {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirectoryEntrySize = 128;
// A workbook's directory holds a few entries (the Workbook stream, the
// summary information, a macro project, embedded objects); libgsf's stack
// and time stay small below these bounds.
constexpr std::size_t kMaxDirectoryEntries = 8192;
constexpr std::size_t kMaxDirectoryDepth = 1024;
// Entries of the mini FAT libgsf may read: 1 << 20 of 64 bytes each, a mini
// stream of 64 MB, far more than the small streams of a workbook need.
constexpr std::size_t kMaxMiniFatEntries = std::size_t{1} << 20;
// Zeros after the bytes given to libgsf (see above).
constexpr std::size_t kPadding = 16;

std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const unsigned char* p) { return U16(p) | (std::uint32_t{U16(p + 2)} << 16); }

// The structure of the container as libgsf will read it.
class ContainerCheck {
 public:
  ContainerCheck(const unsigned char* bytes, std::size_t size) : p_(bytes), size_(size) {}

  bool HoldsTogether() {
    if (size_ < kHeaderSize || U16(p_ + 28) != 0xFFFE) return false;
    const unsigned shift = U16(p_ + 30);
    // Sector size 512 (version 3) or 4096 (version 4), mini sectors of 64
    // bytes and the mini-stream cut-off of 4096 bytes, as [MS-CFB] fixes
    // them.
    if ((shift != 9 && shift != 12) || U16(p_ + 32) != 6 || U32(p_ + 56) != 4096) return false;
    sector_ = std::size_t{1} << shift;
    if (size_ < sector_) return false;
    sectors_ = size_ / sector_ - 1;  // whole sectors after the header's
    perSector_ = sector_ / 4;
    return LoadFat() && DirectoryHoldsTogether() && MiniFatHoldsTogether();
  }

 private:
  const unsigned char* Sector(std::uint32_t id) const { return p_ + (std::size_t{id} + 1) * sector_; }

  // The FAT, from the sector numbers in the header and the DIFAT chain. Its
  // sector count may exceed what the file's sectors need by one at most.
  bool LoadFat() {
    const std::uint32_t count = U32(p_ + 44);
    if (count == 0 || count > (sectors_ + perSector_ - 1) / perSector_ + 1) return false;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < 109 && ids.size() < count; ++i) ids.push_back(U32(p_ + 76 + 4 * i));
    std::uint32_t difat = U32(p_ + 68);
    std::size_t steps = 0;
    while (ids.size() < count) {
      if (difat >= sectors_ || ++steps > sectors_) return false;
      const unsigned char* s = Sector(difat);
      for (std::size_t k = 0; k + 1 < perSector_ && ids.size() < count; ++k) ids.push_back(U32(s + 4 * k));
      difat = U32(s + sector_ - 4);
    }
    fat_.reserve(ids.size() * perSector_);
    for (const std::uint32_t id : ids) {
      if (id >= sectors_) return false;
      const unsigned char* s = Sector(id);
      for (std::size_t k = 0; k < perSector_; ++k) fat_.push_back(U32(s + 4 * k));
    }
    return true;
  }

  // The sectors of the chain that starts at `id`, each one in the file and
  // in no other chain (nor twice in this one): every sector is followed
  // once at most, whatever the FAT says.
  bool Chain(std::uint32_t id, std::vector<std::uint32_t>& out) {
    out.clear();
    if (owned_.empty()) owned_.resize(sectors_);
    while (id != kEndOfChain) {
      if (id >= sectors_ || id >= fat_.size() || owned_[id]) return false;
      owned_[id] = true;
      out.push_back(id);
      id = fat_[id];
    }
    return true;
  }

  // The tree of directory entries from the root, walked as libgsf walks it
  // (left sibling, right sibling, then the children of a storage), each
  // entry once: links inside the directory, known types, names that fit
  // their field, bounded depth and size.
  bool DirectoryHoldsTogether() {
    std::vector<std::uint32_t> chain;
    if (!Chain(U32(p_ + 48), chain) || chain.empty()) return false;
    const std::size_t perSector = sector_ / kDirectoryEntrySize;
    const std::size_t entries = chain.size() * perSector;
    auto entry = [&](std::uint32_t e) {
      return Sector(chain[e / perSector]) + (e % perSector) * kDirectoryEntrySize;
    };
    if (entry(0)[66] != 5) return false;  // the root storage
    std::vector<bool> seen(entries);
    std::vector<std::pair<std::uint32_t, std::size_t>> pending{{0, 1}};  // entry, depth
    std::vector<std::uint32_t> streams;  // entries whose data lies in the FAT's sectors
    std::size_t count = 0;
    while (!pending.empty()) {
      const auto [e, depth] = pending.back();
      pending.pop_back();
      if (e == kNoStream) continue;
      if (e >= entries || seen[e] || ++count > kMaxDirectoryEntries || depth > kMaxDirectoryDepth) {
        return false;
      }
      seen[e] = true;
      const unsigned char* d = entry(e);
      const unsigned type = d[66];
      if (type != 1 && type != 2 && type != 5) return false;
      const std::uint16_t nameBytes = U16(d + 64);
      if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0 || U16(d + nameBytes - 2) != 0) return false;
      pending.emplace_back(U32(d + 68), depth + 1);
      pending.emplace_back(U32(d + 72), depth + 1);
      if (type != 2) pending.emplace_back(U32(d + 76), depth + 1);
      if (type == 5 || (type == 2 && U32(d + 120) >= 4096)) streams.push_back(e);
    }
    // Each stream's chain (the root's holds the mini stream), long enough
    // for the stream's size.
    std::vector<std::uint32_t> sectors;
    for (const std::uint32_t e : streams) {
      const unsigned char* d = entry(e);
      const std::uint32_t first = U32(d + 116);
      if (d[66] == 5 && (first == kEndOfChain || first == kNoStream)) continue;  // no mini stream
      if (!Chain(first, sectors)) return false;
      if (d[66] == 2 && sectors.size() * sector_ < U32(d + 120)) return false;
    }
    return true;
  }

  bool MiniFatHoldsTogether() {
    const std::uint32_t first = U32(p_ + 60);
    if (first == kEndOfChain || first == kNoStream) return true;
    std::vector<std::uint32_t> chain;
    return Chain(first, chain) && chain.size() * perSector_ <= kMaxMiniFatEntries;
  }

  const unsigned char* p_;
  std::size_t size_;
  std::size_t sector_ = 512, sectors_ = 0, perSector_ = 128;
  std::vector<std::uint32_t> fat_;
  std::vector<bool> owned_;  // sectors found in a chain so far
};

// libgsf and GLib report damaged files as warnings and critical messages on
// the standard error; the reader reports them as damaged workbooks instead.
void SilenceLibraryMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto all = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    // libgsf's container classes log without a domain of their own.
    for (const char* domain : {static_cast<const char*>(nullptr), "libgsf", "libgsf:msole"}) {
      g_log_set_handler(domain, all, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    }
  });
}

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

bool IsWorkbookName(const char* name) {
  static constexpr std::string_view kName = "workbook";
  if (name == nullptr || std::strlen(name) != kName.size()) return false;
  for (std::size_t i = 0; i < kName.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

// The Workbook stream of the compound file in `bytes` (which libgsf reads in
// place), through libgsf.
XlsStreamStatus ExtractStream(const unsigned char* bytes, std::size_t size, std::string& stream) {
  SilenceLibraryMessages();
  GObjectPtr<GsfInput> input(gsf_input_memory_new(bytes, static_cast<gsf_off_t>(size), FALSE));
  if (!input) return XlsStreamStatus::Damaged;
  GError* err = nullptr;
  GObjectPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &err));
  if (err) g_error_free(err);
  if (!root) return XlsStreamStatus::Damaged;
  const int children = gsf_infile_num_children(root.get());
  for (int i = 0; i < children; ++i) {
    if (!IsWorkbookName(gsf_infile_name_by_index(root.get(), i))) continue;
    GObjectPtr<GsfInput> child(gsf_infile_child_by_index(root.get(), i));
    if (!child) return XlsStreamStatus::Damaged;
    const gsf_off_t length = gsf_input_size(child.get());
    if (length <= 0 || static_cast<std::uint64_t>(length) > size) return XlsStreamStatus::Damaged;
    stream.resize(static_cast<std::size_t>(length));
    if (!gsf_input_read(child.get(), stream.size(), reinterpret_cast<guint8*>(stream.data()))) {
      stream.clear();
      return XlsStreamStatus::Damaged;
    }
    return XlsStreamStatus::Ok;
  }
  return XlsStreamStatus::Damaged;
}

}  // namespace

XlsStreamStatus ReadXlsWorkbookStream(const std::string& path, std::string& stream, int& errnum) {
  stream.clear();
  errnum = 0;
  std::error_code ec;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec) {
    errnum = ec.value();
    return XlsStreamStatus::CannotOpen;
  }
  if (fileSize > kMaxWorkbookBytes) return XlsStreamStatus::TooLarge;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    errnum = errno;
    return XlsStreamStatus::CannotOpen;
  }
  const std::size_t size = static_cast<std::size_t>(fileSize);
  std::vector<unsigned char> bytes(size + kPadding, 0);
  const std::size_t got = std::fread(bytes.data(), 1, size, f);
  const bool failed = std::ferror(f) != 0;
  if (failed) errnum = errno;
  std::fclose(f);
  if (failed) return XlsStreamStatus::CannotOpen;
  if (got != size) return XlsStreamStatus::Damaged;  // shortened while being read
  if (!ContainerCheck(bytes.data(), size).HoldsTogether()) return XlsStreamStatus::Damaged;
  return ExtractStream(bytes.data(), size, stream);
}

}  // namespace prisk
