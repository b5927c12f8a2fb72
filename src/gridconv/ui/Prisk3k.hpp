#pragma once
// The conversion window: reference systems, grid portion file, keyboard or file input.
// The frame (file kind, file buttons, example window, "Esegui"/"Esci") comes
// from ToolWindow.

#include "shell/ui/tool_window.hpp"

namespace prisk {

class Prisk3k : public ToolWindow {
  Q_OBJECT

 public:
  explicit Prisk3k(QWidget* parent = nullptr);

 private:
  FileSlot* data_ = nullptr;  // "File dei dati" (Command4, path box Text10)
  FileSlot* results_ = nullptr;  // "File dei risultati" (Command5, path box Text11)
};

}  // namespace prisk
