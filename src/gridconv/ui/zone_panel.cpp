/*
 * Builds the working-zone panel: a volume list, a folder tree and a list of *.GK? files beside a
 * zone area with a sketch, limits, zone number and the edition of each grid. Choosing a volume or
 * folder refills the file list and clears the zone. A click or Enter on a file emits filePickedIn,
 * or folderPickedIn for the whole-folder entry that heads a non-empty list, and the owner answers
 * with ShowZone or ShowLimits. Detail labels keep their place while hidden, so the layout does not
 * shift between an empty and a shown zone.
 */
#include "gridconv/ui/zone_panel.hpp"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "shell/messages.hpp"
#include "shell/ui/window_style.hpp"

namespace prisk {

// Fixed size: the panel keeps the same room for the sketch whatever shape it draws.
ZoneSketch::ZoneSketch(QWidget* parent) : QWidget(parent) { setFixedSize(90, 70); }

void ZoneSketch::SetShape(Shape shape) {
  shape_ = shape;
  update();
}

// Sheet draws a plain rectangle inset 6 pixels from each edge; every other shape draws the point
// figure below.
void ZoneSketch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
  if (shape_ == Shape::Sheet) {
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRect(box);
    return;
  }
  // A square around the network point, its circle and the point itself.
  const qreal side = std::min(box.width(), box.height());
  const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  p.setPen(QPen(Qt::black, 1, Qt::DotLine));
  p.drawRect(square);
  p.setPen(QPen(Qt::black, 1));
  p.drawEllipse(square.center(), side / 4, side / 4);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::red);
  p.drawEllipse(square.center(), 3.0, 3.0);
}

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// Titles of the four edition rows, in the same order as the epochs_ texts set by ShowZone.
const char* const kEpochTitles[4] = {"Griglia\nROMA40-ED50", "Griglia\nROMA40-ETRF89",
                                     "Griglia\nETRF89-ETRF2000", "Geoide"};

}  // namespace

// The sink function is called at the moment of each message, so the MessageSink it returns is
// looked up only then.
ZonePanel::ZonePanel(std::function<MessageSink&()> sink, QWidget* parent)
    : QWidget(parent), sink_(std::move(sink)) {
  setObjectName(QStringLiteral("Frame6"));

  drive_ = new QComboBox(this);
  drive_->setObjectName(QStringLiteral("Drive1"));
  // One item per valid mounted volume, with its root path as both text and data; BrowseTo and
  // OnDriveChosen work from the data.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid()) continue;
    drive_->addItem(volume.rootPath(), volume.rootPath());
  }

  dirModel_ = new QFileSystemModel(this);
  dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  // An empty root path lets the model serve indexes for folders on every volume, which BrowseTo
  // and OnDriveChosen look up by path.
  dirModel_->setRootPath(QString());
  dirs_ = new QTreeView(this);
  dirs_->setObjectName(QStringLiteral("Dir1"));
  dirs_->setModel(dirModel_);
  // Only the name column stays visible; the model's other columns are hidden.
  for (int c = 1; c < dirModel_->columnCount(); ++c) dirs_->hideColumn(c);
  dirs_->header()->hide();
  dirs_->setMinimumHeight(120);

  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("File1"));
  files_->setMinimumHeight(90);

  zoneCaption_ = MakeLabel(this, "Label20");
  zoneName_ = MakeLabel(this, "Label21");
  QFont bold = zoneName_->font();
  bold.setBold(true);
  zoneName_->setFont(bold);
  sketch_ = new ZoneSketch(this);
  sketch_->setObjectName(QStringLiteral("Shape1"));
  limitsText_ = MakeLabel(this, "Label22",
                          QString::fromUtf8(kZoneLimitsText));
  limitsText_->setWordWrap(true);
  north_ = MakeLabel(this, "Label23");
  south_ = MakeLabel(this, "Label24");
  west_ = MakeLabel(this, "Label25");
  east_ = MakeLabel(this, "Label26");
  westRome_ = MakeLabel(this, "Label27");
  eastRome_ = MakeLabel(this, "Label28");
  romeTitle_ = MakeLabel(this, "Label29", QStringLiteral("Long. da Roma"));
  greenwichTitle_ = MakeLabel(this, "Label30", QStringLiteral("Long. da Greenwich"));
  fusoTitle_ = MakeLabel(this, "Label31", QStringLiteral("fuso"));
  fuso_ = MakeLabel(this, "Label32");
  for (int i = 0; i < 4; ++i) {
    // Object names Label33 to Label36 for the titles and Label37 to Label40 for the editions.
    epochTitles_[i] = MakeLabel(this, QString(QStringLiteral("Label%1")).arg(33 + i).toLatin1().constData(),
                                QString::fromUtf8(kEpochTitles[i]));
    epochs_[i] = MakeLabel(this, QString(QStringLiteral("Label%1")).arg(37 + i).toLatin1().constData());
    epochs_[i]->setWordWrap(true);
  }
  for (QLabel* l : {north_, south_}) l->setAlignment(Qt::AlignCenter);

  // The browser (volumes, folders, grid files) beside the zone, so that the
  // panel is wide rather than tall.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* browser = new QVBoxLayout;
  browser->addWidget(drive_);
  browser->addWidget(dirs_, 2);
  browser->addWidget(files_, 1);
  layout->addLayout(browser, 1);

  // The zone, top to bottom: its name; the sketch with the limits around
  // it (longitudes from Greenwich and, for geographic input, from Rome);
  // the note on the limits with the zone number; the edition of each grid
  // beside its title.
  auto* details = new QVBoxLayout;
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(zoneCaption_);
  nameRow->addWidget(zoneName_, 1);
  details->addLayout(nameRow);
  auto* sketchGrid = new QGridLayout;
  sketchGrid->addWidget(north_, 0, 1, 1, 2, Qt::AlignHCenter);
  sketchGrid->addWidget(greenwichTitle_, 1, 0, 1, 4, Qt::AlignHCenter);
  sketchGrid->addWidget(west_, 2, 0);
  sketchGrid->addWidget(sketch_, 2, 1, 2, 2, Qt::AlignCenter);
  sketchGrid->addWidget(east_, 2, 3);
  sketchGrid->addWidget(romeTitle_, 4, 0, 1, 4, Qt::AlignHCenter);
  sketchGrid->addWidget(westRome_, 5, 0);
  sketchGrid->addWidget(eastRome_, 5, 3);
  sketchGrid->addWidget(south_, 6, 1, 1, 2, Qt::AlignHCenter);
  sketchGrid->setColumnStretch(1, 1);
  sketchGrid->setColumnStretch(2, 1);
  details->addLayout(sketchGrid);
  auto* noteRow = new QHBoxLayout;
  noteRow->addWidget(limitsText_, 1);
  auto* fusoColumn = new QVBoxLayout;
  fusoColumn->addWidget(fusoTitle_, 0, Qt::AlignRight);
  fusoColumn->addWidget(fuso_, 0, Qt::AlignRight);
  fusoColumn->addStretch(1);
  noteRow->addLayout(fusoColumn);
  details->addLayout(noteRow);
  auto* editions = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    editions->addWidget(epochTitles_[i], i, 0, Qt::AlignTop);
    editions->addWidget(epochs_[i], i, 1, Qt::AlignTop);
  }
  editions->setColumnStretch(1, 1);
  details->addLayout(editions);
  details->addStretch(1);
  layout->addLayout(details);

  // The zone is laid out once for any grid: room for the longest limit
  // texts (degrees and minutes, or kilometres), two lines of each edition
  // label (its whole text in its tip), and the places of the details kept
  // while no zone is shown.
  const QStringList limits = {QString::fromUtf8("-00\xC2\xB0.00'"), QStringLiteral("0 000 km"),
                              QString::fromUtf8("000\xC2\xB0.00'")};
  for (QLabel* l : {north_, south_, west_, east_, westRome_, eastRome_}) ReserveTextRoom(l, limits);
  ReserveTextRoom(zoneCaption_, {QString::fromUtf8(kNoZoneCaption), QStringLiteral("Foglio al 50.000 :"),
                                 QStringLiteral("Punto TQR95 n.")});
  ReserveTextRoom(zoneName_, {QString::fromUtf8(kNoZoneName), QStringLiteral("000000000000")});
  ReserveTextRoom(fuso_, {QStringLiteral("00")});
  // The fixed text of the limits wraps within the width of three limits.
  const int limitsWidth = 3 * QFontMetrics(limitsText_->font()).horizontalAdvance(QString::fromUtf8("000\xC2\xB0.00'"));
  // For example, if the sample limit measures 50 pixels, the note gets a minimum width of 150 and
  // the height its wrapped text needs at that width.
  limitsText_->setMinimumSize(limitsWidth, limitsText_->heightForWidth(limitsWidth));
  for (QLabel* epoch : epochs_) {
    epoch->setMinimumWidth(QFontMetrics(epoch->font()).horizontalAdvance(QStringLiteral("CAMPIONE SINTETICO")));
    epoch->setFixedHeight(2 * QFontMetrics(epoch->font()).lineSpacing());
    // Ignored horizontally, so a long edition does not widen the panel; it is cut at two lines and
    // read in full from the tip ShowZone sets.
    epoch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  // The browser's own preferred sizes follow the volumes and folders of the
  // machine: it takes what the window gives it, at least a readable width.
  drive_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  drive_->setMinimumContentsLength(16);
  // The casts give the initializer list a single element type.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(dirs_), static_cast<QAbstractItemView*>(files_)}) {
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    view->setMinimumWidth(210);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{sketch_, limitsText_, north_, south_, west_, east_, fusoTitle_,
                                                    fuso_, westRome_, eastRome_, romeTitle_, greenwichTitle_})
    RetainPlaceWhenHidden(w);
  // zoneCaption_ and zoneName_ are left out: ClearZone and ShowZone change their text but never
  // hide them.
  for (int i = 0; i < 4; ++i) {
    RetainPlaceWhenHidden(epochTitles_[i]);
    RetainPlaceWhenHidden(epochs_[i]);
  }

  // The model reads folders in the background: once the rows stop arriving,
  // bring the current folder into view (until the user picks another one).
  scrollTimer_ = new QTimer(this);
  // Single shot and restarted by every signal, it fires 100 ms after the last batch of rows, so
  // the scroll happens once the tree settles.
  scrollTimer_->setSingleShot(true);
  scrollTimer_->setInterval(100);
  connect(scrollTimer_, &QTimer::timeout, this, [this] {
    const QModelIndex current = dirs_->currentIndex();
    if (!current.isValid()) return;
    // Expanding each ancestor first lets scrollTo reach a row inside collapsed branches.
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent()) dirs_->expand(up);
    dirs_->scrollTo(current, QAbstractItemView::PositionAtCenter);
  });
  const auto keepInView = [this] {
    // keepCurrentInView_ is set by BrowseTo and cleared by a click in the tree, so background
    // loading stops pulling the view back once the user has chosen a folder.
    if (keepCurrentInView_) scrollTimer_->start();
  };
  connect(dirModel_, &QFileSystemModel::directoryLoaded, this, keepInView);
  connect(dirModel_, &QFileSystemModel::rowsInserted, this, keepInView);
  connect(drive_, &QComboBox::activated, this, &ZonePanel::OnDriveChosen);
  // Only a click clears the flag; activation, from Enter or a double click, just opens the folder.
  connect(dirs_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    keepCurrentInView_ = false;
    OnDirectoryChosen(dirModel_->filePath(index));
  });
  connect(dirs_, &QTreeView::activated, this,
          [this](const QModelIndex& index) { OnDirectoryChosen(dirModel_->filePath(index)); });
  // A click loads the file; so does Enter on the current file. Activation is
  // not used: a double click (or a style that activates on a single click)
  // would load the file a second time and repeat its messages.
  connect(files_, &QListWidget::itemClicked, this, &ZonePanel::OnFileClicked);
  // Enter on the file list is handled in eventFilter.
  files_->installEventFilter(this);

  // The first listed volume is the fallback for an unavailable one until BrowseTo records the
  // volume it opens on.
  initialDrive_ = drive_->currentData().toString();
  ClearZone();
}

void ZonePanel::BrowseTo(const QString& directory) {
  // An absolute path, so that a relative folder can be matched against mount roots.
  const QString path = QDir(directory).absolutePath();
  // The volume holding the directory: the longest mount point that starts it.
  int best = -1;
  qsizetype bestLength = -1;
  for (int i = 0; i < drive_->count(); ++i) {
    const QString root = drive_->itemData(i).toString();
    // A root lacking a trailing slash gets one, so /media/disk does not claim /media/disk2; with
    // roots / and /home, the path /home/u/grids picks /home, the longer match.
    const bool inside = path == root || path.startsWith(root.endsWith('/') ? root : root + '/');
    if (inside && root.size() > bestLength) {
      best = i;
      bestLength = root.size();
    }
  }
  if (best >= 0) {
    drive_->setCurrentIndex(best);
    // The drive the window opened on: where an unavailable drive returns to.
    if (!driveRemembered_) initialDrive_ = drive_->itemData(best).toString();
  }
  driveRemembered_ = true;
  // A folder the model cannot index is still listed by OnDirectoryChosen; only the tree stays
  // where it was.
  const QModelIndex index = dirModel_->index(path);
  if (index.isValid()) {
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) dirs_->expand(up);
    dirs_->setCurrentIndex(index);
    dirs_->scrollTo(index);
    keepCurrentInView_ = true;
    // The timer repeats the scroll once rows loaded in the background stop arriving.
    scrollTimer_->start();
  }
  OnDirectoryChosen(path);
}

QStringList ZonePanel::fileNames() const {
  QStringList names;
  for (int i = 0; i < files_->count(); ++i) names << files_->item(i)->text();
  return names;
}

// Behaves like a click: the item becomes current and the pick is emitted; false when no item has
// exactly that text.
bool ZonePanel::PickFile(const QString& name) {
  const auto found = files_->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  files_->setCurrentItem(found.front());
  OnFileClicked(found.front());
  return true;
}

void ZonePanel::OnDriveChosen(int index) {
  const QString root = drive_->itemData(index).toString();
  const QStorageInfo volume(root);
  // For an unavailable volume the error is shown and the list goes back to initialDrive_, while
  // the tree and file list keep what they showed.
  if (!volume.isValid() || !volume.isReady()) {
    sink_().Error({"Unità non disponibile: " + root.toStdString()}, "Errore");
    const int back = drive_->findData(initialDrive_);
    // findData gives -1 when that volume is no longer listed, and the list is then left on the
    // failed item.
    if (back >= 0) drive_->setCurrentIndex(back);
    return;
  }
  const QModelIndex rootIndex = dirModel_->index(root);
  if (rootIndex.isValid()) dirs_->setCurrentIndex(rootIndex);
  OnDirectoryChosen(root);
}

void ZonePanel::OnDirectoryChosen(const QString& directory) {
  // Every folder change empties the zone, since no grid is picked in the new folder yet.
  directory_ = directory;
  FillFiles();
  ClearZone();
}

void ZonePanel::FillFiles() {
  files_->clear();
  // picked_ resets with the list: nothing is picked in a freshly listed folder.
  picked_ = false;
  // QDir name filters ignore letter case unless asked otherwise: *.GK? lists
  // "123456.gk1" as well as "123456.GK1".
  const QStringList names =
      QDir(directory_).entryList({QStringLiteral("*.GK?")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // The whole-folder entry heads the list only when the folder has grid files; a folder without
  // them shows an empty list.
  if (!names.isEmpty()) files_->addItem(QString::fromUtf8(kWholeFolderEntry));
  files_->addItems(names);
}

bool ZonePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == files_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter picks the current file even though activation is not connected; returning true keeps
    // the key from reaching the list.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && files_->currentItem() != nullptr) {
      OnFileClicked(files_->currentItem());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ZonePanel::OnFileClicked(QListWidgetItem* item) {
  if (item == nullptr) return;
  picked_ = true;
  // The whole-folder entry is row 0 with its fixed text; any other item is a grid file name within
  // directory_.
  if (files_->row(item) == 0 && item->text() == QString::fromUtf8(kWholeFolderEntry)) {
    emit folderPickedIn(directory_);
    return;
  }
  emit filePickedIn(directory_, item->text());
}

void ZonePanel::SetDetailsVisible(bool visible) {
  for (QWidget* w : std::initializer_list<QWidget*>{sketch_, limitsText_, north_, south_, west_, east_,
                                                    fusoTitle_, fuso_})
    w->setVisible(visible);
  for (int i = 0; i < 4; ++i) {
    epochTitles_[i]->setVisible(visible);
    epochs_[i]->setVisible(visible);
  }
  // The Rome rows and both longitude titles show only for a shown zone whose limits are not plane
  // ones.
  const bool rows = visible && !planeLimits_;
  for (QWidget* w : {static_cast<QWidget*>(westRome_), static_cast<QWidget*>(eastRome_),
                     static_cast<QWidget*>(romeTitle_), static_cast<QWidget*>(greenwichTitle_)})
    w->setVisible(rows);
}

void ZonePanel::ClearZone() {
  zoneCaption_->setText(QString::fromUtf8(kNoZoneCaption));
  zoneName_->setText(QString::fromUtf8(kNoZoneName));
  SetDetailsVisible(false);
}

void ZonePanel::ShowZone(const ZonePanelTexts& zone) {
  zoneCaption_->setText(QString::fromStdString(zone.caption));
  sketch_->SetShape(zone.dottedSquare ? ZoneSketch::Shape::Point : ZoneSketch::Shape::Sheet);
  epochs_[0]->setText(QString::fromStdString(zone.epochRoEd));
  epochs_[1]->setText(QString::fromStdString(zone.epochRoE89));
  epochs_[2]->setText(QString::fromStdString(zone.epochE89E2000));
  epochs_[3]->setText(QString::fromStdString(zone.geoidLabel));
  // Tips carry the whole edition text, which the two-line labels may cut.
  for (QLabel* epoch : epochs_) epoch->setToolTip(epoch->text());
  zoneName_->setText(QString::fromStdString(zone.zoneName));
  fuso_->setText(QString::fromStdString(zone.fuso));
  // ShowLimits sets planeLimits_ before SetDetailsVisible(true) reads it to decide the Rome rows.
  ShowLimits(zone);
  SetDetailsVisible(true);
}

void ZonePanel::ShowLimits(const ZonePanelTexts& zone) {
  north_->setText(QString::fromStdString(zone.north));
  south_->setText(QString::fromStdString(zone.south));
  west_->setText(QString::fromStdString(zone.west));
  east_->setText(QString::fromStdString(zone.east));
  westRome_->setText(QString::fromStdString(zone.westFromRome));
  eastRome_->setText(QString::fromStdString(zone.eastFromRome));
  planeLimits_ = !zone.showRomeRows;
  // isVisibleTo checks the label's own hidden state whether or not the panel is on screen: with
  // the details shown, the Rome rows follow the new planeLimits_; while the zone is cleared, the
  // limits are only stored.
  if (north_->isVisibleTo(this)) SetDetailsVisible(true);
}

}  // namespace prisk
