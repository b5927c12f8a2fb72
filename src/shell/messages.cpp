/*
 * Joins message lines for display and gives MessageSink three shortcuts, each building a Message
 * with the matching icon and passing it to the sink's virtual Show; IconName maps each icon to its
 * command-line word.
 */
#include "shell/messages.hpp"

#include <utility>

namespace prisk {

// Breaks go only between lines: {"a", "b"} gives "a\nb" with no trailing break, and no lines give
// an empty string.
std::string Message::Text() const {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// Lines and title are moved into the Message, so the caller's arguments are consumed.
void MessageSink::Warning(std::vector<std::string> lines, std::string title) {
  Show(Message{MessageIcon::Warning, std::move(title), std::move(lines)});
}

void MessageSink::Information(std::vector<std::string> lines, std::string title) {
  Show(Message{MessageIcon::Information, std::move(title), std::move(lines)});
}

void MessageSink::Error(std::vector<std::string> lines, std::string title) {
  Show(Message{MessageIcon::Error, std::move(title), std::move(lines)});
}

const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Warning: return "warning";
    case MessageIcon::Information: return "information";
    case MessageIcon::Error: return "error";
    case MessageIcon::Plain: return "message";
  }
  // Reached only for a value outside the four enumerators.
  return "information";
}

}  // namespace prisk
