#pragma once
// The application window of the plane parameters.
// The frame (file kind, file buttons, example window, "Esegui"/"Esci") comes
// from ToolWindow.

#include "shell/ui/tool_window.hpp"

namespace prisk {

class Ap_piane : public ToolWindow {
  Q_OBJECT

 public:
  explicit Ap_piane(QWidget* parent = nullptr);

 private:
  FileSlot* parameters_ = nullptr;  // "File dei parametri" (Command6, path box Text12)
  FileSlot* data_ = nullptr;  // "File dei dati" (Command4, path box Text10)
  FileSlot* results_ = nullptr;  // "File dei risultati" (Command5, path box Text11)
};

}  // namespace prisk
