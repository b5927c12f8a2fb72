// Every window fits a 1366×768 screen with its task bar (at most 1366×720
// with its frame) in every state it can be brought into, never resizes itself
// after a choice, moves no button or list under the mouse, and shows every
// control whole.
//
// The states are reached as a user would, generically, so that a control
// added later is covered without a word here: every choice control of a tool
// window (drop-down lists, option buttons, check boxes, the file-kind
// buttons) is set to each of its values, and from each such state every
// other choice control again to each of its values (every pair of choices);
// in each state every other push button but "Esci" is pressed once (example
// windows, windows of new buttons open so; dialogs are cancelled, messages
// recorded). Then the states no choice reaches: a grid loaded (one file, a
// mosaic), typed ellipsoids, results shown, parameters read, the progress bar
// of a run, the diagnostics window of a run with its buttons pressed. After
// every step every visible window is measured.
//
// Frames. Offscreen no window manager draws one: the window's size plus
// kFrameAllowance stands for it, the title bar and borders of the common
// desktops (openbox 1+23+1+4 pixels, GNOME's title bar about 37, Windows 10
// 31 with its 8-pixel resize borders), rounded up.
//
// Nothing cut off: every visible control gets at least its minimum size
// (a button or a label its whole text), a word-wrapped text the height of its
// lines, and lies inside its parent.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

#include "gridconv/ui/Prisk3k.hpp"
#include "gridconv/ui/zone_panel.hpp"
#include "plane/plane_runs.hpp"
#include "shell/ui/diagnostics_window.hpp"
#include "shell/ui/estimation_window.hpp"
#include "shell/ui/example_window.hpp"
#include "spatial/spatial_runs.hpp"
#include "../../common/qt_find.hpp"
#include "window_fixture.hpp"

using namespace prisk;
using namespace prisk::testing;

namespace {

constexpr int kMaxFrameWidth = 1366;
constexpr int kMaxFrameHeight = 720;  // 768 less a task bar of 48
const QMargins kFrameAllowance(8, 40, 8, 8);

const QString kSource = QStringLiteral(PRISK_SOURCE_DIR);

// One value of one choice control, applied as the user's click would.
struct Choice {
  QPointer<QWidget> control;
  int value = 0;
  QString Name() const {
    return control.isNull() ? QStringLiteral("?") : control->objectName() + QLatin1Char('=') + QString::number(value);
  }
  void Apply() const {
    if (control.isNull() || !control->isVisible() || !control->isEnabled()) return;
    if (auto* list = qobject_cast<QComboBox*>(control.data())) {
      if (value >= list->count()) return;
      list->setCurrentIndex(value);
      emit list->activated(value);
    } else if (auto* box = qobject_cast<QCheckBox*>(control.data())) {
      if (box->isChecked() != (value == 1)) box->click();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control.data())) {
      if (!button->isChecked()) button->click();
    }
  }
};

class Measure {
 public:
  explicit Measure(QStringList& failures) : failures_(failures) {}

  // Every visible window, after the events of the last step.
  void All(const QString& state) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || qobject_cast<QMenu*>(window) != nullptr) continue;
      if (window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup) continue;
      One(window, state);
    }
  }

 private:
  void Fail(const QString& text) {
    if (failures_.size() < 40) failures_ << text;
  }

  static QMargins Frame(QWidget* window) {
    return (window->windowFlags() & Qt::FramelessWindowHint) ? QMargins() : kFrameAllowance;
  }

  void One(QWidget* window, const QString& state) {
    const QString where = window->objectName() + QStringLiteral(" [") + state + QStringLiteral("]: ");
    const QSize size = window->size();
    // A window closed and deleted may leave its address to a new one.
    const auto first = sizes_.find(window);
    if (first == sizes_.end() || first->second.window.isNull() || first->second.window.data() != window) {
      sizes_[window] = {window, size};
      places_.erase(window);
    } else if (first->second.size != size) {
      Fail(where + QStringLiteral("resized itself from %1×%2 to %3×%4")
                       .arg(first->second.size.width())
                       .arg(first->second.size.height())
                       .arg(size.width())
                       .arg(size.height()));
      first->second.size = size;
    }
    const QSize framed = size.grownBy(Frame(window));
    if (framed.width() > kMaxFrameWidth || framed.height() > kMaxFrameHeight)
      Fail(where + QStringLiteral("%1×%2 with its frame, more than %3×%4")
                       .arg(framed.width())
                       .arg(framed.height())
                       .arg(kMaxFrameWidth)
                       .arg(kMaxFrameHeight));
    Whole(window, where);
    Still(window, where);
  }

  // Buttons and lists stay where they were: nothing moves under the mouse.
  void Still(QWidget* window, const QString& where) {
    std::map<QString, QRect>& places = places_[window];
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (!child->isVisible() || child->window() != window || child->objectName().isEmpty()) continue;
      if (qobject_cast<QAbstractButton*>(child) == nullptr && qobject_cast<QComboBox*>(child) == nullptr) continue;
      const QRect place(child->mapTo(window, QPoint(0, 0)), child->size());
      const auto known = places.find(child->objectName());
      if (known == places.end()) {
        places[child->objectName()] = place;
      } else if (known->second != place) {
        Fail(where + child->objectName() + QStringLiteral(" moved from %1,%2 %3×%4 to %5,%6 %7×%8")
                         .arg(known->second.x())
                         .arg(known->second.y())
                         .arg(known->second.width())
                         .arg(known->second.height())
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height()));
        known->second = place;
      }
    }
  }

  // Every visible control gets its minimum size inside its parent.
  void Whole(QWidget* window, const QString& where) {
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (!child->isVisible() || child->window() != window) continue;  // another window's: measured on its own
      bool inner = false;  // the parts of a list, tree, table or drop-down manage themselves
      for (QWidget* up = child->parentWidget(); up != nullptr && up != window; up = up->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(up) != nullptr || qobject_cast<QComboBox*>(up) != nullptr)
          inner = true;
      if (inner) continue;
      const QString name = child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                         : child->objectName();
      const QSize least = child->minimumSizeHint();
      if (least.isValid() && (child->width() < least.width() || child->height() < least.height()))
        Fail(where + name + QStringLiteral(" squeezed to %1×%2 (needs %3×%4)")
                                .arg(child->width())
                                .arg(child->height())
                                .arg(least.width())
                                .arg(least.height()));
      // A wrapped text's lines (a frame's height for its width is a preference, not a need).
      if (child->layout() == nullptr && child->hasHeightForWidth() &&
          child->height() < child->heightForWidth(child->width()))
        Fail(where + name + QStringLiteral(" cut: %1 high, its text needs %2")
                                .arg(child->height())
                                .arg(child->heightForWidth(child->width())));
      if (!child->parentWidget()->rect().contains(child->geometry()))
        Fail(where + name + QStringLiteral(" runs out of its frame"));
    }
  }

  QStringList& failures_;
  struct Seen {
    QPointer<QWidget> window;
    QSize size;
  };
  std::map<QWidget*, Seen> sizes_;
  std::map<QWidget*, std::map<QString, QRect>> places_;
};

// The choice controls of a window and their values, in the order of the
// window's children (the drive list of the grid browser aside: its volumes
// are the machine's, not the window's).
std::vector<Choice> ChoicesOf(QWidget* window) {
  std::vector<Choice> choices;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (child->objectName() == QLatin1String("Drive1")) continue;
    if (auto* list = qobject_cast<QComboBox*>(child)) {
      for (int i = 0; i < list->count(); ++i) choices.push_back({list, i});
    } else if (qobject_cast<QCheckBox*>(child) != nullptr) {
      choices.push_back({child, 1});
      choices.push_back({child, 0});
    } else if (auto* button = qobject_cast<QAbstractButton*>(child); button != nullptr && button->isCheckable()) {
      choices.push_back({child, 1});
    }
  }
  return choices;
}

// Every push button but "Esci", pressed once.
void PressButtons(ToolWindow* window, Measure& measure, const QString& state) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button == window->exitButton() || button->isCheckable() || !button->isVisible() || !button->isEnabled())
      continue;
    button->click();
    measure.All(state + QStringLiteral(", ") + button->objectName() + QStringLiteral(" pressed"));
  }
}

// Each choice, and from it each other choice; the buttons in each state of
// the first sweep.
void Explore(ToolWindow* window, Measure& measure, const QString& start) {
  const std::vector<Choice> choices = ChoicesOf(window);
  for (const Choice& a : choices) {
    a.Apply();
    measure.All(start + a.Name());
    PressButtons(window, measure, start + a.Name());
    for (const Choice& b : choices) {
      if (b.control == a.control) continue;
      b.Apply();
      measure.All(start + a.Name() + QStringLiteral(", ") + b.Name());
      a.Apply();
    }
  }
}

void ChooseKind(ToolWindow* window, FileKind kind) { window->selectFileKind(kind); }

// The states of each tool window that no choice reaches.
void Prisk3kStates(Prisk3k* window, Measure& measure) {
  window->OpenGridFile(kSource + QStringLiteral("/data/grids/900001.GK1"));
  measure.All(QStringLiteral("grid loaded"));
  Explore(window, measure, QStringLiteral("grid loaded, "));
  window->zonePanel()->BrowseTo(kSource + QStringLiteral("/data/grids/mosaico"));
  window->zonePanel()->PickFile(QString::fromUtf8(kWholeFolderEntry));
  measure.All(QStringLiteral("mosaic loaded"));
  Explore(window, measure, QStringLiteral("mosaic loaded, "));
}

void TypeInto(QWidget* window, const char* name, const QString& text) {
  auto* box = Find<QLineEdit>(window, QString::fromLatin1(name));
  if (!box->isVisible()) return;
  box->clear();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

void EstimationRun(ToolWindow* window, DialogStandIn& dialogs, const QString& data, const QString& folder,
                   Measure& measure) {
  ChooseKind(window, FileKind::Ascii);
  dialogs.answers = {data, folder + QStringLiteral("/report.txt"), folder + QStringLiteral("/parametri.txt")};
  for (const char* button : {"Command4", "Command5", "Command6"}) Find<QPushButton>(window, button)->click();
  window->runButton()->click();
  measure.All(QStringLiteral("results shown"));
  // The diagnostics of the run, its buttons pressed (the saving dialogs
  // cancelled, the snooping question answered yes).
  Find<QPushButton>(window, "Command8")->click();
  measure.All(QStringLiteral("diagnostics shown"));
  auto* diagnostics = qobject_cast<EstimationWindow*>(window)->diagnosticsWindow();
  QString said;
  if (auto* recorder = dynamic_cast<RecordingSink*>(QtMessageSink::recorder()); recorder && !recorder->messages.empty())
    for (const std::string& line : recorder->messages.back().lines) said += QString::fromStdString(line) + ' ';
  QVERIFY2(diagnostics != nullptr && diagnostics->isVisible(), qPrintable(said));
  EstimationWindow::setQuestionProvider([](QWidget*, const Message&) { return true; });
  for (QPushButton* button : diagnostics->findChildren<QPushButton*>()) {
    if (!button->isEnabled()) continue;
    button->click();
    measure.All(QStringLiteral("diagnostics, ") + button->objectName() + QStringLiteral(" pressed"));
  }
  EstimationWindow::setQuestionProvider({});
}

void CaSpazStates(ToolWindow* window, DialogStandIn& dialogs, const QString& folder, Measure& measure) {
  for (const char* option : {"Option2(6)", "Option3(6)"}) Find<QRadioButton>(window, option)->click();
  measure.All(QStringLiteral("both ellipsoids typed in, empty"));
  for (const char* a : {"Text13", "Text17"}) TypeInto(window, a, QStringLiteral("-6378137.123"));
  for (const char* invF : {"Text14", "Text18"}) TypeInto(window, invF, QStringLiteral("298.257222101"));
  measure.All(QStringLiteral("both ellipsoids typed in"));
  // Typed again, with positive semi-axes, for the runs: another ellipsoid
  // and back brings the empty entry boxes.
  for (const char* option : {"Option2(5)", "Option3(5)", "Option2(6)", "Option3(6)"})
    Find<QRadioButton>(window, option)->click();
  for (const char* a : {"Text13", "Text17"}) TypeInto(window, a, QStringLiteral("6378137.123"));
  for (const char* invF : {"Text14", "Text18"}) TypeInto(window, invF, QStringLiteral("298.257222101"));
  EstimationRun(window, dialogs, kSource + QStringLiteral("/data/examples/esempio_calcolo_spaziale.txt"), folder,
                measure);
  Find<QRadioButton>(window, "Option1(4)")->click();
  EstimationRun(window, dialogs, kSource + QStringLiteral("/data/examples/esempio_calcolo_spaziale.txt"), folder,
                measure);
}

void CaPianeStates(ToolWindow* window, DialogStandIn& dialogs, const QString& folder, Measure& measure) {
  for (int variant = 0; variant < kPlaneVariantCount; ++variant) {
    Find<QRadioButton>(window, QStringLiteral("Option1(%1)").arg(variant))->click();
    EstimationRun(window, dialogs, kSource + QStringLiteral("/data/examples/esempio_calcolo_piano.txt"), folder,
                  measure);
  }
}

// Parameter files of every variant read into an application window.
void ApSpazStates(ToolWindow* window, DialogStandIn& dialogs, const QString& folder, Measure& measure) {
  for (int n = 3; n <= 7; ++n) {
    SpatialEstimationRequest request;
    request.dataPath = (kSource + QStringLiteral("/data/examples/esempio_calcolo_spaziale.txt")).toStdString();
    request.reportPath = (folder + QStringLiteral("/r.txt")).toStdString();
    request.parameterPath = (folder + QStringLiteral("/p%1.txt").arg(n)).toStdString();
    request.kind = FileKind::Ascii;
    request.n = n;
    request.departure = UserEllipsoid(6378137.123, 298.257222101);
    request.arrival = *EllipsoidByIndex(kClarkeIndex);
    RecordingSink sink;
    SpatialEstimationResult result;
    QVERIFY(RunSpatialEstimation(request, sink, result));
    ChooseKind(window, FileKind::Ascii);
    dialogs.answers = {QString::fromStdString(request.parameterPath)};
    Find<QPushButton>(window, "Command6")->click();
    measure.All(QStringLiteral("parameters of %1 read").arg(n));
  }
}

void ApPianeStates(ToolWindow* window, DialogStandIn& dialogs, const QString& folder, Measure& measure) {
  for (int variant = 0; variant < kPlaneVariantCount; ++variant) {
    PlaneEstimationRequest request;
    request.dataPath = (kSource + QStringLiteral("/data/examples/esempio_calcolo_piano.txt")).toStdString();
    request.reportPath = (folder + QStringLiteral("/r.txt")).toStdString();
    request.parameterPath = (folder + QStringLiteral("/p%1.txt").arg(variant)).toStdString();
    request.kind = FileKind::Ascii;
    request.variant = static_cast<PlaneVariant>(variant);
    RecordingSink sink;
    std::vector<PlaneDoublePoint> table;
    PlaneEstimate estimate;
    QVERIFY(RunPlaneEstimation(request, table, estimate, sink));
    ChooseKind(window, FileKind::Ascii);
    dialogs.answers = {QString::fromStdString(request.parameterPath)};
    Find<QPushButton>(window, "Command6")->click();
    measure.All(QStringLiteral("parameters of variant %1 read").arg(variant));
  }
}

// The offscreen platform says so at every resize and raise: not a fault.
QtMessageHandler g_previousHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  g_previousHandler(type, context, text);
}

}  // namespace

class WindowSizesTest : public QObject {
  Q_OBJECT

 private:
  RecordingSink recorder_;
  DialogStandIn dialogs_;

 private slots:
  void initTestCase() {
    g_previousHandler = qInstallMessageHandler(QuietHandler);
    QtMessageSink::setRecorder(&recorder_);
    dialogs_.install();
  }
  void cleanupTestCase() {
    QtMessageSink::setRecorder(nullptr);
    ToolWindow::setFileDialogProvider({});
  }

  void everyWindowInEveryState_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : avvio::windowNames()) QTest::newRow(qPrintable(name)) << name;
  }
  void everyWindowInEveryState() {
    QFETCH(QString, name);
    QStringList failures;
    Measure measure(failures);
    QTemporaryDir folder;
    {
      avvio main(RealFactories());
      main.show();
      QPointer<QWidget> window = main.openWindowNamed(name);
      QVERIFY(window);
      QCOMPARE(window->objectName(), name);
      measure.All(QStringLiteral("open"));

      if (auto* tool = qobject_cast<ToolWindow*>(window.data())) {
        Explore(tool, measure, QString());
        tool->progressBar()->show();  // as while a run writes its results
        measure.All(QStringLiteral("progress bar shown"));
        tool->progressBar()->hide();
        dialogs_.answers.clear();
        if (auto* conversion = qobject_cast<Prisk3k*>(tool)) Prisk3kStates(conversion, measure);
        if (name == QLatin1String("ca_spaz")) CaSpazStates(tool, dialogs_, folder.path(), measure);
        if (name == QLatin1String("ca_piane")) CaPianeStates(tool, dialogs_, folder.path(), measure);
        if (name == QLatin1String("Ap_spaz")) ApSpazStates(tool, dialogs_, folder.path(), measure);
        if (name == QLatin1String("Ap_piane")) ApPianeStates(tool, dialogs_, folder.path(), measure);
      }
      dialogs_.answers.clear();
      recorder_.messages.clear();
    }
    FlushDeletes();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
  }

  // The windows with a resizable border (the plane application, the example
  // windows) give the room a larger size brings to what can use it (the
  // path boxes, the sample) and draw their pictures at their own size.
  void resizableWindowsUseTheRoom_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grows");  // the controls that take the room: the path boxes, or by class
    QTest::newRow("Ap_piane") << "Ap_piane" << "path boxes";
    for (const ExampleDefinition& example : exampleTable())
      QTest::newRow(example.name) << QString::fromLatin1(example.name)
                                  << (example.workbook ? "QTableWidget" : "QPlainTextEdit");
  }
  void resizableWindowsUseTheRoom() {
    QFETCH(QString, name);
    QFETCH(QString, grows);
    avvio main(RealFactories());
    main.show();
    QPointer<QWidget> window = main.openWindowNamed(name);
    QVERIFY(window);
    QCoreApplication::processEvents();
    QVERIFY(window->minimumSize() != window->maximumSize());
    auto growing = [&] {
      std::vector<QSize> sizes;
      if (auto* tool = qobject_cast<ToolWindow*>(window.data()))
        for (const auto& slot : tool->fileSlots()) sizes.push_back(slot->box->size());
      else
        for (QWidget* w : window->findChildren<QWidget*>())
          if (w->isVisible() && w->inherits(qPrintable(grows))) sizes.push_back(w->size());
      return sizes;
    };
    auto pictures = [&] {
      std::vector<QSize> sizes;
      for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && !label->pixmap().isNull()) sizes.push_back(label->pixmap().deviceIndependentSize().toSize());
      return sizes;
    };
    const std::vector<QSize> before = growing();
    const std::vector<QSize> picturesBefore = pictures();
    QVERIFY(!before.empty());
    window->resize(window->size() + QSize(200, 120));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const std::vector<QSize> after = growing();
    QCOMPARE(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) QVERIFY2(after[i].width() > before[i].width(), qPrintable(name));
    if (qobject_cast<ToolWindow*>(window.data()) == nullptr)
      for (std::size_t i = 0; i < before.size(); ++i) QVERIFY(after[i].height() > before[i].height());
    QCOMPARE(pictures(), picturesBefore);
    for (QLabel* label : window->findChildren<QLabel*>())
      QVERIFY(!label->hasScaledContents());
    if (name == QLatin1String("Ap_piane")) {
      auto* emblem = window->findChild<QLabel*>(QStringLiteral("ImageEmblem"));
      QVERIFY(emblem != nullptr && emblem->isVisible() && !emblem->pixmap().isNull());
    }
    FlushDeletes();
  }
};

QTEST_MAIN(WindowSizesTest)
#include "window_sizes_test.moc"
