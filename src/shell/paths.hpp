#pragma once
// Paths of the files the user chooses: how they are shown, when two of them
// name the same file, how an output file is made ready, the standard message
// for a file operation that failed, and the user's decimal separator.
//
// Both "/" and "\" separate folders in every function here.

#include <string>
#include <string_view>

#include "shell/messages.hpp"

namespace prisk {

enum class FileAction { Open, Read, Create, Write, Delete };

// The standard warning for a file that could not be opened, read, created,
// written or deleted: it names the file (path as given, UTF-8 lines) and, when
// known, the system's reason.
Message FileErrorMessage(FileAction action, std::string_view path, std::string_view reason = {});

// The path as the read-only path boxes of the tool windows show it, at most
// about `limit` characters (UTF-8 characters, not bytes): a path of at most
// `limit` characters whole; a longer one as its head up to and including the
// first separator ("C:\", "dati/") or, for a path from the root, up to and
// including the separator after its first folder ("/home/", "\\server\"),
// the marker " ...  ... ", and the end of the path from the first separator
// within its last (limit - 2 - head length) characters.
std::string ShortenPathForDisplay(std::string_view path, std::size_t limit);

// True when a and b name the same file, as the file system compares names:
// the same text, or both existing and resolving to the same file on disk
// (same device and inode: a symbolic link, "./", another spelling, another
// letter case on a file system that ignores it), or, where the folder
// ignores letter case (FolderIgnoresLetterCase: FAT, a Windows share...),
// equal after conversion to capitals (ASCII letters and the accented letters
// of Latin-1) even when they do not exist yet.
bool SameFile(std::string_view a, std::string_view b);

// The last component of a path (the whole path when it has no separator).
std::string LastPathComponent(std::string_view path);
// `name` in `folder`, joined by "/" unless the folder ends with a separator
// ("" stands for the current folder: the name alone).
std::string PathInFolder(std::string_view folder, std::string_view name);
// The text with its ASCII small letters made capitals; other bytes as they are.
std::string AsciiCapitals(std::string_view text);

// True when the UTF-8 texts are equal after conversion to capitals of the
// ASCII letters and the accented letters of Latin-1 (à → À); any other byte
// stands for itself.
bool EqualInCapitals(std::string_view a, std::string_view b);

// Checks at once that a chosen output file can be written, without losing
// anything the user has: a missing file is created and removed again; an
// existing one (behind a symbolic link, the file it leads to) is opened for
// appending and closed unchanged, after its read-only permission has been
// cleared if access was refused, and a temporary file is made and removed
// beside it. The file itself is never deleted: a run replaces it in one step
// when its new contents are complete. Any failure is reported to the sink
// with FileErrorMessage and returns false.
bool PrepareOutputFile(const std::string& path, MessageSink& sink);

// The user's decimal separator from the text the system gives for it: true
// when its first character is ','; '.', any other character or an empty text
// give false.
bool DecimalSeparatorIsCommaFrom(std::string_view separatorText);

// The decimal separator of the user's locale, ',' or '.', taken from the
// environment (LC_ALL, then LC_NUMERIC, then LANG: the first one set and not
// empty). Decided from the language and territory codes of the locale name
// (it_IT.UTF-8 gives ','; C, POSIX, en_US or nothing give '.'), never from
// the C library's current locale.
char DecimalSeparatorFromEnvironment();

// The same decision for one locale name such as "de_CH.UTF-8".
char DecimalSeparatorForLocaleName(std::string_view localeName);

}  // namespace prisk
