/*
 * Builds the common frame of the tool windows and the services it relies on: message boxes that
 * can be diverted to a recorder, a wait-cursor guard, a filter that turns a typed comma into a
 * point, and file dialogs whose filters follow the file's role and kind. ToolWindow lays out the
 * heading, the "Scelta dei file" group with its kind buttons and example button, the "Esegui" and
 * "Esci" buttons and a progress bar; rows of file buttons are added afterwards with addFileButton.
 * A file button runs fileButtonClicked, then chooseInputFile or chooseOutputFile, which build a
 * request with FileDialogFor and ask through askFile, the installed provider or else a
 * QFileDialog. Changing the file kind clears every row's path, and finishSetup puts the window
 * back to Excel with empty rows.
 */
#include "shell/ui/tool_window.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "shell/paths.hpp"
#include "shell/ui/example_window.hpp"
#include "shell/ui/pictures.hpp"
#include "shell/ui/window_style.hpp"
#include "shell/version.hpp"

namespace prisk {

// ---------------------------------------------------------------------------
// Message boxes

namespace {
// File-scope, so shared by every QtMessageSink: while set, messages go to it and no box appears.
MessageSink* g_recorder = nullptr;
// Shared by every ToolWindow through the static setter; empty means the real dialog is used.
FileDialogProvider g_dialogProvider;

// Error maps to Qt's Critical icon; Plain shows no icon.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Plain: return QMessageBox::NoIcon;
  }
  // Reached only for a value outside the enumeration.
  return QMessageBox::NoIcon;
}
}  // namespace

void QtMessageSink::setRecorder(MessageSink* recorder) { g_recorder = recorder; }
MessageSink* QtMessageSink::recorder() { return g_recorder; }

std::unique_ptr<QMessageBox> MakeMessageBox(const Message& message, QWidget* parent) {
  // An empty title falls back to the program's name.
  const QString title =
      message.title.empty() ? QStringLiteral("Prisk3k") : QString::fromStdString(message.title);
  auto box = std::make_unique<QMessageBox>(BoxIcon(message.icon), title,
                                           QString::fromStdString(message.Text()),
                                           QMessageBox::Ok, parent);
  // Plain text: runs of blanks and trailing blanks are part of the message.
  box->setTextFormat(Qt::PlainText);
  return box;
}

// With a recorder the message goes to it and nothing waits for the user. Without one, exec blocks
// until the box's single OK button is pressed.
void QtMessageSink::Show(const Message& message) {
  if (g_recorder != nullptr) {
    g_recorder->Show(message);
    return;
  }
  // A box waits for the user: while it is up the pointer is the arrow, even
  // inside a run that shows the hourglass, which comes back after it.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  MakeMessageBox(message, parent_)->exec();
  if (busy) QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------
// Wait cursor

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
// Pops the cursor the constructor pushed. Qt's override cursors form a stack, so nested
// WaitCursors and the arrow Show pushes over them unwind in reverse order.
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

// ---------------------------------------------------------------------------
// Comma to point

CommaToPointFilter::CommaToPointFilter(QWidget* window) : QObject(window), window_(window) {
  // Installed on the application rather than on one field, so that it sees the key presses of
  // every widget, including child fields, before they do. Its QObject parent is the window, so it
  // is deleted with it.
  qApp->installEventFilter(this);
}

CommaToPointFilter::~CommaToPointFilter() {
  // At shutdown the application object may already be gone.
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

// Returning true swallows the comma; the replacement goes straight to the same widget. That send
// passes through this filter again, but its text is "." and it is let through at the comma check.
bool CommaToPointFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only widgets of this filter's own window: other windows keep their commas.
  if (widget == nullptr || widget->window() != window_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->text() != QStringLiteral(",")) return false;
  // The same key press, carrying a point: the field sees only the point.
  QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                  key->isAutoRepeat(), static_cast<ushort>(key->count()));
  QCoreApplication::sendEvent(watched, &point);
  return true;
}

// ---------------------------------------------------------------------------
// File dialogs

namespace {

// The GIS formats a dialog offers: filter and extensions (the first is the
// default suffix of a save).
struct GisFilter {
  const char* name;
  QStringList extensions;
};
// A function-local static, built on the first call. Its order counts: the first format gives the
// default save suffix, "gpkg".
const std::vector<GisFilter>& GisFilters() {
  static const std::vector<GisFilter> filters = {
      {"GeoPackage", {"gpkg"}},  {"Shapefile", {"shp"}}, {"GeoJSON", {"geojson", "json"}},
      {"FlatGeobuf", {"fgb"}},   {"DXF", {"dxf"}},       {"CSV", {"csv"}},
  };
  return filters;
}

// For "GeoJSON" with {"geojson", "json"} this gives "GeoJSON (*.geojson *.json)".
QString FilterText(const QString& name, const QStringList& extensions) {
  QStringList patterns;
  for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
  return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

FileDialogRequest GisDialog(FileDialogRequest request, const QString& dataPath) {
  switch (request.role) {
    case FileRole::InputData: {
      // An input first offers one filter over every extension, "GIS/CAD (*.gpkg *.shp *.geojson
      // *.json *.fgb *.dxf *.csv)", then one per format.
      QStringList all;
      for (const GisFilter& f : GisFilters()) all << f.extensions;
      request.filters = {FilterText(QStringLiteral("GIS/CAD"), all)};
      for (const GisFilter& f : GisFilters()) request.filters << FilterText(QString::fromLatin1(f.name), f.extensions);
      break;
    }
    case FileRole::InputParameters:
      // A parameter file keeps its own kind.
      request.filters = {QStringLiteral("Ascii (*.txt)"), QStringLiteral("Excel (*.xls *.xlsx)")};
      break;
    case FileRole::Output: {
      // An empty suffix (a data path without extension, or none chosen) matches no format, so the
      // table order and "gpkg" stay.
      const QString suffix = QFileInfo(dataPath).suffix().toLower();
      request.defaultSuffix = GisFilters().front().extensions.front();
      for (const GisFilter& f : GisFilters()) {
        QStringList extensions = f.extensions;
        // The data file's own extension first, and its format first of all.
        if (extensions.contains(suffix)) {
          extensions.removeAll(suffix);
          extensions.prepend(suffix);
          request.filters.prepend(FilterText(QString::fromLatin1(f.name), extensions));
          request.defaultSuffix = suffix;
        } else {
          request.filters << FilterText(QString::fromLatin1(f.name), extensions);
        }
      }
      break;
    }
  }
  return request;
}

}  // namespace

FileDialogRequest FileDialogFor(FileRole role, FileKind kind, const QString& dataPath) {
  FileDialogRequest request;
  request.role = role;
  request.kind = kind;
  // Only outputs are saves; the two input roles open existing files.
  request.save = role == FileRole::Output;
  if (kind == FileKind::Gis) return GisDialog(request, dataPath);
  const bool excel = kind == FileKind::Excel;
  switch (role) {
    case FileRole::InputData:
      // An Ascii data file may have any name ("*.*"), while parameter files are limited to ".txt".
      request.filters = {excel ? QStringLiteral("Excel (*.xls *.xlsx)") : QStringLiteral("Ascii (*.*)")};
      break;
    case FileRole::InputParameters:
      request.filters = {excel ? QStringLiteral("Excel (*.xls *.xlsx)") : QStringLiteral("Ascii (*.txt)")};
      break;
    case FileRole::Output:
      if (excel) {
        request.filters = {QStringLiteral("Excel (*.xlsx)"), QStringLiteral("Excel (*.xls)")};
        request.defaultSuffix = QStringLiteral("xlsx");
      } else {
        request.filters = {QStringLiteral("Ascii (*.txt)")};
        request.defaultSuffix = QStringLiteral("txt");
      }
      break;
  }
  return request;
}

// For "Excel (*.xls *.xlsx)" this returns "*.[xX][lL][sS]" and "*.[xX][lL][sS][xX]". A filter with
// no parentheses is split as a whole, "*.*" becomes "*" so names without a point match, and
// characters without case ("*", ".", digits) are kept as they are.
QStringList FileNamePatterns(const QString& filter) {
  // The patterns stand inside the last parentheses: "Excel (*.xls *.xlsx)".
  const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
  const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
  const QString inner = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
  QStringList patterns;
  for (const QString& pattern : inner.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (pattern == QLatin1String("*.*")) {
      patterns << QStringLiteral("*");
      continue;
    }
    QString blind;
    for (const QChar c : pattern) {
      if (c.toLower() != c.toUpper())
        blind += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
      else
        blind += c;
    }
    patterns << blind;
  }
  return patterns;
}

void PrepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
  dialog.setWindowTitle(request.title);
  // A folder request returns here, so its filters and suffix are never applied.
  if (request.folder) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return;
  }
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(request.filters);
  if (!request.filters.isEmpty()) dialog.selectNameFilter(request.filters.front());
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  // The save dialog asks before an existing file is chosen (Qt's default).
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // Clears any name the dialog proposes, so the user starts from an empty name.
  dialog.selectFile(QString());
  // The dialog's own list matches the patterns letter by letter and "*.*"
  // only names with a point: give it the patterns as Windows reads them,
  // now and whenever the user picks another filter (the dialog has applied
  // its own by then).
  QFileDialog* const target = &dialog;
  // Captures the dialog by pointer; the connection's context is the dialog itself, so the lambda
  // never outlives it. If the dialog has no QFileSystemModel child, only the suffix step runs.
  const auto applyPatterns = [target](const QString& filter) {
    if (auto* model = target->findChild<QFileSystemModel*>())
      model->setNameFilters(FileNamePatterns(filter));
    // A name typed without an extension takes the one of the chosen filter:
    // "risultati" saved under "Excel (*.xls)" is risultati.xls.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    // "Excel (*.xls)" gives "*.xls", hence suffix "xls". The suffix changes only where one was set
    // already, that is in save dialogs, and never for "*.*", whose second star is found.
    const QString first = filter.mid(open + 1).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
    if (!target->defaultSuffix().isEmpty() && first.startsWith(QLatin1String("*.")) &&
        first.indexOf(QLatin1Char('*'), 2) < 0)
      target->setDefaultSuffix(first.mid(2));
  };
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, applyPatterns);
  // filterSelected fires only when the user changes the filter, so the first one is applied here.
  if (!request.filters.isEmpty()) applyPatterns(request.filters.front());
}

namespace {
// An empty string means the user cancelled; callers read it as no choice.
QString RunQtFileDialog(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent, request.title);
  PrepareFileDialog(dialog, request);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}
}  // namespace

void ToolWindow::setFileDialogProvider(FileDialogProvider provider) {
  g_dialogProvider = std::move(provider);
}

// The provider, once set, answers every request from every window instead of a dialog.
QString ToolWindow::askFile(QWidget* parent, const FileDialogRequest& request) {
  return g_dialogProvider ? g_dialogProvider(parent, request) : RunQtFileDialog(parent, request);
}

// ---------------------------------------------------------------------------
// The frame

namespace {
// A push button that shows its picture above its text, as a large square
// command button does.
class SquareButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

  // The picture above the text, with the margins paintEvent leaves.
  QSize sizeHint() const override {
    // Width: the wider of picture and text plus 8 on each side; height: the picture, a 2-pixel
    // gap, one line of text and 20 pixels of margin.
    const QFontMetrics metrics(font());
    const QSize picture = iconSize();
    return {std::max(picture.width(), metrics.horizontalAdvance(text())) + 8 + 8,
            picture.height() + 2 + metrics.height() + 12 + 8};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // The style draws only the bevel, with text and icon removed, so that it does not place them
  // side by side; both are then painted by hand, the picture centred at the top of the inset area
  // and the text centred in what is left under it.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect area = rect().adjusted(4, 6, -4, -6);
    const QSize picture = iconSize();
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&painter, QRect(area.left() + (area.width() - picture.width()) / 2, area.top(),
                                 picture.width(), picture.height()),
                 Qt::AlignCenter, mode);
    const QRect textArea(area.left(), area.top() + picture.height() + 2, area.width(),
                         area.height() - picture.height() - 2);
    painter.drawItemText(textArea, Qt::AlignHCenter | Qt::AlignVCenter, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
  }
};

// The fixed 100 by 100 size overrides the size hint; the 64-pixel pictures are scaled down to 44.
QPushButton* LargeSquareButton(const QString& name, const QString& text, const QPixmap& picture,
                               QWidget* parent) {
  auto* button = new SquareButton(text, parent);
  button->setObjectName(name);
  button->setIcon(QIcon(picture));
  button->setIconSize(QSize(44, 44));
  button->setFont(ArialFont(12, true));
  button->setFixedSize(100, 100);
  return button;
}
}  // namespace

// With WA_DeleteOnClose a closed window deletes itself.
ToolWindow::ToolWindow(ToolWindowSetup setup, QWidget* parent)
    : QWidget(parent, DialogLikeWindowFlags()), setup_(std::move(setup)), ownSink_(this) {
  setObjectName(setup_.objectName);
  setWindowTitle(setup_.caption);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* outer = new QVBoxLayout(this);

  // Heading: large and blue, one label per line.
  for (const QString& line : setup_.heading) {
    QLabel* label = MakeLabel(line, ArialFont(18, true), kHeadingBlue, this);
    label->setAlignment(Qt::AlignHCenter);
    // Named from the count before the push: LabelHeading1, LabelHeading2, ...
    label->setObjectName(QStringLiteral("LabelHeading%1").arg(heading_.size() + 1));
    heading_.push_back(label);
    outer->addWidget(label);
  }

  auto* middle = new QHBoxLayout;
  // The middle row takes the spare height, and inside it the body takes the spare width, so the
  // button column stays as narrow as its buttons.
  outer->addLayout(middle, 1);
  body_ = new QVBoxLayout;
  middle->addLayout(body_, 1);
  buttons_ = new QVBoxLayout;
  middle->addLayout(buttons_);

  // "Scelta dei file": the kind buttons and the example button on the first
  // row, one row per file button below.
  files_ = new QGroupBox(QStringLiteral("Scelta dei file"), this);
  files_->setObjectName(QStringLiteral("FrameFiles"));
  auto* grid = new QGridLayout(files_);
  auto* kindLabel = new QLabel(QStringLiteral("Tipo di file:"), files_);
  kindLabel->setObjectName(QStringLiteral("LabelKind"));
  auto* excel = new QPushButton(QStringLiteral("MS-Excel"), files_);
  excel->setObjectName(QStringLiteral("Option4(0)"));
  auto* ascii = new QPushButton(QStringLiteral("Ascii"), files_);
  ascii->setObjectName(QStringLiteral("Option4(1)"));
  for (QPushButton* b : {excel, ascii}) b->setCheckable(true);
  kindGroup_ = new QButtonGroup(this);
  kindGroup_->setExclusive(true);
  // The button ids are FileKind values, so kindButtonToggled casts the id back to a kind and
  // selectFileKind finds a button by kind. Exclusive: exactly one kind is checked.
  kindGroup_->addButton(excel, static_cast<int>(FileKind::Excel));
  kindGroup_->addButton(ascii, static_cast<int>(FileKind::Ascii));
  QPushButton* gis = nullptr;
  if (setup_.gisKind) {
    gis = new QPushButton(QStringLiteral("GIS/CAD"), files_);
    gis->setObjectName(QStringLiteral("Option4(2)"));
    gis->setCheckable(true);
    gis->setToolTip(QStringLiteral("GeoPackage, Shapefile, GeoJSON, FlatGeobuf, DXF, CSV"));
    kindGroup_->addButton(gis, static_cast<int>(FileKind::Gis));
  }
  // Checked before the signal is connected, so construction runs no kindButtonToggled.
  excel->setChecked(true);
  connect(kindGroup_, &QButtonGroup::idToggled, this, &ToolWindow::kindButtonToggled);

  example_ = new QPushButton(QStringLiteral("Esempio file dati"), files_);
  example_->setObjectName(QStringLiteral("Command3"));
  connect(example_, &QPushButton::clicked, this, &ToolWindow::showExample);

  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(kindLabel);
  kindRow->addWidget(excel);
  kindRow->addWidget(ascii);
  if (gis != nullptr) kindRow->addWidget(gis);
  kindRow->addStretch(1);
  kindRow->addWidget(example_);
  // The kind row spans both columns; addFileButton then puts each button in column 0 and its box
  // in column 1, which takes the spare width.
  grid->addLayout(kindRow, 0, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  body_->addWidget(files_);

  run_ = LargeSquareButton(QStringLiteral("Command1"), QStringLiteral("Esegui"), RunPicture(64), this);
  exit_ = LargeSquareButton(QStringLiteral("Command2"), QStringLiteral("Esci"), ExitPicture(64), this);
  connect(exit_, &QPushButton::clicked, this, &ToolWindow::requestExit);
  buttons_->addWidget(run_);
  buttons_->addWidget(exit_);
  buttons_->addStretch(1);

  // The bottom edge: the credit line in the corner, the progress bar along
  // the rest. The bar keeps its place while hidden, so that a run does not
  // make the window grow.
  auto* bottom = new QHBoxLayout;
  auto* credit = new QLabel(QStringLiteral("Prisk3k - ver. %1 - programma di libero uso")
                                  .arg(QLatin1String(kProgramVersionShort)),
                              this);
  credit->setObjectName(QStringLiteral("LabelCredit"));
  credit->setFont(ArialFont(7, false));
  bottom->addWidget(credit, 0, Qt::AlignLeft | Qt::AlignBottom);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setTextVisible(false);
  RetainPlaceWhenHidden(progress_);
  progress_->hide();
  bottom->addWidget(progress_, 1);
  outer->addLayout(bottom);

  // The filter is a QObject child of the window, so no pointer is kept.
  if (setup_.commaBecomesPoint) new CommaToPointFilter(this);

  decimalComma_ = DecimalSeparatorIsCommaFrom(QLocale::system().decimalPoint().toStdString());
}

ToolWindow::~ToolWindow() = default;

void ToolWindow::finishSetup() {
  // Reads the system's decimal separator again, as the constructor does.
  decimalComma_ = DecimalSeparatorIsCommaFrom(QLocale::system().decimalPoint().toStdString());
  kind_ = FileKind::Excel;
  {
    // Signals are blocked so that kindButtonToggled does not run; the clearing and the single
    // fileKindChanged call below do its work instead.
    const QSignalBlocker block(kindGroup_);
    kindGroup_->button(static_cast<int>(FileKind::Excel))->setChecked(true);
  }
  example_->setEnabled(true);
  for (auto& slot : slots_) {
    slot->path.clear();
    slot->box->clear();
  }
  fileKindChanged(kind_);
}

void ToolWindow::selectFileKind(FileKind kind) {
  // click() goes through the same signal as the user's press, so the rows are cleared too. An
  // already checked button stays checked and emits no toggle.
  kindGroup_->button(static_cast<int>(kind))->click();
}

void ToolWindow::kindButtonToggled(int id, bool checked) {
  // A switch toggles twice, once off for the old button and once on for the new; only the second
  // counts.
  if (!checked) return;
  kind_ = static_cast<FileKind>(id);
  for (auto& slot : slots_) {
    slot->path.clear();
    slot->box->clear();
  }
  // The example windows show point files: none for GIS data.
  example_->setEnabled(kind_ != FileKind::Gis);
  fileKindChanged(kind_);
}

void ToolWindow::fileKindChanged(FileKind) {}

FileSlot* ToolWindow::addFileButton(const FileButtonSetup& setup) {
  // Each slot is owned through a unique_ptr, so its address stays fixed as slots_ grows; the
  // returned pointer and the lambda rely on that.
  auto slot = std::make_unique<FileSlot>();
  slot->role = setup.role;
  slot->messageName = setup.messageName;
  slot->button = new QPushButton(setup.text, files_);
  slot->button->setObjectName(setup.buttonName);
  slot->box = new QLineEdit(files_);
  slot->box->setObjectName(setup.boxName);
  slot->box->setReadOnly(true);
  slot->box->setFocusPolicy(Qt::ClickFocus);
  // A path limit of 70 or more gets the wider box: 430 pixels instead of 340.
  slot->box->setMinimumWidth(setup_.pathLimit >= 70 ? 430 : 340);
  auto* grid = static_cast<QGridLayout*>(files_->layout());
  // After the kind row the count is 1, so the first file row is row 1 and each next one goes
  // below.
  const int row = grid->rowCount();
  grid->addWidget(slot->button, row, 0);
  grid->addWidget(slot->box, row, 1);
  FileSlot* raw = slot.get();
  connect(slot->button, &QPushButton::clicked, this, [this, raw] { fileButtonClicked(*raw); });
  slots_.push_back(std::move(slot));
  return raw;
}

// Compares button object names; the first match wins, and null means no such button.
FileSlot* ToolWindow::fileSlot(const QString& buttonName) {
  for (auto& slot : slots_)
    if (slot->button->objectName() == buttonName) return slot.get();
  return nullptr;
}

void ToolWindow::setSlotPath(FileSlot& slot, std::string path) {
  slot.path = std::move(path);
  showPath(slot);
}

void ToolWindow::showPath(FileSlot& slot) {
  // The box shows a shortened path while slot.path keeps the full one.
  slot.box->setText(QString::fromStdString(ShortenPathForDisplay(slot.path, setup_.pathLimit)));
}

// The sink set from outside if any, else the window's own message boxes.
MessageSink& ToolWindow::sink() { return sink_ != nullptr ? *sink_ : ownSink_; }
void ToolWindow::setMessageSink(MessageSink* sink) { sink_ = sink; }

void ToolWindow::fileButtonClicked(FileSlot& slot) {
  if (IsInput(slot.role))
    chooseInputFile(slot);
  else
    chooseOutputFile(slot);
}

void ToolWindow::fileChosen(FileSlot&) {}

std::vector<FileSlot> ToolWindow::inputsWithoutButton() const { return {}; }

std::vector<std::string> ToolWindow::sameFileLines(const FileSlot& input,
                                                   const FileSlot& output) const {
  // Two lines of one warning; the blanks are kept, since the box shows plain text.
  return {"IL FILE " + input.messageName + " E QUELLO  ", output.messageName + " SONO LO STESSO"};
}

std::string ToolWindow::askPath(const FileSlot& slot) {
  QString dataPath;
  // The loop keeps the last row whose role is InputData; its path only orders the formats of a GIS
  // save.
  for (const auto& other : slots_)
    if (other->role == FileRole::InputData) dataPath = QString::fromStdString(other->path);
  FileDialogRequest request = FileDialogFor(slot.role, kind_, dataPath);
  request.title = slot.button->text();
  request.buttonName = slot.button->objectName();
  return askFile(this, request).toStdString();
}

std::string ToolWindow::askFolder(const QString& title, const QString& buttonName) {
  FileDialogRequest request;
  request.folder = true;
  request.title = title;
  request.buttonName = buttonName;
  return askFile(this, request).toStdString();
}

bool ToolWindow::chooseInputFile(FileSlot& slot) {
  slot.path = askPath(slot);
  // A cancelled choice empties both the stored path and the box.
  if (slot.path.empty()) {
    slot.box->clear();
    return false;
  }
  showPath(slot);
  fileChosen(slot);
  return true;
}

bool ToolWindow::chooseOutputFile(FileSlot& slot) {
  std::string path = askPath(slot);
  if (path.empty()) {
    slot.path.clear();
    return false;
  }
  // An output naming one of the window's input files would delete that input
  // in PrepareOutputFile (or overwrite it in the run): refuse it before
  // anything is touched.
  std::vector<const FileSlot*> inputs;
  for (const auto& other : slots_)
    if (other.get() != &slot && IsInput(other->role)) inputs.push_back(other.get());
  // Kept in a local vector so that the pointers taken from it stay valid through the loop.
  const std::vector<FileSlot> unlisted = inputsWithoutButton();
  for (const FileSlot& other : unlisted) inputs.push_back(&other);
  for (const FileSlot* other : inputs) {
    // Inputs not chosen yet are skipped.
    if (other->path.empty() || !SameFile(path, other->path)) continue;
    slot.path.clear();
    slot.box->clear();
    sink().Warning(sameFileLines(*other, slot));
    return false;
  }
  slot.path = std::move(path);
  showPath(slot);
  // Only when the setup asks for it; a false result empties the row.
  if (setup_.prepareOutputs && !PrepareOutputFile(slot.path, sink())) {
    slot.path.clear();
    slot.box->clear();
    return false;
  }
  fileChosen(slot);
  return true;
}

// ---------------------------------------------------------------------------
// Example windows, exit, progress

ExampleWindow* ToolWindow::exampleWindow(const QString& name) const {
  // Null both for a name never shown and for a window already closed, since the QPointer clears
  // itself when the window deletes itself.
  const auto it = examples_.find(name);
  return it == examples_.end() ? nullptr : it->second.data();
}

void ToolWindow::showExample() {
  // Only the Ascii kind shows the ascii example; Excel and GIS use the Excel one.
  const QString name = kind_ == FileKind::Ascii ? setup_.asciiExample : setup_.excelExample;
  const ExampleDefinition* definition = FindExample(name);
  if (definition == nullptr) return;
  // operator[] inserts a null pointer the first time a name is asked, so one window per name is
  // kept and reused.
  QPointer<ExampleWindow>& window = examples_[name];
  if (window.isNull()) {
    window = new ExampleWindow(*definition, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void ToolWindow::requestExit() { close(); }

void ToolWindow::closeEvent(QCloseEvent* event) {
  // The close is always accepted; with WA_DeleteOnClose the window is then deleted.
  event->accept();
  emit closed();
}

void ToolWindow::setVisible(bool visible) {
  // Only on the first show: later hide/show pairs keep the size and the place the user left it at.
  if (visible && !centred_) {
    centred_ = true;
    // Laid out once: the controls that come and go keep their places, so
    // that the window's first size holds every state, and a fixed border
    // keeps it so.
    ensurePolished();
    adjustSize();
    if (!setup_.resizable) setFixedSize(size());
    CentreOnScreen(this);
  }
  QWidget::setVisible(visible);
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
  // Esc, not taken by a control, is "Esci" (as Esc closes a dialog).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Goes through the button's clicked signal, hence requestExit and close.
    exit_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

QLabel* ToolWindow::headingLabel(int line) const {
  // Zero-based; any other line gives null.
  return line >= 0 && line < static_cast<int>(heading_.size()) ? heading_[line] : nullptr;
}

void ToolWindow::beginProgress(int maximum) {
  // A maximum of zero or less becomes 1, since a range of 0 to 0 would turn the bar into a busy
  // indicator.
  progress_->setRange(0, maximum > 0 ? maximum : 1);
  progress_->setValue(0);
  progress_->show();
}

void ToolWindow::setProgress(int value) {
  // A run whose size is not known beforehand (a GIS dataset's features)
  // stretches the bar as it goes.
  if (value > progress_->maximum()) progress_->setMaximum(value);
  progress_->setValue(value);
}

// The bar keeps its place while hidden, so the layout does not shift.
void ToolWindow::endProgress() { progress_->hide(); }

}  // namespace prisk
