#include "shell/paths.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "shell/platform_files.hpp"

namespace prisk {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Byte offsets of the first byte of every UTF-8 character of text, plus the
// end: the cuts below never split a character.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The next character of UTF-8 text at i in capitals, as a code point: ASCII
// and the accented letters of Latin-1 (à → À, é → É, ...), which Italian
// folder and file names hold. A byte that opens no valid sequence stands for
// itself.
char32_t NextInCapitals(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return static_cast<char32_t>(static_cast<unsigned char>(AsciiUpper(static_cast<char>(b0))));
  }
  if ((b0 & 0xE0) == 0xC0 && i + 1 < text.size() &&
      (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
    char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) |
                 (static_cast<unsigned char>(text[i + 1]) & 0x3F);
    i += 2;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 0x20;
    return c;
  }
  ++i;
  return 0x110000 + b0;  // not a character: equal only to the same byte
}

}  // namespace

std::string LastPathComponent(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const char last = folder.back();
  std::string path(folder);
  if (last != '/' && last != '\\') path += '/';
  return path += name;
}

std::string AsciiCapitals(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool EqualInCapitals(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size())
    if (NextInCapitals(a, i) != NextInCapitals(b, j)) return false;
  return i == a.size() && j == b.size();
}

Message FileErrorMessage(FileAction action, std::string_view path, std::string_view reason) {
  const char* what = "IMPOSSIBILE APRIRE IL FILE";
  switch (action) {
    case FileAction::Open:
      what = "IMPOSSIBILE APRIRE IL FILE";
      break;
    case FileAction::Read:
      what = "IMPOSSIBILE LEGGERE IL FILE";
      break;
    case FileAction::Create:
      what = "IMPOSSIBILE CREARE IL FILE";
      break;
    case FileAction::Write:
      what = "IMPOSSIBILE SCRIVERE IL FILE";
      break;
    case FileAction::Delete:
      what = "IMPOSSIBILE CANCELLARE IL FILE";
      break;
  }
  Message m;
  m.icon = MessageIcon::Warning;
  m.lines.push_back(what);
  m.lines.emplace_back(path);
  if (!reason.empty()) m.lines.emplace_back(reason);
  return m;
}

std::string ShortenPathForDisplay(std::string_view path, std::size_t limit) {
  const std::vector<std::size_t> starts = CharacterStarts(path);
  const std::size_t length = starts.size() - 1;  // in characters
  if (length <= limit) return std::string(path);

  // p: the head's length in characters, up to and including its first
  // separator (0: none), as "C:\" keeps the drive. A path that starts at the
  // root ("/home/...", "\\server\...") keeps the root and its first folder
  // ("/home/"), which a lone "/" would lose.
  std::size_t first = 0;
  if (IsSeparator(path[0]))
    while (first < length && IsSeparator(path[starts[first]])) ++first;
  std::size_t p = 0;
  for (std::size_t c = first; c < length; ++c)
    if (IsSeparator(path[starts[c]])) {
      p = c + 1;
      break;
    }
  // The root alone when nothing follows its first folder, or when that
  // folder's name would leave too little room for the end of the path.
  if (first > 0 && (p == 0 || p > limit / 2)) p = 1;
  const std::string_view head = path.substr(0, starts[p]);

  // tail: the last k characters, then from their first separator on (all of
  // them when they hold none).
  const std::size_t k = limit > p + 2 ? limit - 2 - p : 0;
  std::size_t from = length - std::min(k, length);
  for (std::size_t c = from; c < length; ++c)
    if (IsSeparator(path[starts[c]])) {
      from = c;
      break;
    }
  const std::string_view tail = path.substr(starts[from]);

  std::string shown(head);
  shown += " ...  ... ";
  shown += tail;
  return shown;
}

bool SameFile(std::string_view a, std::string_view b) {
  if (a == b || SameFileOnDisk(std::string(a), std::string(b))) return true;
  // Spellings that differ only in letter case name one file only where the
  // folder ignores letter case: on a case-sensitive file system
  // COPIA_DATI.txt and copia_dati.txt are two files.
  return EqualInCapitals(a, b) && FolderIgnoresLetterCase(std::string(a));
}

bool PrepareOutputFile(const std::string& path, MessageSink& sink) {
  // Behind a symbolic link the file it leads to is the one a run writes.
  const std::string target = WriteTarget(path);
  if (!StateOf(target).exists) {
    // Created to see that it can be, then removed again: nothing is left
    // that the user did not have.
    if (const int error = CreateNewFile(target)) {
      sink.Show(FileErrorMessage(FileAction::Create, path, ErrorText(error)));
      return false;
    }
    if (const int error = RemoveFile(target)) {
      sink.Show(FileErrorMessage(FileAction::Delete, path, ErrorText(error)));
      return false;
    }
    return true;
  }
  int error = TryOpenForAppend(target);
  if ((error == EACCES || error == EPERM) && StateOf(target).regular) {
    // A read-only file: clear the protection, then try again.
    const int refused = error;
    error = AddOwnerWrite(target) == 0 ? TryOpenForAppend(target) : refused;
    if (error != 0) error = refused;
  }
  if (error == 0) {
    // The run writes a new file beside it and renames it over it: the folder
    // must take one.
    const TemporaryFile probe(target);
    error = probe.error();
  }
  if (error != 0) {
    sink.Show(FileErrorMessage(FileAction::Create, path, ErrorText(error)));
    return false;
  }
  return true;
}

bool DecimalSeparatorIsCommaFrom(std::string_view separatorText) {
  return !separatorText.empty() && separatorText.front() == ',';
}

char DecimalSeparatorForLocaleName(std::string_view name) {
  // "ll_TT.codeset@modifier": language ll, territory TT.
  const std::size_t cut = name.find_first_of(".@");
  const std::string_view base = name.substr(0, cut);
  const std::string_view language = base.substr(0, base.find('_'));

  // Territories whose numbers take a point although their language mostly
  // takes a comma, and the reverse.
  static constexpr std::array<std::string_view, 12> kPointHere = {
      "de_CH", "de_LI", "it_CH", "es_MX", "es_US", "es_PR",
      "es_DO", "es_GT", "es_HN", "es_NI", "es_PA", "es_SV"};
  static constexpr std::array<std::string_view, 2> kCommaHere = {"en_ZA", "en_DK"};
  for (std::string_view t : kPointHere)
    if (base == t) return '.';
  for (std::string_view t : kCommaHere)
    if (base == t) return ',';

  static constexpr std::array<std::string_view, 46> kCommaLanguages = {
      "it", "de", "fr", "es", "pt", "nl", "ru", "pl", "cs", "sk", "sl", "hr",
      "sr", "bs", "hu", "ro", "bg", "uk", "be", "da", "nb", "nn", "no", "sv",
      "fi", "et", "lv", "lt", "el", "tr", "ca", "gl", "eu", "is", "id", "vi",
      "az", "kk", "ka", "hy", "mk", "sq", "af", "lb", "fo", "fur"};
  for (std::string_view l : kCommaLanguages)
    if (language == l) return ',';
  return '.';
}

char DecimalSeparatorFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return DecimalSeparatorForLocaleName(value);
  }
  return '.';
}

}  // namespace prisk
