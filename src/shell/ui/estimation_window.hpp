#pragma once
// What the two estimation windows (spatial and plane parameters) share beyond
// the tool-window frame: the report and parameter files must both be chosen
// anew before "Esegui" is enabled again, every file choice first clears the
// results shown (AZZERA), and the note on the significance of the e.q.m.

#include "shell/ui/tool_window.hpp"

namespace prisk {

class EstimationWindow : public ToolWindow {
  Q_OBJECT

 public:
  using ToolWindow::ToolWindow;

 public slots:
  // "Nota sulla significatività degli e.q.m." (Command7).
  void ShowNote();

 protected:
  // Both outputs must be chosen again (window open, end of every run).
  void forgetOutputChoices() { reportChosen_ = parametersChosen_ = false; }

  // Clears the results shown by the window.
  virtual void AZZERA() = 0;

  void fileKindChanged(FileKind kind) override;
  void fileButtonClicked(FileSlot& slot) override;
  void fileChosen(FileSlot& slot) override;

  // The window's two output files, set when it adds their buttons.
  FileSlot* report_ = nullptr;      // "File di report" (Command5, path box Text11)
  FileSlot* parameters_ = nullptr;  // "File dei parametri" (Command6, path box Text12)

 private:
  bool reportChosen_ = false;
  bool parametersChosen_ = false;
};

}  // namespace prisk
