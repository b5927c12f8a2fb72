// prisk3k-cli --complete: the candidates of the shell's completion, read from
// the same help texts the user reads, so that an option documented in a
// subcommand's usage is completed without a table of its own.

#include <cctype>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_common.hpp"
#include "geodesy/ellipsoid.hpp"
#include "gridconv/selection.hpp"

namespace prisk::cli {
namespace {

bool IsNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsPlaceholderChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// "--" opening an option name: at the start of the text or after a blank or
// one of "[(,|", and followed by a small letter.
bool OpensOption(std::string_view text, std::size_t i) {
  if (text.compare(i, 2, "--") != 0 || i + 2 >= text.size()) return false;
  if (i > 0 && !IsBlank(text[i - 1]) && std::string_view("[(,|").find(text[i - 1]) == std::string_view::npos)
    return false;
  return text[i + 2] >= 'a' && text[i + 2] <= 'z';
}

// A word of a value: up to a blank or "|".
std::string_view Word(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && !IsBlank(text[i]) && text[i] != '|') ++i;
  return text.substr(start, i - start);
}

// What follows an option name at `i`: fills the placeholder or the choices.
void ReadValue(std::string_view text, std::size_t i, HelpOption& option) {
  if (i >= text.size() || (text[i] != ' ' && text[i] != '=')) return;
  // "--name=value" takes a value whatever the value's spelling.
  if (text[i] == '=') option.takesValue = true;
  ++i;
  std::vector<std::string> words;
  std::string_view first = Word(text, i);
  if (first.empty()) return;  // two blanks: the description follows
  words.emplace_back(first);
  for (;;) {
    // " | " or "|" between two values, at most one blank on either side.
    std::size_t j = i;
    if (j < text.size() && text[j] == ' ') ++j;
    if (j >= text.size() || text[j] != '|') break;
    ++j;
    if (j < text.size() && text[j] == ' ') ++j;
    const std::string_view next = Word(text, j);
    if (next.empty()) break;
    words.emplace_back(next);
    i = j;
  }
  if (words.size() >= 2) {
    // The last value may close a bracket the option opened: "[--kind ascii|excel]".
    std::string& last = words.back();
    while (last.size() > 1 && (last.back() == ']' || last.back() == ')')) last.pop_back();
    if (option.choices.empty()) option.choices = std::move(words);
    option.takesValue = true;
    return;
  }
  // A placeholder: capitals, digits and "_", maybe more of them in a list
  // ("ID,N,E[,H]"), maybe the extension the file takes ("FILE.json"), then
  // at most closing marks ("PATH]...").
  std::string placeholder(first);
  std::size_t end = 0;
  while (end < placeholder.size() && IsPlaceholderChar(placeholder[end])) ++end;
  if (end == 0 || placeholder[0] < 'A' || placeholder[0] > 'Z') return;
  std::size_t after = end;
  for (;;) {
    std::size_t k = after;
    while (k < placeholder.size() && (placeholder[k] == ',' || placeholder[k] == '[')) ++k;
    if (k == after || k >= placeholder.size() || placeholder[k] < 'A' || placeholder[k] > 'Z') break;
    while (k < placeholder.size() && IsPlaceholderChar(placeholder[k])) ++k;
    after = k;
  }
  if (after + 1 < placeholder.size() && placeholder[after] == '.' && std::islower(static_cast<unsigned char>(placeholder[after + 1]))) {
    ++after;
    while (after < placeholder.size() && std::islower(static_cast<unsigned char>(placeholder[after]))) ++after;
  }
  for (std::size_t k = after; k < placeholder.size(); ++k)
    if (std::string_view("]).,;:").find(placeholder[k]) == std::string_view::npos) return;
  placeholder.resize(end);
  if (option.placeholder.empty()) option.placeholder = placeholder;
  option.takesValue = true;
}

HelpOption* Find(std::vector<HelpOption>& options, std::string_view name) {
  for (HelpOption& o : options)
    if (o.name == name) return &o;
  return nullptr;
}

// Adds what `more` says of each option to `into` (the first mention's values win).
void Merge(std::vector<HelpOption>& into, const std::vector<HelpOption>& more) {
  for (const HelpOption& m : more) {
    HelpOption* o = Find(into, m.name);
    if (o == nullptr) {
      into.push_back(m);
      continue;
    }
    o->takesValue = o->takesValue || m.takesValue;
    if (o->placeholder.empty()) o->placeholder = m.placeholder;
    if (o->choices.empty()) o->choices = m.choices;
  }
}

// The values offered for an option: its choices, or those of its placeholder.
std::vector<std::string> Values(const HelpOption& option) {
  if (!option.choices.empty()) return option.choices;
  const std::string& p = option.placeholder;
  std::vector<std::string> values;
  if (p == "SYSTEM") {
    for (const ListItem& item : SystemItems()) values.push_back(item.text);
  } else if (p == "ELLIPSOID") {
    // The names EllipsoidByName takes: the first word of each stored name.
    for (const EllipsoidTableEntry& e : EllipsoidTable()) {
      const std::string_view name = e.storedName.empty() ? kUserEllipsoidName : e.storedName;
      values.emplace_back(name.substr(0, name.find(' ')));
    }
  } else if (p == "PATH" || p == "FILE") {
    values.emplace_back(kCompleteFiles);
  } else if (p == "DIR" || p == "OUTDIR" || p == "FOLDER") {
    values.emplace_back(kCompleteFolders);
  }
  return values;
}

}  // namespace

std::vector<HelpOption> OptionsInHelp(std::string_view text) {
  std::vector<HelpOption> options;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!OpensOption(text, i)) continue;
    std::size_t j = i + 2;
    while (j < text.size() && IsNameChar(text[j])) ++j;
    const std::string name(text.substr(i + 2, j - i - 2));
    HelpOption* option = Find(options, name);
    if (option == nullptr) {
      options.push_back(HelpOption{name, false, {}, {}});
      option = &options.back();
    }
    ReadValue(text, j, *option);
    i = j - 1;
  }
  return options;
}

std::vector<std::string> CompletionCandidates(const std::vector<std::string>& words,
                                              const std::vector<Subcommand>& subcommands,
                                              std::string_view frameHelp) {
  std::vector<std::string> candidates;
  const std::string current = words.empty() ? std::string() : words.back();
  const auto offer = [&](const std::string& c) {
    if (c == kCompleteFiles || c == kCompleteFolders || c.compare(0, current.size(), current) == 0)
      if (std::find(candidates.begin(), candidates.end(), c) == candidates.end()) candidates.push_back(c);
  };
  if (words.size() <= 1) {
    for (const Subcommand& s : subcommands) offer(s.name);
    offer("--help");
    offer("--version");
    return candidates;
  }
  const auto chosen = std::find_if(subcommands.begin(), subcommands.end(),
                                   [&](const Subcommand& s) { return s.name == words.front(); });
  if (chosen == subcommands.end()) return candidates;
  std::vector<HelpOption> options = OptionsInHelp(chosen->usage);
  std::vector<HelpOption> common = OptionsInHelp(frameHelp);
  common.erase(std::remove_if(common.begin(), common.end(),
                              [](const HelpOption& o) { return o.name == "version"; }),
               common.end());
  Merge(options, common);

  // The words between the subcommand and the current one: an option that
  // takes a value takes the next word; "--" ends the options.
  const HelpOption* pending = nullptr;
  bool optionsEnded = false;
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    const std::string& w = words[i];
    if (pending != nullptr) {
      pending = nullptr;
      continue;
    }
    if (w == "--") {
      optionsEnded = true;
      break;
    }
    if (w.size() > 2 && w.compare(0, 2, "--") == 0 && w.find('=') == std::string::npos) {
      const HelpOption* o = Find(options, w.substr(2));
      if (o != nullptr && o->takesValue) pending = o;
    }
  }
  if (pending != nullptr) {
    for (const std::string& v : Values(*pending)) offer(v);
    return candidates;
  }
  if (!optionsEnded && !current.empty() && current[0] == '-') {
    for (const HelpOption& o : options) offer("--" + o.name);
    return candidates;
  }
  offer(kCompleteFiles);
  return candidates;
}

}  // namespace prisk::cli
