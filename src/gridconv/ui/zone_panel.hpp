#pragma once
// The working-zone panel of the conversion window: the grid browser (mounted
// volumes, directory tree, grid portion files "*.GK?" in any letter case) and
// the display of the loaded zone (caption, name, sketch, limits, "fuso",
// edition labels of the four grids).
//
// The panel only shows what it is given; loading a file and computing the
// limits belong to the window and the core.

#include <QString>
#include <QWidget>
#include <functional>

#include "gridconv/grid_portion.hpp"

namespace prisk {
// The first entry of the file list, when the folder holds grid files: the
// whole folder as a mosaic.
inline constexpr const char* kWholeFolderEntry = "(tutte le griglie della cartella)";
}  // namespace prisk

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QTreeView;

namespace prisk {

// The picture beside the zone name: a dotted square with a circle and a red
// disc for a network point (PUNTO), a plain rectangle for a map sheet (FOGLIO).
class ZoneSketch : public QWidget {
  Q_OBJECT
 public:
  enum class Shape { Point, Sheet };
  explicit ZoneSketch(QWidget* parent = nullptr);
  void SetShape(Shape shape);
  Shape shape() const { return shape_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Shape shape_ = Shape::Point;
};

class ZonePanel : public QWidget {
  Q_OBJECT
 public:
  // sink: where the panel's messages go (looked up at each message, so that a
  // window's sink may change after the panel is made).
  ZonePanel(std::function<MessageSink&()> sink, QWidget* parent = nullptr);

  // Opens the browser on `directory` (its volume selected in the drive list,
  // the directory current in the tree, its grid files listed).
  void BrowseTo(const QString& directory);
  QString currentDirectory() const { return directory_; }

  // The names listed in the file list, in their order (the whole-folder
  // entry first when the folder holds grid files).
  QStringList fileNames() const;
  // Picks the file (or the whole-folder entry) as a click in the list would
  // (false when it is not listed).
  bool PickFile(const QString& name);
  // True once a file has been picked in the list and until the directory changes.
  bool filePicked() const { return picked_; }

  // "Zona:" / "non selezionata", everything else hidden.
  void ClearZone();
  void ShowZone(const ZonePanelTexts& zone);
  // Replaces only the limit texts (a change of input system or kind).
  void ShowLimits(const ZonePanelTexts& zone);

 signals:
  // A file was picked: directory and name as listed.
  void filePickedIn(const QString& directory, const QString& name);
  // The whole-folder entry was picked.
  void folderPickedIn(const QString& directory);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnDriveChosen(int index);
  void OnDirectoryChosen(const QString& directory);
  void OnFileClicked(QListWidgetItem* item);
  void FillFiles();
  void SetDetailsVisible(bool visible);

  std::function<MessageSink&()> sink_;
  QString directory_;
  QString initialDrive_;
  bool driveRemembered_ = false;
  bool keepCurrentInView_ = false;
  QTimer* scrollTimer_ = nullptr;
  bool picked_ = false;

  QComboBox* drive_ = nullptr;
  QTreeView* dirs_ = nullptr;
  QFileSystemModel* dirModel_ = nullptr;
  QListWidget* files_ = nullptr;

  QLabel* zoneCaption_ = nullptr;
  QLabel* zoneName_ = nullptr;
  ZoneSketch* sketch_ = nullptr;
  QLabel* limitsText_ = nullptr;
  QLabel* northTitle_ = nullptr;
  QLabel* north_ = nullptr;
  QLabel* south_ = nullptr;
  QLabel* westTitle_ = nullptr;
  QLabel* eastTitle_ = nullptr;
  QLabel* greenwichTitle_ = nullptr;
  QLabel* romeTitle_ = nullptr;
  QLabel* west_ = nullptr;
  QLabel* east_ = nullptr;
  QLabel* westRome_ = nullptr;
  QLabel* eastRome_ = nullptr;
  QLabel* fusoTitle_ = nullptr;
  QLabel* fuso_ = nullptr;
  QLabel* epochTitles_[4] = {};
  QLabel* epochs_[4] = {};
  bool planeLimits_ = false;
};

}  // namespace prisk
