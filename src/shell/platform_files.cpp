// POSIX implementation of platform_files.hpp.

#include "shell/platform_files.hpp"

#include <fcntl.h>
#include <signal.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace prisk {
namespace {

// ---------------------------------------------------------------------------
// The temporary files that exist, for the signal handler.
//
// The handler may only make async-signal-safe calls, so it reads paths kept
// here (no allocation) and claims each entry with an atomic exchange (no
// lock the interrupted thread could hold). An entry is Free, Filling (taken
// by a thread that is creating its file), Live (the file exists under
// `path`) or Removing (the handler has it). Entries come in blocks, made
// when the ones before are all taken (an export writes thousands of files
// before the first takes its name) and never freed, so the handler walks
// them without a lock; an entry's path buffer changes only while its thread
// holds it Filling.

constexpr int kBlockEntries = 64;
constexpr int kMaxBlocks = 1024;  // 65 536 temporary files at once
enum EntryState : int { kFree, kFilling, kLive, kRemoving };

struct Entry {
  std::atomic<int> state{kFree};
  char* path = nullptr;
  std::size_t room = 0;
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");
static_assert(std::atomic<Entry*>::is_always_lock_free, "the signal handler needs lock-free atomics");

struct List {
  std::atomic<Entry*> blocks[kMaxBlocks];
  std::mutex newBlock;
};
List g_ownList;
// The list in use: this program's own, or the one of the program that loaded
// this code as a module (UseTemporaryFileList).
std::atomic<List*> g_list{&g_ownList};
static_assert(std::atomic<List*>::is_always_lock_free, "the signal handler needs lock-free atomics");

List& CurrentList() { return *g_list.load(std::memory_order_acquire); }

Entry& EntryAt(int i) {
  return CurrentList().blocks[i / kBlockEntries].load(std::memory_order_acquire)[i % kBlockEntries];
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Takes a free entry for a file about to be created: -1 when none is free
// (the file is then made all the same, only not removed on a signal).
int TakeEntry() {
  for (int b = 0; b < kMaxBlocks; ++b) {
    List& list = CurrentList();
    Entry* block = list.blocks[b].load(std::memory_order_acquire);
    if (block == nullptr) {
      const std::lock_guard<std::mutex> lock(list.newBlock);
      block = list.blocks[b].load(std::memory_order_acquire);
      if (block == nullptr) {
        block = new (std::nothrow) Entry[kBlockEntries];
        if (block == nullptr) return -1;
        list.blocks[b].store(block, std::memory_order_release);
      }
    }
    for (int i = 0; i < kBlockEntries; ++i) {
      int expected = kFree;
      if (block[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
        return b * kBlockEntries + i;
    }
  }
  return -1;
}

// Keeps `name` in a taken (Filling) entry: false when there is no room for it.
bool SetEntryPath(int i, const std::string& name) {
  Entry& entry = EntryAt(i);
  if (entry.room < name.size() + 1) {
    delete[] entry.path;
    entry.path = new (std::nothrow) char[name.size() + 1];
    entry.room = entry.path != nullptr ? name.size() + 1 : 0;
    if (entry.path == nullptr) return false;
  }
  std::memcpy(entry.path, name.c_str(), name.size() + 1);
  return true;
}

void FreeEntry(int i) {
  std::atomic<int>& state = EntryAt(i).state;
  int expected = state.load(std::memory_order_relaxed);
  while (expected == kLive || expected == kFilling) {
    if (state.compare_exchange_weak(expected, kFree, std::memory_order_acq_rel)) return;
  }
  // Removing: a signal handler on another thread is ending the program.
  while (expected == kRemoving) {
    pause();
    expected = state.load(std::memory_order_acquire);
  }
}

extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (const std::atomic<Entry*>& blockPointer : CurrentList().blocks) {
    Entry* block = blockPointer.load(std::memory_order_acquire);
    if (block == nullptr) break;
    for (int i = 0; i < kBlockEntries; ++i) {
      Entry& entry = block[i];
      int state = entry.state.load(std::memory_order_acquire);
      // An entry being filled belongs to a thread that holds these signals
      // blocked while it creates its file, so not to this one: its file is
      // listed in a moment.
      while (state == kFilling) state = entry.state.load(std::memory_order_acquire);
      if (state == kLive && entry.state.compare_exchange_strong(state, kRemoving, std::memory_order_acq_rel))
        ::unlink(entry.path);
    }
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  // Blocked until the handler returns, then delivered with its default action.
  ::raise(signal);
}

// Holds the cleanup signals blocked on this thread for its lifetime.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCleanupSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~CleanupSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Six letters or digits for a temporary name: a process-wide counter through
// the SplitMix64 finaliser, seeded from the clock and the process number.
// Uniqueness comes from the exclusive creation; this only makes clashes rare.
std::string RandomSuffix() {
  static std::atomic<std::uint64_t> state{
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 40)};
  constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state.fetch_add(kGamma, std::memory_order_relaxed) + kGamma;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'X');
  for (char& c : suffix) {
    c = kChars[z % 62];
    z /= 62;
  }
  return suffix;
}

// Makes a new file ".prisk3k-<random>" in `folder` (exclusive creation with
// `mode`, through the umask) and lists it for removal on a cleanup signal,
// the signals blocked in between so that no handler of this thread sees it
// half listed. A list without room leaves the file unlisted (slot -1) rather
// than refusing it. Returns the open descriptor, or -1 with `error` set.
int CreateListedTemporary(const std::string& folder, mode_t mode, std::string& name, int& slot, int& error) {
  const CleanupSignalsBlocked blocked;
  slot = TakeEntry();
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string candidate = folder + ".prisk3k-" + RandomSuffix();
    const bool listed = slot >= 0 && SetEntryPath(slot, candidate);
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      name = std::move(candidate);
      if (slot >= 0 && !listed) {
        FreeEntry(slot);
        slot = -1;
      }
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    error = errno;
    if (slot >= 0) FreeEntry(slot);
    slot = -1;
    return -1;
  }
  if (slot >= 0) EntryAt(slot).state.store(kLive, std::memory_order_release);
  return fd;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int Closed(int fd) {
  if (fd < 0) return errno;
  return ::close(fd) == 0 ? 0 : errno;
}

// Gives the file open on fd the permissions of `target` when that is a
// plain file (its owner and group too, as far as the system allows), else
// newMode.
void GivePermissionsOf(int fd, const std::string& target, mode_t newMode) {
  struct stat own {};
  if (::fstat(fd, &own) != 0) return;
  mode_t mode = newMode;
  bool reapply = false;
  struct stat replaced {};
  if (::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    mode = replaced.st_mode & 07777;
    if (replaced.st_uid != own.st_uid || replaced.st_gid != own.st_gid) {
      // The owner only for the administrator; the group when the user is in it.
      if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 &&
          ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // The file stays the user's own, with the permissions below.
      }
      reapply = true;  // a change of owner clears the set-id bits
    }
  }
  if (reapply || (own.st_mode & 07777) != mode) ::fchmod(fd, mode);
}

}  // namespace

std::string ErrorText(int error) { return std::strerror(error); }

bool SameFileOnDisk(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// The nearest folder that exists on the way up from the folder of `path`
// ("." for a bare file name).
std::string NearestExistingFolder(const std::string& path) {
  std::string folder = path;
  for (;;) {
    const std::size_t cut = folder.find_last_of('/');
    if (cut == std::string::npos) return ".";
    folder.resize(cut == 0 ? 1 : cut);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    if (folder == "/") return folder;
  }
}

}  // namespace

bool FolderIgnoresLetterCase(const std::string& path) {
  const std::string folder = NearestExistingFolder(path);
#if defined(__linux__)
  // File systems that look names up without regard to letter case: FAT,
  // exFAT and the SMB shares of a Windows server (statfs(2) magic numbers).
  constexpr unsigned long kMsdos = 0x4d44, kExfat = 0x2011BAB0, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42,
                          kSmb = 0x517B;
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) == 0) {
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type == kMsdos || type == kExfat || type == kCifs || type == kSmb2 || type == kSmb) return true;
  }
  // An ext4 or f2fs folder made case-insensitive (chattr +F).
#if defined(FS_CASEFOLD_FL)
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    int flags = 0;
    const bool folded = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
    ::close(fd);
    if (folded) return true;
  }
#endif
  return false;
#elif defined(_PC_CASE_SENSITIVE)
  return ::pathconf(folder.c_str(), _PC_CASE_SENSITIVE) == 0;
#else
  (void)folder;
  return false;
#endif
}

std::string WriteTarget(const std::string& path) {
  std::string current = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // st_size is the link's length, but some file systems give 0: grow as needed.
    std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
      if (n < 0) return current;
      if (static_cast<std::size_t>(n) < link.size()) {
        link.resize(static_cast<std::size_t>(n));
        break;
      }
      link.resize(link.size() * 2);
    }
    current = !link.empty() && link.front() == '/' ? link : FolderOf(current) + link;
  }
  return path;  // a loop of links
}

FileState StateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, S_ISREG(st.st_mode)};
}

int TryOpenForAppend(const std::string& path) {
  // Not blocking: a named pipe without a reader is refused, not waited for.
  return Closed(::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
}

int CreateNewFile(const std::string& path) {
  return Closed(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int CreateFolders(const std::string& path, std::vector<std::string>& made) {
  if (path.empty()) return ENOENT;
  // Each prefix that ends before a separator, then the whole path.
  std::size_t end = path.find_first_not_of('/');
  while (end != std::string::npos) {
    end = path.find('/', end);
    const std::string folder = path.substr(0, end);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    } else if (::mkdir(folder.c_str(), 0777) == 0) {
      made.push_back(folder);
    } else if (errno != EEXIST) {
      return errno;
    }
    if (end != std::string::npos) end = path.find_first_not_of('/', end);
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int RemoveFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0 ? 0 : errno; }

int AddOwnerWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 ? 0 : errno;
}

// ---------------------------------------------------------------------------
// TemporaryFile

TemporaryFile::TemporaryFile(const std::string& path) : target_(WriteTarget(path)) {
  const std::string folder = FolderOf(target_);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EPERM;
    return;
  }
  const bool replacing = exists;
  // The existing file's permissions from the start (the system's umask may
  // take some away until Commit gives them back); the owner can always read
  // and write it meanwhile, as a library that writes it by name needs.
  const mode_t mode = replacing ? ((st.st_mode & 0777) | S_IRUSR | S_IWUSR) : 0666;

  fd_ = CreateListedTemporary(folder, mode, temp_, slot_, error_);
  if (fd_ < 0) return;

  struct stat made {};
  if (::fstat(fd_, &made) == 0) {
    newMode_ = made.st_mode & 07777;
    if ((newMode_ & 0600) != 0600) ::fchmod(fd_, newMode_ | 0600);
  }
}

TemporaryFile::~TemporaryFile() { Discard(); }

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      fd_(other.fd_),
      error_(other.error_),
      slot_(other.slot_),
      newMode_(other.newMode_),
      finished_(other.finished_) {
  other.temp_.clear();
  other.fd_ = -1;
  other.slot_ = -1;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    Discard();
    temp_ = std::move(other.temp_);
    target_ = std::move(other.target_);
    fd_ = other.fd_;
    error_ = other.error_;
    slot_ = other.slot_;
    newMode_ = other.newMode_;
    finished_ = other.finished_;
    other.temp_.clear();
    other.fd_ = -1;
    other.slot_ = -1;
  }
  return *this;
}

bool TemporaryFile::Write(std::initializer_list<std::string_view> parts) {
  if (!ok() || fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  std::array<iovec, 8> io{};
  if (parts.size() > io.size()) {  // more than one call takes: one call each
    for (std::string_view part : parts)
      if (!Write({part})) return false;
    return true;
  }
  std::size_t count = 0;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    io[count].iov_base = const_cast<char*>(part.data());
    io[count].iov_len = part.size();
    ++count;
  }
  std::size_t first = 0;
  while (first < count) {
    const ssize_t n = ::writev(fd_, io.data() + first, static_cast<int>(count - first));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    auto done = static_cast<std::size_t>(n);
    while (first < count && done >= io[first].iov_len) done -= io[first++].iov_len;
    if (first < count) {
      io[first].iov_base = static_cast<char*>(io[first].iov_base) + done;
      io[first].iov_len -= done;
    }
  }
  return true;
}

void TemporaryFile::StartWriteBack() {
#if defined(__linux__)
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void TemporaryFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && error_ == 0) error_ = errno;
}

bool TemporaryFile::Fail(int error) {
  if (error_ == 0) error_ = error;
  Discard();
  return false;
}

void TemporaryFile::GivePermissions() { GivePermissionsOf(fd_, target_, newMode_); }

bool TemporaryFile::Finish() {
  if (!ok()) return Fail(error_ != 0 ? error_ : EBADF);
  if (finished_) return true;
  if (fd_ < 0) {
    // Written by name (Close()): opened again to reach the disk.
    fd_ = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Fail(errno);
  }
  if (::fsync(fd_) != 0) return Fail(errno);
  GivePermissions();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  finished_ = true;
  return true;
}

bool TemporaryFile::Commit() {
  if (!Finish()) return false;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
  temp_.clear();
  if (slot_ >= 0) FreeEntry(slot_);
  slot_ = -1;
  return true;
}

void TemporaryFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  if (slot_ >= 0) FreeEntry(slot_);
  slot_ = -1;
}

// ---------------------------------------------------------------------------
// TemporaryFileSet

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (suffix.size() > text.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(text[text.size() - suffix.size() + i]);
    const unsigned char b = static_cast<unsigned char>(suffix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// Lists `path` for the cleanup of an interrupted run: its entry, or -1.
int ListForCleanup(const std::string& path) {
  const int slot = TakeEntry();
  if (slot < 0) return -1;
  if (!SetEntryPath(slot, path)) {
    FreeEntry(slot);
    return -1;
  }
  EntryAt(slot).state.store(kLive, std::memory_order_release);
  return slot;
}

}  // namespace

TemporaryFileSet::TemporaryFileSet(const std::string& path, std::vector<std::string> parts,
                                   std::vector<std::string> transient)
    : parts_(std::move(parts)), transient_(std::move(transient)) {
  const std::string target = WriteTarget(path);
  folder_ = FolderOf(target);
  const std::string& main = parts_.empty() ? std::string() : parts_.front();
  targetStem_ = EndsWithNoCase(target, main) ? target.substr(0, target.size() - main.size()) : target;
  const std::string given = target.substr(targetStem_.size());
  upperSuffixes_ = !given.empty() && std::none_of(given.begin(), given.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
  });
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EPERM;
    return;
  }

  // The parts listed with the stem, no cleanup signal on this thread meanwhile.
  const CleanupSignalsBlocked blocked;
  int slot = -1;
  const int fd = CreateListedTemporary(folder_, 0600, stem_, slot, error_);
  if (fd < 0) return;
  ::close(fd);
  if (slot >= 0) slots_.push_back(slot);
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (const int s = ListForCleanup(TemporaryPart(i)); s >= 0) slots_.push_back(s);
  for (std::size_t i = 0; i < transient_.size(); ++i)
    if (const int s = ListForCleanup(TemporaryTransient(i)); s >= 0) slots_.push_back(s);
  mainPath_ = TemporaryPart(0);
}

TemporaryFileSet::~TemporaryFileSet() { Discard(); }

std::string TemporaryFileSet::TemporaryPart(std::size_t i) const { return stem_ + parts_[i]; }
std::string TemporaryFileSet::TemporaryTransient(std::size_t i) const { return stem_ + transient_[i]; }

std::string TemporaryFileSet::TargetPart(std::size_t i) const {
  std::string suffix = parts_[i];
  if (upperSuffixes_)
    for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return targetStem_ + suffix;
}

std::vector<std::string> TemporaryFileSet::targets() const {
  std::vector<std::string> all;
  for (std::size_t i = 0; i < parts_.size(); ++i) all.push_back(TargetPart(i));
  return all;
}

void TemporaryFileSet::Unlist() {
  for (const int slot : slots_) FreeEntry(slot);
  slots_.clear();
}

bool TemporaryFileSet::Commit() {
  if (!ok()) {
    if (error_ == 0) error_ = EBADF;
    Discard();
    return false;
  }
  for (std::size_t i = 0; i < transient_.size(); ++i) ::unlink(TemporaryTransient(i).c_str());
  // Every part written on the disk with its permissions before the first rename.
  std::vector<bool> written(parts_.size(), false);
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const std::string part = TemporaryPart(i);
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      error_ = errno;
      Discard();
      return false;
    }
    written[i] = true;
    struct stat own {};
    const mode_t mode = ::fstat(fd, &own) == 0 ? own.st_mode & 07777 : 0644;
    GivePermissionsOf(fd, TargetPart(i), mode);
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      error_ = errno;
      Discard();
      return false;
    }
  }
  // Side files first, the main file last.
  for (std::size_t n = 1; n <= parts_.size(); ++n) {
    const std::size_t i = n % parts_.size();
    const std::string target = TargetPart(i);
    if (written[i]) {
      if (::rename(TemporaryPart(i).c_str(), target.c_str()) != 0) {
        error_ = errno;
        Discard();
        return false;
      }
    } else if (i != 0) {
      ::unlink(target.c_str());  // a file of the dataset replaced
    }
  }
  ::unlink(stem_.c_str());
  stem_.clear();
  Unlist();
  return true;
}

void TemporaryFileSet::Discard() {
  if (!stem_.empty()) {
    for (std::size_t i = 0; i < parts_.size(); ++i) ::unlink(TemporaryPart(i).c_str());
    for (std::size_t i = 0; i < transient_.size(); ++i) ::unlink(TemporaryTransient(i).c_str());
    ::unlink(stem_.c_str());
    stem_.clear();
  }
  Unlist();
}

MemoryFile::MemoryFile() {
#if defined(__linux__)
  const int fd = ::memfd_create("prisk3k", MFD_CLOEXEC);
  if (fd < 0) return;
  std::string name = "/proc/self/fd/" + std::to_string(fd);
  // Reachable by that name only where /proc is mounted.
  const int again = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (again < 0) {
    ::close(fd);
    return;
  }
  ::close(again);
  fd_ = fd;
  path_ = std::move(name);
#endif
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool MemoryFile::CopyTo(TemporaryFile& file, int& error) const {
  error = 0;
  std::vector<char> buffer(std::size_t{1} << 20);
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) return true;
    at += got;
    if (!file.Write({std::string_view(buffer.data(), static_cast<std::size_t>(got))})) {
      error = file.error();
      return false;
    }
  }
}

TemporaryFileList* ThisTemporaryFileList() { return reinterpret_cast<TemporaryFileList*>(&CurrentList()); }

void UseTemporaryFileList(TemporaryFileList* list) {
  g_list.store(list != nullptr ? reinterpret_cast<List*>(list) : &g_ownList, std::memory_order_release);
}

void InstallTemporaryFileCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndEnd;
  sigemptyset(&action.sa_mask);
  for (int s : kCleanupSignals) sigaddset(&action.sa_mask, s);  // one handler at a time per thread
  for (int s : kCleanupSignals) {
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace prisk
