#pragma once
// Shared by the window tests: the real tool-window factories, a file-dialog
// stand-in that answers from a queue, and message recording, so that no test
// ever waits on a modal dialog or box.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <deque>

#include "gridconv/ui/Prisk3k.hpp"
#include "plane/ui/Ap_piane.hpp"
#include "plane/ui/ca_piane.hpp"
#include "shell/messages.hpp"
#include "shell/ui/avvio.hpp"
#include "shell/ui/tool_window.hpp"
#include "spatial/ui/Ap_spaz.hpp"
#include "spatial/ui/ca_spaz.hpp"

namespace prisk::testing {

inline ToolWindowFactories RealFactories() {
  ToolWindowFactories f;
  f.conversion = [](QWidget* p) -> ToolWindow* { return new Prisk3k(p); };
  f.spatialEstimation = [](QWidget* p) -> ToolWindow* { return new ca_spaz(p); };
  f.spatialApplication = [](QWidget* p) -> ToolWindow* { return new Ap_spaz(p); };
  f.planeEstimation = [](QWidget* p) -> ToolWindow* { return new ca_piane(p); };
  f.planeApplication = [](QWidget* p) -> ToolWindow* { return new Ap_piane(p); };
  return f;
}

// A tool window by its objectName, made by the same factory the program uses.
inline ToolWindow* MakeToolWindow(const QString& name) {
  const ToolWindowFactories f = RealFactories();
  if (name == QLatin1String("Prisk3k")) return f.conversion(nullptr);
  if (name == QLatin1String("ca_spaz")) return f.spatialEstimation(nullptr);
  if (name == QLatin1String("Ap_spaz")) return f.spatialApplication(nullptr);
  if (name == QLatin1String("ca_piane")) return f.planeEstimation(nullptr);
  if (name == QLatin1String("Ap_piane")) return f.planeApplication(nullptr);
  return nullptr;
}

// Answers file dialogs from a queue (empty queue: the dialog is cancelled) and
// remembers what each dialog was asked for.
struct DialogStandIn {
  std::deque<QString> answers;
  std::vector<FileDialogRequest> requests;

  void install() {
    ToolWindow::setFileDialogProvider([this](QWidget*, const FileDialogRequest& request) {
      requests.push_back(request);
      if (answers.empty()) return QString();
      QString answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
};

// Runs the deferred deletions of windows closed with WA_DeleteOnClose.
inline void FlushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The visible top-level windows with this objectName.
inline int VisibleWindowsNamed(const QString& name) {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) ++count;
  return count;
}

}  // namespace prisk::testing
