#pragma once
// What the two estimation windows (spatial and plane parameters) share beyond
// the tool-window frame: the report and parameter files must both be chosen
// anew before "Esegui" is enabled again, every file choice first clears the
// results shown (AZZERA), the note on the significance of the e.q.m., and
// the diagnostics of the last run: "Diagnostica…" (Command8) opens them in a
// window of their own (DiagnosticsWindow), whose CommandRicerca asks whether
// to re-run with data snooping and, on yes, re-runs the last run so.

#include <QPointer>

#include <functional>
#include <optional>

#include "adjustment/estimation_diagnostics.hpp"
#include "shell/ui/tool_window.hpp"

namespace prisk {

class DiagnosticsWindow;

// A yes/no question; true for yes. Tests install one that answers at once.
using QuestionProvider = std::function<bool(QWidget* parent, const Message& question)>;

class EstimationWindow : public ToolWindow {
  Q_OBJECT

 public:
  using ToolWindow::ToolWindow;
  ~EstimationWindow() override;

  // Process-wide; an empty provider restores the question box.
  static void setQuestionProvider(QuestionProvider provider);

  // The diagnostics of the last run, absent before one and after AZZERA.
  const std::optional<EstimationDiagnostics>& diagnostics() const { return diagnostics_; }
  // The diagnostics window, once "Diagnostica…" has opened it.
  DiagnosticsWindow* diagnosticsWindow() const;

 public slots:
  // "Nota sulla significatività degli e.q.m." (Command7).
  void ShowNote();
  // "Diagnostica…" (Command8): opens (or raises) the diagnostics window.
  void ShowDiagnostics();
  // CommandRicerca of the diagnostics window: asks, then rerunWithSnooping().
  void AskSnooping();

 protected:
  // Both outputs must be chosen again (window open, end of every run).
  void forgetOutputChoices() { reportChosen_ = parametersChosen_ = false; }

  // Clears the results shown by the window; implementations call
  // clearDiagnostics() too.
  virtual void AZZERA() = 0;

  // The last run again, with data snooping, onto the same files.
  virtual void rerunWithSnooping() = 0;

  // "Diagnostica…" under the note button (the windows call it once).
  void addDiagnosticsButton();
  // After a successful run: keeps them, enables "Diagnostica…" and refreshes
  // the diagnostics window when it is open.
  void setDiagnostics(EstimationDiagnostics diagnostics);
  void clearDiagnostics();

  void fileKindChanged(FileKind kind) override;
  void fileButtonClicked(FileSlot& slot) override;
  void fileChosen(FileSlot& slot) override;

  // The window's two output files, set when it adds their buttons.
  FileSlot* report_ = nullptr;      // "File di report" (Command5, path box Text11)
  FileSlot* parameters_ = nullptr;  // "File dei parametri" (Command6, path box Text12)

 private:
  bool reportChosen_ = false;
  bool parametersChosen_ = false;
  QPushButton* diagnosticsButton_ = nullptr;
  std::optional<EstimationDiagnostics> diagnostics_;
  QPointer<DiagnosticsWindow> diagnosticsWindow_;
};

}  // namespace prisk
