#pragma once
// The operating system's file calls, behind one small interface. The rest of
// the program checks, writes and replaces files only through what is
// declared here (and the C++ library), so that platform_files.cpp is the one
// file to write again for another system. This one is for POSIX systems:
// open, stat, statfs, ioctl, readlink, fsync, sync_file_range, fchmod, rename,
// mkdir, rmdir, sigaction.
//
// Paths are given as the system takes them (UTF-8 bytes). A failure is an
// error number of <cerrno>; ErrorText says it in words.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace prisk {

// The system's words for an error number.
std::string ErrorText(int error);

// True when both paths name existing files that are one file on disk: the
// same device and file number (a symbolic link and its target, "./x" and
// "x", two hard links).
bool SameFileOnDisk(const std::string& a, const std::string& b);

// True when the folder of `path` (the nearest one that exists above it)
// looks file names up without regard to letter case, so that "DATI.TXT" and
// "dati.txt" there are one file: a FAT or exFAT volume, a Windows share, a
// case-insensitive ext4 folder; false for the usual case-sensitive folders
// of Linux.
bool FolderIgnoresLetterCase(const std::string& path);

// The file that writing under `path` reaches: `path` itself or, when it names
// a symbolic link, the file at the end of the chain of links (a relative link
// is read from the link's own folder). A dangling link gives the missing file
// it points to, which a write creates. A loop of links gives `path`.
std::string WriteTarget(const std::string& path);

// What is known of a path, links followed.
struct FileState {
  bool exists = false;
  bool regular = false;  // a plain file (not a folder, device or pipe)
};
FileState StateOf(const std::string& path);

// Opens an existing file for appending and closes it at once, changing
// nothing in it: 0, or the error that refused it.
int TryOpenForAppend(const std::string& path);
// Creates a new, empty file (never opens an existing one: EEXIST): 0 or the error.
int CreateNewFile(const std::string& path);
// Removes a file (not a folder): 0 or the error.
int RemoveFile(const std::string& path);
// Adds the owner's write permission to a plain file, which clears the
// protection of a read-only file: 0 or the error.
int AddOwnerWrite(const std::string& path);
// Makes the folder `path` and every missing folder above it (like mkdir -p),
// with the permissions the system gives a new folder: 0 when `path` is a
// folder at the end, else the error (ENOTDIR when something on the way, or
// `path` itself, exists and is not a folder). The folders it made are
// appended to `made`, outermost first, so that a failed run can remove them.
int CreateFolders(const std::string& path, std::vector<std::string>& made);
// Removes an empty folder: 0 or the error.
int RemoveFolder(const std::string& path);

// A file written under a hidden temporary name beside the file it is meant
// for, which takes that file's place in one step on Commit(): until then the
// chosen file is neither created nor changed, and a run that fails or is
// interrupted leaves nothing half-written under its name.
//
//   TemporaryFile file(path);
//   file.Write({header, "\r\n"});
//   if (!file.Commit()) report(ErrorText(file.error()));
//
// The temporary file ".prisk3k-XXXXXX" (a short name, so that it fits
// wherever the chosen one fits) is made in the folder of WriteTarget(path):
// the file behind a symbolic link is replaced, the link stays, and the final
// rename stays within one file system. It has the permissions the finished
// file will have: an existing file's (owner and group kept where the system
// allows), or a new file's as the system gives them (umask, default ACL).
// While it exists it is listed for InstallTemporaryFileCleanup. A target
// that exists and is not a plain file (a folder, a device, a pipe) is
// refused (error EISDIR or EPERM): renaming onto it would replace a device
// node or fail only after the whole file has been written.
class TemporaryFile {
 public:
  TemporaryFile() = default;  // holds no file
  explicit TemporaryFile(const std::string& path);
  ~TemporaryFile();  // Discard() unless committed
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Created, and nothing has failed since.
  bool ok() const { return error_ == 0 && !temp_.empty(); }
  // The error number of the first failure (0: none).
  int error() const { return error_; }
  // The temporary file's path: the name to give a library that writes the
  // file itself (after Close()).
  const std::string& path() const { return temp_; }
  // The file it will replace or create.
  const std::string& target() const { return target_; }

  // Appends the parts, in order, in as few calls to the system as it takes.
  // False (error() set) on a failure now or before.
  bool Write(std::initializer_list<std::string_view> parts);
  // Starts the disk write-back of what has been written, without waiting
  // for it, so that Commit's wait for the disk covers only the rest.
  void StartWriteBack();
  // Closes the descriptor, leaving the file to be written by its name.
  void Close();
  // Puts the finished file on the disk (fsync) under its temporary name and
  // gives it its permissions: after this only Commit's rename is left, so
  // a run that writes several files finishes all of them before the first
  // one takes its name. On failure the temporary file is removed and false
  // returned with error() set.
  bool Finish();
  // Finishes the file (when not done yet) and renames it onto the target,
  // replacing any file there. On failure the temporary file is removed and
  // false returned with error() set.
  bool Commit();
  // Closes and removes the temporary file (nothing when there is none).
  void Discard();

 private:
  bool Fail(int error);  // keeps the first error, discards, returns false
  void GivePermissions();
  std::string temp_;
  std::string target_;
  int fd_ = -1;
  int error_ = 0;
  int slot_ = -1;         // its place in the list of InstallTemporaryFileCleanup, -1: none
  unsigned newMode_ = 0;  // permissions the system gave the new file
  bool finished_ = false;  // on the disk with its permissions, closed
};

// A dataset that a library writes by name as one or more files with one
// stem side by side (a Shapefile's .shp, .shx, .dbf, .prj and .cpg; a
// GeoPackage and the journal SQLite keeps beside it), written as a whole
// under a hidden temporary stem and put in place on Commit(): until then
// the chosen files are neither created nor changed, and a run that fails or
// is interrupted leaves nothing half-written under their names.
//
//   TemporaryFileSet set("strade.shp", {".shp", ".shx", ".dbf", ".prj", ".cpg"});
//   library_create(set.path());   // ".prisk3k-XXXXXX.shp" and its side files
//   ...; library_close();
//   if (!set.Commit()) report(ErrorText(set.error()));
//
// The stem ".prisk3k-XXXXXX" is taken in the folder of WriteTarget(path) by
// creating that file (exclusively, so two runs never share a stem); every
// part's temporary name is listed for InstallTemporaryFileCleanup from the
// start, whether or not the library makes it. The chosen stem is `path`
// without the first suffix (compared without regard to letter case); the
// parts take its suffixes in the letter case of the chosen path's own.
class TemporaryFileSet {
 public:
  // parts: the suffixes of the files the dataset may have, the main file's
  // first; on Commit() each one written takes its place and a chosen file of
  // a part not written is removed (an old .prj, a stale index or journal),
  // so that no file of the previous dataset is left beside the new one.
  // transient: files the library makes while it writes and removes itself;
  // any left is removed, never put in place.
  TemporaryFileSet(const std::string& path, std::vector<std::string> parts,
                   std::vector<std::string> transient = {});
  ~TemporaryFileSet();  // Discard() unless committed
  TemporaryFileSet(const TemporaryFileSet&) = delete;
  TemporaryFileSet& operator=(const TemporaryFileSet&) = delete;

  bool ok() const { return error_ == 0 && !stem_.empty(); }
  int error() const { return error_; }
  // The temporary name of the main file, for the library.
  const std::string& path() const { return mainPath_; }
  // The chosen file of each part (the main file first), as Commit() names them.
  std::vector<std::string> targets() const;

  // Puts every part written on the disk with its permissions (those of the
  // file it replaces, else a new file's), then renames each onto its chosen
  // name, the main file last, and removes the chosen files of parts not
  // written. On failure before the first rename nothing chosen is touched
  // and every temporary file is removed; false with error() set.
  bool Commit();
  // Removes every temporary file (nothing when there is none).
  void Discard();

 private:
  std::string TemporaryPart(std::size_t i) const;
  std::string TemporaryTransient(std::size_t i) const;
  std::string TargetPart(std::size_t i) const;
  void Unlist();
  std::string folder_;
  std::string stem_;        // folder + ".prisk3k-XXXXXX": the file that holds the stem
  std::string targetStem_;  // the chosen path without its suffix
  bool upperSuffixes_ = false;
  std::vector<std::string> parts_;
  std::vector<std::string> transient_;
  std::string mainPath_;
  std::vector<int> slots_;  // cleanup entries of the stem and of every part and transient file
  int error_ = 0;
};

// An anonymous file in memory, for a library that writes its output by file
// name when that output must not touch the disk until it is complete. Where
// the system has no such file, ok() is false and the caller writes to the
// disk instead.
class MemoryFile {
 public:
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The name under which the library opens it again.
  const std::string& path() const { return path_; }
  // Appends the whole content to `file`: false (the error in file.error(),
  // or returned here for a failed read) on a failure.
  bool CopyTo(TemporaryFile& file, int& error) const;

 private:
  int fd_ = -1;
  std::string path_;
};

// The list of temporary files that exist, which the handler of
// InstallTemporaryFileCleanup walks. A module the program loads at run time
// (platform_modules.hpp) holds a copy of this code and so a list of its own:
// given the program's list (ThisTemporaryFileList() of the program) through
// UseTemporaryFileList before it makes any file, its temporary files go on a
// signal too. Null gives the module back its own list.
struct TemporaryFileList;
TemporaryFileList* ThisTemporaryFileList();
void UseTemporaryFileList(TemporaryFileList* list);

// From now on SIGINT, SIGTERM and SIGHUP first remove every temporary file
// that exists (made and not yet committed or discarded), then end the
// program as they would have (their default action, by raising the signal
// again). A signal ignored when the program started (nohup) stays ignored.
// Call once at the start of a program, before any thread is started.
void InstallTemporaryFileCleanup();

}  // namespace prisk
