#pragma once
// The application window of the spatial parameters: the parameter file read
// and shown, the data and results files, the run with its progress bar.
//
// Controls by objectName: Option4(0/1/2) the file kind (2 "GIS/CAD"), Command1 "Esegui",
// Command2 "Esci", Command3 "Esempio file dati", Command6/4/5 the parameter,
// data and results files with the path boxes Text12/10/11. The ellipsoid
// frames: LabelNome1/LabelA1/LabelInvF1 (departure), LabelNome2/LabelA2/
// LabelInvF2 (arrival). "Parametri selezionati": the name labels LabelTx ..
// LabelS, the value labels ValueTx .. ValueS, the units UnitTx, UnitTy, UnitTz
// ("m") and UnitS ("ppm").

#include <array>
#include <optional>

#include "shell/ui/tool_window.hpp"
#include "spatial/spatial_files.hpp"

class QLabel;

namespace prisk {

class Ap_spaz : public ToolWindow {
  Q_OBJECT

 public:
  explicit Ap_spaz(QWidget* parent = nullptr);

  // The parameters read from the last parameter file chosen, if that read succeeded.
  const std::optional<SpatialParameterSet>& loadedParameters() const { return loaded_; }

 public slots:
  // "Esegui".
  void Run();

 protected:
  void fileKindChanged(FileKind kind) override;
  void fileButtonClicked(FileSlot& slot) override;
  void fileChosen(FileSlot& slot) override;
  std::vector<std::string> sameFileLines(const FileSlot& input, const FileSlot& output) const override;

 private:
  QWidget* BuildEllipsoidFrame(const QString& title, int number, std::array<QLabel*, 3>& labels);
  QWidget* BuildParameterFrame();
  void ClearShown();
  void LoadParameters();
  void ShowParameters(const SpatialParameterSet& set);

  FileSlot* parameters_ = nullptr;  // "File dei parametri" (Command6, path box Text12)
  FileSlot* data_ = nullptr;        // "File dei dati" (Command4, path box Text10)
  FileSlot* results_ = nullptr;     // "File dei risultati" (Command5, path box Text11)

  std::array<QLabel*, 3> departure_{};  // name, a, 1/f
  std::array<QLabel*, 3> arrival_{};
  std::array<QLabel*, kParameterCount> names_{};
  std::array<QLabel*, kParameterCount> values_{};
  std::array<QLabel*, kParameterCount> units_{};  // Tx, Ty, Tz, S only

  std::optional<SpatialParameterSet> loaded_;
  FileKind parameterKind_ = FileKind::Excel;  // the kind the parameter file was read as
};

}  // namespace prisk
