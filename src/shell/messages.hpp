#pragma once
// The message boxes of the system, as the core emits them.
//
// Every check, summary and faulty-line notice of every tool goes through one
// MessageSink, synchronously, at the point where the run stands. The windows
// show each Message with QMessageBox, prisk3k-cli prints it to standard error,
// the tests record it. The core never blocks on a user: a sink returns when the
// message has been shown.

#include <string>
#include <vector>

namespace prisk {

// Plain: a box with no icon, only its text and OK.
enum class MessageIcon { Warning, Information, Error, Plain };

struct Message {
  MessageIcon icon = MessageIcon::Information;
  std::string title;               // UTF-8, may be empty
  std::vector<std::string> lines;  // UTF-8; trailing blanks belong to the text

  // The lines joined by a single line break, as the box shows them.
  std::string Text() const;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show(const Message& message) = 0;

  void Warning(std::vector<std::string> lines, std::string title = {});
  void Information(std::vector<std::string> lines, std::string title = {});
  void Error(std::vector<std::string> lines, std::string title = {});
};

// Keeps every message it is given, in order (tests, batch runs).
class RecordingSink : public MessageSink {
 public:
  void Show(const Message& message) override { messages.push_back(message); }
  std::vector<Message> messages;
};

// The name of an icon as the command line prints it: "warning", "information",
// "error", "message" (a plain box).
const char* IconName(MessageIcon icon);

}  // namespace prisk
