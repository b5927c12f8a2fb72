#pragma once
// Ap_piane, "Applicazione Parametri Piani": reads a plane parameter file,
// shows its parameters and applies them to a file of points. A thin window
// over ReadPlaneParameters and RunPlaneApplication; the frame (file kind,
// file buttons, example window, "Esegui"/"Esci", progress bar) comes from
// ToolWindow.

#include <array>

#include "plane/plane_application.hpp"
#include "shell/ui/tool_window.hpp"

class QLabel;
class QLineEdit;

namespace prisk {

class Ap_piane : public ToolWindow {
  Q_OBJECT

 public:
  explicit Ap_piane(QWidget* parent = nullptr);

  // The parameters read from the last parameter file (count 0: none valid).
  const PlaneParameterSet& parameters() const { return set_; }

 public slots:
  void Run();  // "Esegui" (Command1)

 protected:
  void fileKindChanged(FileKind kind) override;
  void fileButtonClicked(FileSlot& slot) override;
  void fileChosen(FileSlot& slot) override;
  // A results file naming an input file is refused with the run's own words.
  std::vector<std::string> sameFileLines(const FileSlot& input, const FileSlot& output) const override;

 private:
  // TN, TE, R (left column), S, SN, SE (right column).
  struct ValueRow {
    QLabel* name = nullptr;
    QLineEdit* value = nullptr;
  };

  void clearValues();
  void readParameterFile(FileSlot& slot);
  void showParameters();

  FileSlot* parameters_ = nullptr;  // "File dei parametri" (Command6, path box Text12)
  FileSlot* data_ = nullptr;        // "File dei dati" (Command4, path box Text10)
  FileSlot* results_ = nullptr;     // "File dei risultati" (Command5, path box Text11)

  std::array<ValueRow, 6> rows_{};
  std::array<QLabel*, 2> units_{};  // the "m" of TN and TE
  PlaneParameterSet set_;
  bool setFromText_ = false;  // the count text came from a plain-text file
};

}  // namespace prisk
