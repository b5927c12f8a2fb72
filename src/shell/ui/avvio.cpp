/*
 * Builds the frameless main window and manages the single secondary window it allows at a time.
 * Menu commands reach openAbout or openTool, which refuse while a window is already open.
 * showOpened then records the new window in open_, makes it transient for the main window and
 * disables the main window. The window's closed() signal runs windowClosed, which clears open_ and
 * re-enables the main window. It then either emits programEndRequested() or brings the main window
 * forward. openWindowNamed drives the same slots by name, trying each tool window in turn to find
 * the one showing a named example.
 */
#include "shell/ui/avvio.hpp"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include <utility>

#include "shell/ui/Infofrm.hpp"
#include "shell/ui/example_window.hpp"
#include "shell/ui/pictures.hpp"
#include "shell/ui/tool_window.hpp"
#include "shell/ui/window_style.hpp"
#include "shell/version.hpp"

namespace prisk {

namespace {

// Labels are centred across this full width, and the icon and the Esci button are placed from the
// right and bottom edges using these sizes.
constexpr int kWidth = 670;
constexpr int kHeight = 525;

// The picture that covers the whole window under its labels.
class Background : public QWidget {
 public:
  explicit Background(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // The picture is rebuilt only when the widget's size differs from the cached one, so ordinary
    // repaints reuse it.
    if (picture_.size() != size()) picture_ = BackgroundPicture(size());
    QPainter(this).drawPixmap(0, 0, picture_);
  }

 private:
  QPixmap picture_;
};

// Spans a parentless label across the whole window width at height y, so AlignHCenter centres its
// text. The height comes from the label's size hint for its font.
QLabel* Place(QLabel* label, QWidget* parent, int y, const char* name) {
  label->setParent(parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignHCenter);
  label->adjustSize();
  label->setGeometry(0, y, kWidth, label->sizeHint().height());
  return label;
}

}  // namespace

avvio::avvio(ToolWindowFactories factories, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint), factories_(std::move(factories)) {
  InitShellResources();
  setObjectName(QStringLiteral("avvio"));
  setWindowTitle(QStringLiteral("Prisk3k"));
  setWindowIcon(QIcon(ProgramIconPicture(32)));

  // Menu bar, in order; only the "&" mnemonics, no other shortcut keys.
  QMenuBar* bar = menuBar();
  QMenu* general = bar->addMenu(QStringLiteral("&Generale"));
  general->setObjectName(QStringLiteral("mnuGenerale"));
  connect(addCommand(general, "mnuInfo", QStringLiteral("&Informazioni su...")),
          &QAction::triggered, this, &avvio::openAbout);
  connect(addCommand(general, "mnuEsciGenerale", QStringLiteral("&Esci")), &QAction::triggered,
          this, &avvio::exitCommand);
  connect(addCommand(bar, "mnuConversione", QStringLiteral("&Conversione Sistemi")),
          &QAction::triggered, this, &avvio::openConversion);
  QMenu* spatial = bar->addMenu(QStringLiteral("Rototraslazioni &Spaziali"));
  spatial->setObjectName(QStringLiteral("mnuSpaziali"));
  connect(addCommand(spatial, "mnuCalcoloSpaziali", QStringLiteral("Calcolo &Parametri Spaziali")),
          &QAction::triggered, this, &avvio::openSpatialEstimation);
  connect(addCommand(spatial, "mnuApplicazioneSpaziali",
                     QStringLiteral("&Applicazione Parametri Spaziali")),
          &QAction::triggered, this, &avvio::openSpatialApplication);
  QMenu* plane = bar->addMenu(QStringLiteral("&Rototraslazioni Piane"));
  plane->setObjectName(QStringLiteral("mnuPiane"));
  connect(addCommand(plane, "mnuCalcoloPiani", QStringLiteral("Calcolo Para&metri Piani")),
          &QAction::triggered, this, &avvio::openPlaneEstimation);
  connect(addCommand(plane, "mnuApplicazionePiani",
                     QStringLiteral("&Applicazione Parame&tri Piani")),
          &QAction::triggered, this, &avvio::openPlaneApplication);
  // The bar holds a second "&Esci" besides the one in "&Generale"; both reach exitCommand.
  connect(addCommand(bar, "mnuEsci", QStringLiteral("&Esci")), &QAction::triggered, this,
          &avvio::exitCommand);

  auto* background = new Background(this);
  setCentralWidget(background);

  // Heading of the issuing group, emblem and program icon.
  Place(MakeLabel(QStringLiteral("Gruppo di lavoro Prisk3k"), ArialFont(18, true), kHeadingBlue),
        background, 18, "LabelHeading");
  Place(MakeLabel(QStringLiteral("Strumenti di calcolo per la geodesia e la topografia"),
                  ArialFont(11, true), kHeadingBlue),
        background, 52, "LabelDepartment");
  auto* emblem = new QLabel(background);
  emblem->setObjectName(QStringLiteral("ImageEmblem"));
  emblem->setPixmap(EmblemPicture(96));
  emblem->setGeometry(40, 110, 96, 96);
  auto* icon = new QLabel(background);
  icon->setObjectName(QStringLiteral("ImageIcon"));
  icon->setPixmap(ProgramIconPicture(64));
  // Icon x is 670 − 40 − 64 = 566, mirroring the emblem's 40-pixel margin on the left.
  icon->setGeometry(kWidth - 40 - 64, 126, 64, 64);

  Place(MakeLabel(QStringLiteral("Prisk3k"), ArialFont(27.75, true), kHeadingBlue), background,
        220, "LabelTitle");
  Place(MakeLabel(QStringLiteral("ver. ") + QLatin1String(kProgramVersionShort), ArialFont(9.75, true), 0x000000), background, 275,
        "LabelVersion");
  Place(MakeLabel(QStringLiteral("gennaio  2009"), ArialFont(9.75, true), 0x000000), background,
        295, "LabelDate");

  exit_ = new QPushButton(QIcon(ExitPicture(32)), QStringLiteral("Esci"), background);
  exit_->setObjectName(QStringLiteral("Command1"));
  exit_->setFont(ArialFont(12, true));
  exit_->setIconSize(QSize(28, 28));
  // The central widget sits below the menu bar, so y subtracts the bar's height. With a bar 25
  // pixels high, y = 525 − 25 − 24 − 48 = 428, and x = 670 − 24 − 120 = 526.
  exit_->setGeometry(kWidth - 24 - 120, kHeight - menuBar()->sizeHint().height() - 24 - 48, 120, 48);
  connect(exit_, &QPushButton::clicked, this, &avvio::exitCommand);

  setFixedSize(kWidth, kHeight);
}

avvio::~avvio() {
  // Ending the program closes every window at once, without asking.
  delete open_.data();
}

QAction* avvio::addCommand(QWidget* menuOrBar, const char* name, const QString& text) {
  // Parented to the main window, which owns every action. A QMenu or the QMenuBar both take it,
  // since addAction is QWidget's.
  auto* action = new QAction(text, this);
  action->setObjectName(QLatin1String(name));
  menuOrBar->addAction(action);
  return action;
}

void avvio::showOpened(QWidget* window) {
  open_ = window;
  // Transient for the main window: the window manager keeps it above the
  // main window (which stays disabled behind it) and a click on the main
  // window does not bury it. Not a child widget: a disabled parent would
  // disable it too.
  winId();
  // Both winId() calls create native windows, so that windowHandle() returns a QWindow for each
  // before the transient parent is set.
  window->winId();
  window->windowHandle()->setTransientParent(windowHandle());
  window->show();
  window->raise();
  window->activateWindow();
  // This disabled state is the lock: openAbout, openTool and exitCommand all return early while it
  // holds.
  setEnabled(false);
}

void avvio::openAbout() {
  // Only one secondary window at a time. A second request is ignored, as is any request while the
  // main window is disabled.
  if (!isEnabled() || open_) return;
  auto* about = new Infofrm(nullptr);
  // Passes false because the about window never ends the program; the handler runs before Qt
  // deletes the window.
  connect(about, &Infofrm::closed, this, [this, about] { windowClosed(about, false); });
  showOpened(about);
}

void avvio::openTool(const ToolWindowFactory& factory) {
  // A factory left unset does nothing. A factory returning nullptr also leaves open_ and the
  // enabled state untouched, because showOpened is not reached.
  if (!isEnabled() || open_ || !factory) return;
  // Parentless: a disabled parent would disable the tool window with it.
  ToolWindow* window = factory(nullptr);
  if (window == nullptr) return;
  connect(window, &ToolWindow::closed, this,
          [this, window] { windowClosed(window, window->endsProgram()); });
  showOpened(window);
}

void avvio::openConversion() { openTool(factories_.conversion); }
void avvio::openSpatialEstimation() { openTool(factories_.spatialEstimation); }
void avvio::openSpatialApplication() { openTool(factories_.spatialApplication); }
void avvio::openPlaneEstimation() { openTool(factories_.planeEstimation); }
void avvio::openPlaneApplication() { openTool(factories_.planeApplication); }

QStringList avvio::windowNames() {
  QStringList names = {QStringLiteral("avvio"),   QStringLiteral("Prisk3k"),  QStringLiteral("ca_spaz"),
                       QStringLiteral("Ap_spaz"), QStringLiteral("ca_piane"), QStringLiteral("Ap_piane"),
                       QStringLiteral("Infofrm")};
  // Order: main window, five tool windows, about window, then one name per entry of
  // exampleTable().
  for (const ExampleDefinition& example : exampleTable()) names << QLatin1String(example.name);
  return names;
}

QWidget* avvio::openWindowNamed(const QString& name) {
  if (name == QLatin1String("avvio")) return this;
  if (name == QLatin1String("Infofrm")) {
    openAbout();
    // If another window was already open, openAbout did nothing and open_ holds that window. Its
    // objectName differs, so nullptr comes back rather than the wrong window.
    return open_ != nullptr && open_->objectName() == name ? open_.data() : nullptr;
  }
  const std::pair<const char*, void (avvio::*)()> tools[] = {
      {"Prisk3k", &avvio::openConversion},        {"ca_spaz", &avvio::openSpatialEstimation},
      {"Ap_spaz", &avvio::openSpatialApplication}, {"ca_piane", &avvio::openPlaneEstimation},
      {"Ap_piane", &avvio::openPlaneApplication}};
  for (const auto& [tool, open] : tools) {
    if (name == QLatin1String(tool)) {
      (this->*open)();
      return open_ != nullptr && open_->objectName() == name ? open_.data() : nullptr;
    }
  }
  // An example window: its tool window is the one whose setup names it.
  if (FindExample(name) == nullptr) return nullptr;
  for (const auto& [tool, open] : tools) {
    // Stops if a window was open at entry, since opening would have been refused.
    if (open_ != nullptr) return nullptr;
    (this->*open)();
    auto* window = qobject_cast<ToolWindow*>(open_.data());
    // A missing factory leaves open_ null, so the cast gives null and the search ends there.
    if (window == nullptr) return nullptr;
    const bool ascii = window->setup().asciiExample == name;
    if (ascii || window->setup().excelExample == name) {
      // Selects the file kind whose setup name matched before showing the example, so the window
      // returned is the named one.
      window->selectFileKind(ascii ? FileKind::Ascii : FileKind::Excel);
      window->showExample();
      return window->exampleWindow(name);
    }
    // Not this one: closed without the program's end its own "Esci" may ask for.
    open_ = nullptr;
    setEnabled(true);
    // Deleting skips closeEvent, so the lock is cleared by hand in the two lines above rather than
    // by windowClosed.
    delete window;
  }
  return nullptr;
}

void avvio::windowClosed(QWidget* window, bool endsProgram) {
  // open_ is cleared only if it still points at this window; the main window is re-enabled either
  // way.
  if (open_ == window) open_ = nullptr;
  setEnabled(true);
  if (endsProgram) {
    // When the program is ending, the main window is not raised.
    emit programEndRequested();
    return;
  }
  raise();
  activateWindow();
}

void avvio::exitCommand() {
  // While a secondary window is open, neither the menu's nor the button's Esci can end the
  // program.
  if (!isEnabled()) return;
  emit programEndRequested();
}

void avvio::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The main window is centred on its first show only.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

}  // namespace prisk
