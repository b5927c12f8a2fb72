#pragma once
// Shared by the conversion window tests: a window whose messages are recorded
// and whose file dialogs answer from a queue, and helpers that choose list
// items and type values as the user would.

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gridconv/ui/Prisk3k.hpp"
#include "gridconv/ui/coordinate_entry.hpp"
#include "gridconv/ui/zone_panel.hpp"
#include "shell/messages.hpp"
#include "shell/ui/tool_window.hpp"

namespace prisk::testing {

struct ConversionWindow {
  RecordingSink messages;
  std::deque<QString> dialogAnswers;
  std::unique_ptr<Prisk3k> window;

  ConversionWindow() {
    ToolWindow::setFileDialogProvider([this](QWidget*, const FileDialogRequest&) {
      if (dialogAnswers.empty()) return QString();
      QString answer = dialogAnswers.front();
      dialogAnswers.pop_front();
      return answer;
    });
    window = std::make_unique<Prisk3k>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setMessageSink(&messages);
  }
  ~ConversionWindow() { ToolWindow::setFileDialogProvider({}); }

  template <typename T = QWidget>
  T* child(const char* name) const {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control named %s", name);
    return found;
  }

  // Picks the item with this text in a drop-down list, as a click would.
  void choose(const char* list, const QString& text) const {
    auto* combo = child<QComboBox>(list);
    const int index = combo->findText(text);
    if (index < 0) qFatal("no item \"%s\" in %s", qPrintable(text), list);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  // Types into an entry box and leaves it (the display box shows the value).
  void type(const char* entryName, const QString& text) const {
    auto* entry = child<QLineEdit>(entryName);
    auto* pair = qobject_cast<CoordinateEntry*>(entry->parentWidget());
    pair->SetText(text);
  }

  QString text(const char* box) const { return child<QLineEdit>(box)->text(); }
  bool visible(const char* name) const { return child(name)->isVisibleTo(window.get()); }

  // Opens the browser on `directory` and picks `file` in the list.
  bool pickGrid(const QString& directory, const QString& file) const {
    window->zonePanel()->BrowseTo(directory);
    return window->zonePanel()->PickFile(file);
  }

  void run() const { window->Run(); }

  // Texts of every recorded message, one string per message (lines joined by '\n').
  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const Message& m : messages.messages) all.push_back(m.Text());
    return all;
  }
};

inline QString FixtureDir() { return QStringLiteral(PRISK_TEST_DATA_DIR); }

}  // namespace prisk::testing
