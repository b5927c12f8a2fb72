#pragma once
// Shared by the plane window tests: dialogs answered from a queue, controls
// found by objectName, small files.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTest>

#include <deque>

#include "../../common/qt_find.hpp"
#include "shell/ui/tool_window.hpp"

namespace prisk::testing {

// Every file dialog takes the next answer; an empty queue cancels.
struct Dialogs {
  std::deque<QString> answers;
  void install() {
    ToolWindow::setFileDialogProvider([this](QWidget*, const FileDialogRequest&) {
      if (answers.empty()) return QString();
      QString a = answers.front();
      answers.pop_front();
      return a;
    });
  }
  ~Dialogs() { ToolWindow::setFileDialogProvider({}); }
};

inline QPushButton* Button(QWidget* w, const QString& n) { return Find<QPushButton>(w, n); }
inline QLineEdit* Box(QWidget* w, const QString& n) { return Find<QLineEdit>(w, n); }
inline QLabel* Label(QWidget* w, const QString& n) { return Find<QLabel>(w, n); }

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Clicks a file button whose dialog answers `path`.
inline void Choose(Dialogs& dialogs, QWidget* window, const QString& button, const QString& path) {
  dialogs.answers.push_back(path);
  QTest::mouseClick(Button(window, button), Qt::LeftButton);
}

}  // namespace prisk::testing
