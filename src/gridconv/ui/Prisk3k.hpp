#pragma once
// The conversion window: input and output reference systems, coordinate kinds
// and zones, the grid portion browser with the working-zone panel, keyboard
// conversion of one point or batch conversion of a point file.
//
// The window only applies what the core decides: the lists, captions and
// visibility rules come from gridconv/selection.hpp, the loading of a grid
// portion from gridconv/grid_portion.hpp, the conversion of a typed point from
// ConvertKeyboardPoint and the batch from RunBatch. The frame (file kind,
// file buttons, example window, "Esegui"/"Esci", progress bar, messages) comes
// from ToolWindow.

#include <QString>

#include "gridconv/grid_mosaic.hpp"
#include "gridconv/grid_portion.hpp"
#include "gridconv/selection.hpp"
#include "shell/ui/tool_window.hpp"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace prisk {

class CoordinateEntry;
class ZonePanel;

class Prisk3k : public ToolWindow {
  Q_OBJECT

 public:
  explicit Prisk3k(QWidget* parent = nullptr);
  ~Prisk3k() override;

  // The folder the grid browser opens on: the shipped sample grids (grids/
  // of FindDataFolder: share/prisk3k when installed, the source tree's data
  // when run from the build folder), else the user's home folder. For the
  // running program, or for one running from `programFolder`.
  static QString ShippedGridFolder();
  static QString ShippedGridFolder(const QString& programFolder);

  // Opens the grid portion file at `path` as a pick in the file list would
  // (prisk3k FILE, a double click on a grid file): the browser goes to its
  // folder and picks it. A file the list does not show (not *.GK?, missing)
  // goes to the loader all the same, whose message says what is wrong.
  void OpenGridFile(const QString& path);

  const ConversionSelection& selection() const { return selection_; }
  // The grids loaded: one picked file, or every file of the folder.
  const GridMosaic& gridMosaic() const { return grids_; }
  // The first of them (not loaded when there is none).
  const GridPortion& gridPortion() const { return grids_.first(); }
  ZonePanel* zonePanel() const { return zonePanel_; }
  bool keyboardMode() const;

  // "Esegui": the nothing-to-do rule, then the keyboard or the file conversion.
  void Run();

 protected:
  void fileChosen(FileSlot& slot) override;
  // The grid portion files in use, each named "DELLA GRIGLIA" in the same-file warning.
  std::vector<FileSlot> inputsWithoutButton() const override;

 private:
  void BuildSystemFrames();
  void BuildKeyboardFrame();

  void OnInputSystemChosen(int index);
  void OnInputKindChosen(int index);
  void OnInputProjectionChosen(QComboBox* list, int index);
  void OnOutputSystemChosen(int index);
  void OnOutputKindChosen(int index);
  void OnOutputProjectionChosen(QComboBox* list, int index);
  void OnHeightsToggled(bool checked);
  void OnModeChosen(bool keyboard);
  void OnGridFilePicked(const QString& directory, const QString& name);
  void OnGridFolderPicked(const QString& directory);
  // The zone panel of the grids just loaded; their export enabled.
  void ShowLoadedGrids();
  // "Esporta griglie…": the grids in use, for PROJ, into a folder chosen in
  // a folder dialog (grid_export.hpp).
  void ExportGridsForProj();

  // Shows the family's projection list of a side (only when the kind is
  // plane) and resets it to its first item.
  void ShowInputProjectionList();
  void ShowOutputProjectionList();
  void ApplyPairRules(bool changedIsInput);
  void ApplyInputLabels();
  void ApplyOutputLabels();
  void UpdateZoneBox();
  void RefreshZoneLimits();
  void ClearOutputBoxes();
  void ClearInputBoxes();
  // Grids usable for a conversion between different systems: a file (or the
  // whole folder) picked in the list and at least one portion loaded.
  bool GridUsable() const;

  void RunKeyboard();
  void RunFile();

  ConversionSelection selection_;
  GridMosaic grids_;  // with the files they were loaded from

  FileSlot* data_ = nullptr;     // "File dei dati" (Command4, path box Text10)
  FileSlot* results_ = nullptr;  // "File dei risultati" (Command5, path box Text11)

  QComboBox* inSystem_ = nullptr;
  QComboBox* inKind_ = nullptr;
  QComboBox* inProjection_[3] = {};  // Gauss-Boaga, UTM ED50, UTM/Fuso Italia ETRF
  QLabel* inProjectionTitle_ = nullptr;
  QComboBox* outSystem_ = nullptr;
  QComboBox* outKind_ = nullptr;
  QComboBox* outProjection_[3] = {};
  QLabel* outProjectionTitle_ = nullptr;
  QCheckBox* heights_ = nullptr;
  QRadioButton* keyboard_ = nullptr;
  QRadioButton* file_ = nullptr;

  QGroupBox* keyboardFrame_ = nullptr;
  QLabel* inCaption_ = nullptr;
  QLabel* inFirstLabel_ = nullptr;
  QLabel* inSecondLabel_ = nullptr;
  CoordinateEntry* inFirst_ = nullptr;
  CoordinateEntry* inSecond_ = nullptr;
  CoordinateEntry* inHeight_ = nullptr;
  QLabel* inHeightCaption_ = nullptr;
  QLabel* inHeightSymbol_ = nullptr;
  QLabel* outCaption_ = nullptr;
  QLabel* outFirstLabel_ = nullptr;
  QLabel* outSecondLabel_ = nullptr;
  QLineEdit* outFirst_ = nullptr;
  QLineEdit* outSecond_ = nullptr;
  QLineEdit* outHeight_ = nullptr;
  QLabel* outHeightCaption_ = nullptr;
  QLabel* outHeightSymbol_ = nullptr;
  QLabel* zoneBoxLabel_ = nullptr;
  QLineEdit* zoneBox_ = nullptr;

  ZonePanel* zonePanel_ = nullptr;
  QPushButton* exportGrids_ = nullptr;  // "Esporta griglie…", enabled while a grid is usable
};

}  // namespace prisk
