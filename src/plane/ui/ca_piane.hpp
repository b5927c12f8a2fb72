#pragma once
// The estimation window of the plane parameters.
// The frame (file kind, file buttons, example window, "Esegui"/"Esci") comes
// from ToolWindow.

#include "shell/ui/tool_window.hpp"

namespace prisk {

class ca_piane : public ToolWindow {
  Q_OBJECT

 public:
  explicit ca_piane(QWidget* parent = nullptr);

 private:
  FileSlot* data_ = nullptr;  // "File dei dati" (Command4, path box Text10)
  FileSlot* report_ = nullptr;  // "File di report" (Command5, path box Text11)
  FileSlot* parameters_ = nullptr;  // "File dei parametri" (Command6, path box Text12)
};

}  // namespace prisk
