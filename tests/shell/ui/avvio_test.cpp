// The main window: menu texts with their mnemonics, one window at a time,
// the main window disabled while it is open and enabled again on its
// "Esci"/"OK" or close box, and the ways the program ends.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "shell/ui/Infofrm.hpp"
#include "shell/version.hpp"
#include "window_fixture.hpp"

using namespace prisk;
using namespace prisk::testing;

// Each test builds its own main window from RealFactories, so no window state passes between
// tests; only the recorder and the file dialog provider set up in initTestCase are shared across
// the run.
class AvvioTest : public QObject {
  Q_OBJECT

 private:
  // Receives Qt messages for the whole run once initTestCase registers it, and is unregistered in
  // cleanupTestCase before the test object is destroyed.
  RecordingSink recorder_;
  DialogStandIn dialogs_;

  // Looks an action up by object name among all of the window's descendants. An unknown name stops
  // the whole run with qFatal, because every caller dereferences the result at once.
  static QAction* Action(avvio& w, const QString& name) {
    auto* action = w.findChild<QAction*>(name);
    if (action == nullptr) qFatal("no action %s", qPrintable(name));
    return action;
  }

  // How the open window is left: its "Esci" (Command2), the about window's
  // "OK" (Command1), the title-bar close box, or Esc typed in one of its
  // boxes (a key the box does not take goes on to the window).
  static void Leave(QWidget* window, const QString& how) {
    // Calling close() on the window delivers the same close event as the title-bar close box.
    if (how == QLatin1String("close box")) {
      window->close();
    } else if (how == QLatin1String("Esc")) {
      // The first line edit found gets the key. Only keys the box ignores reach the window, so
      // this exercises the window's own Escape handling.
      auto* box = window->findChild<QLineEdit*>();
      QVERIFY(box != nullptr);
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      auto* button = window->findChild<QPushButton*>(how);
      QVERIFY(button != nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
    }
    // Runs after every way of leaving, so windows that delete themselves are gone before the
    // caller checks its QPointer.
    FlushDeletes();
  }

 private slots:
  void initTestCase() {
    // Both are installed once for all tests; cleanupTestCase removes the recorder and empties the
    // file dialog provider again.
    QtMessageSink::setRecorder(&recorder_);
    dialogs_.install();
  }
  void cleanupTestCase() {
    QtMessageSink::setRecorder(nullptr);
    ToolWindow::setFileDialogProvider({});
  }

  // Each row names either a menu, checked by title, or an action, checked by text. The expected
  // text must match exactly, including every '&' that marks a mnemonic.
  void menuTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("Generale") << "mnuGenerale" << "&Generale";
    QTest::newRow("Informazioni") << "mnuInfo" << "&Informazioni su...";
    QTest::newRow("Esci in Generale") << "mnuEsciGenerale" << "&Esci";
    QTest::newRow("Conversione") << "mnuConversione" << "&Conversione Sistemi";
    QTest::newRow("Spaziali") << "mnuSpaziali" << "Rototraslazioni &Spaziali";
    QTest::newRow("Calcolo spaziali") << "mnuCalcoloSpaziali" << "Calcolo &Parametri Spaziali";
    QTest::newRow("Applicazione spaziali") << "mnuApplicazioneSpaziali"
                                           << "&Applicazione Parametri Spaziali";
    QTest::newRow("Piane") << "mnuPiane" << "&Rototraslazioni Piane";
    QTest::newRow("Calcolo piani") << "mnuCalcoloPiani" << "Calcolo Para&metri Piani";
    QTest::newRow("Applicazione piani") << "mnuApplicazionePiani"
                                        << "&Applicazione Parame&tri Piani";
    QTest::newRow("Esci sulla barra") << "mnuEsci" << "&Esci";
  }
  void menuTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    avvio w(RealFactories());
    // Menus are tried first because names such as mnuGenerale belong to QMenu objects. Any other
    // name must be an action, or Action stops the run.
    if (auto* menu = w.findChild<QMenu*>(name)) {
      QCOMPARE(menu->title(), text);
    } else {
      QCOMPARE(Action(w, name)->text(), text);
    }
  }

  void menuBarOrderAndNoShortcuts() {
    avvio w(RealFactories());
    QStringList bar;
    // The menu bar's actions are its top-level entries in display order: one per menu plus the
    // bare Esci action.
    for (QAction* a : w.menuBar()->actions()) bar << a->text();
    QCOMPARE(bar, (QStringList{"&Generale", "&Conversione Sistemi", "Rototraslazioni &Spaziali",
                               "&Rototraslazioni Piane", "&Esci"}));
    // Every action in the window, including submenu items, must have no keyboard shortcut, so
    // commands are chosen only through mnemonics. The failure message names the offending action.
    for (QAction* a : w.findChildren<QAction*>()) QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
  }

  void mainWindowTexts() {
    avvio w(RealFactories());
    QCOMPARE(w.windowTitle(), QString("Prisk3k"));
    QCOMPARE(w.findChild<QLabel*>("LabelTitle")->text(), QString("Prisk3k"));
    QCOMPARE(w.findChild<QLabel*>("LabelVersion")->text(), QString("ver. ") + kProgramVersionShort);
    // The short version shown on the main window must be a leading, dot-terminated prefix of the
    // full version shown in the about window.
    QVERIFY(QString(kProgramVersion).startsWith(QString(kProgramVersionShort) + '.'));
    QCOMPARE(w.findChild<QLabel*>("LabelDate")->text(), QString("gennaio  2009"));
    QCOMPARE(w.findChild<QPushButton*>("Command1")->text(), QString("Esci"));
    // The main window is drawn without a frame, so the window system gives it no title bar.
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
  }

  // Each menu command opens its window and disables the main window; the
  // other commands do nothing meanwhile; leaving the window enables it again.
  void openAndLeave_data() {
    // The action column is the menu command to trigger. The window and caption columns are the
    // expected objectName and title of the window it opens, and the how column is passed to Leave.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("how");
    QTest::newRow("about, OK") << "mnuInfo" << "Infofrm" << "Informazioni su Prisk3" << "Command1";
    QTest::newRow("about, close box") << "mnuInfo" << "Infofrm" << "Informazioni su Prisk3"
                                      << "close box";
    QTest::newRow("ca_spaz, Esci") << "mnuCalcoloSpaziali" << "ca_spaz"
                                   << "Calcolo Parametri Spaziali" << "Command2";
    QTest::newRow("Ap_spaz, Esci") << "mnuApplicazioneSpaziali" << "Ap_spaz"
                                   << "Applicazione  Parametri Spaziali" << "Command2";
    QTest::newRow("ca_piane, Esci") << "mnuCalcoloPiani" << "ca_piane" << "Calcolo Parametri Piani"
                                    << "Command2";
    QTest::newRow("Ap_piane, Esci") << "mnuApplicazionePiani" << "Ap_piane"
                                    << "Applicazione Parametri Piani" << "Command2";
    QTest::newRow("ca_spaz, close box") << "mnuCalcoloSpaziali" << "ca_spaz"
                                        << "Calcolo Parametri Spaziali" << "close box";
    QTest::newRow("Ap_piane, close box") << "mnuApplicazionePiani" << "Ap_piane"
                                         << "Applicazione Parametri Piani" << "close box";
    QTest::newRow("ca_spaz, Esc") << "mnuCalcoloSpaziali" << "ca_spaz" << "Calcolo Parametri Spaziali" << "Esc";
    QTest::newRow("Ap_spaz, Esc") << "mnuApplicazioneSpaziali" << "Ap_spaz"
                                  << "Applicazione  Parametri Spaziali" << "Esc";
    QTest::newRow("ca_piane, Esc") << "mnuCalcoloPiani" << "ca_piane" << "Calcolo Parametri Piani" << "Esc";
    QTest::newRow("Ap_piane, Esc") << "mnuApplicazionePiani" << "Ap_piane" << "Applicazione Parametri Piani"
                                   << "Esc";
  }
  void openAndLeave() {
    QFETCH(QString, action);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, how);
    avvio w(RealFactories());
    // Created before anything is triggered, so every programEndRequested emission during the test
    // is counted.
    QSignalSpy ended(&w, &avvio::programEndRequested);
    // Shown so the main window has a native window handle; the transient-parent comparison needs
    // one.
    w.show();

    Action(w, action)->trigger();
    // A QPointer becomes null when the window is destroyed, so later checks can tell whether the
    // window was deleted without touching a dangling pointer.
    QPointer<QWidget> opened = w.openWindow();
    QVERIFY(opened);
    QCOMPARE(opened->objectName(), window);
    QCOMPARE(opened->windowTitle(), caption);
    QVERIFY(opened->isVisible());
    QVERIFY(!w.isEnabled());
    // Transient for the main window: the window manager keeps it above the
    // disabled main window, however the main window is clicked.
    QVERIFY(opened->windowHandle() != nullptr);
    QCOMPARE(opened->windowHandle()->transientParent(), w.windowHandle());

    // Nothing else reacts while the window is open: no second window, no end.
    Action(w, "mnuConversione")->trigger();
    Action(w, "mnuInfo")->trigger();
    Action(w, "mnuEsci")->trigger();
    // The main window's own Esci button, clicked while the main window is disabled, must neither
    // end the program nor replace the open window.
    QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QCOMPARE(w.openWindow(), opened.data());
    // The conversion window's object name is Prisk3k, so a count of zero shows that mnuConversione
    // opened nothing.
    QCOMPARE(VisibleWindowsNamed("Prisk3k"), 0);
    QCOMPARE(ended.count(), 0);

    Leave(opened, how);
    // The pointer is null only if the window was destroyed, not merely hidden.
    QVERIFY(opened.isNull());
    QVERIFY(w.isEnabled());
    QVERIFY(w.openWindow() == nullptr);
    // Leaving these tool windows must not end the program; the conversion window test below checks
    // the case that does.
    QCOMPARE(ended.count(), 0);

    // And the menu works again.
    Action(w, "mnuCalcoloPiani")->trigger();
    // A new window opens after leaving, which shows the one-window lock was released.
    QVERIFY(w.openWindow() != nullptr);
    QCOMPARE(w.openWindow()->objectName(), QString("ca_piane"));
  }

  // An example window goes with the tool window it was opened from and never
  // touches the main window.
  void exampleWindowGoesWithItsToolWindow() {
    avvio w(RealFactories());
    // Command3 of this tool window opens its example window, named es_ap_piane_ex.
    Action(w, "mnuApplicazionePiani")->trigger();
    QPointer<QWidget> tool = w.openWindow();
    QVERIFY(tool);
    QTest::mouseClick(tool->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    QCOMPARE(VisibleWindowsNamed("es_ap_piane_ex"), 1);
    QVERIFY(!w.isEnabled());
    // Leaving the tool window must also remove the example window it opened, and re-enable the
    // main window, which the example window never disabled.
    Leave(tool, "Command2");
    QVERIFY(tool.isNull());
    QCOMPARE(VisibleWindowsNamed("es_ap_piane_ex"), 0);
    QVERIFY(w.isEnabled());
  }

  // The conversion window's "Esci" and its close box end the program.
  void conversionWindowEndsProgram_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esci") << "Command2";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Esc") << "Esc";
  }
  void conversionWindowEndsProgram() {
    QFETCH(QString, how);
    avvio w(RealFactories());
    QSignalSpy ended(&w, &avvio::programEndRequested);
    Action(w, "mnuConversione")->trigger();
    QPointer<QWidget> opened = w.openWindow();
    QVERIFY(opened);
    // The conversion window opens and disables the main window like the others, but its object
    // name is Prisk3k.
    QCOMPARE(opened->objectName(), QString("Prisk3k"));
    QVERIFY(!w.isEnabled());
    Leave(opened, how);
    // Each of the three ways of leaving must emit exactly one end request.
    QCOMPARE(ended.count(), 1);
  }

  void mainWindowExitEndsProgram_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("button") << "Command1";
    QTest::newRow("menu Generale") << "mnuEsciGenerale";
    QTest::newRow("menu bar") << "mnuEsci";
  }
  void mainWindowExitEndsProgram() {
    QFETCH(QString, source);
    avvio w(RealFactories());
    w.show();
    QSignalSpy ended(&w, &avvio::programEndRequested);
    // Sources that are buttons are clicked. Any other source must be an action, which is triggered
    // directly rather than through the menu.
    if (auto* button = w.findChild<QPushButton*>(source))
      QTest::mouseClick(button, Qt::LeftButton);
    else
      Action(w, source)->trigger();
    // Only the signal is checked; the test process keeps running afterwards.
    QCOMPARE(ended.count(), 1);
  }

  // Ending the program with a window open takes that window with it.
  void endingClosesOpenWindow() {
    // Declared outside the block so it outlives the main window and can show whether the open
    // window was destroyed with it.
    QPointer<QWidget> opened;
    {
      avvio w(RealFactories());
      Action(w, "mnuApplicazioneSpaziali")->trigger();
      opened = w.openWindow();
      QVERIFY(opened);
    }
    // Destroying the main window destroyed the open window as well, without any Leave or
    // FlushDeletes call.
    QVERIFY(opened.isNull());
  }

  void aboutWindowTexts() {
    // The about window is built on its own, with no main window.
    Infofrm about;
    QCOMPARE(about.windowTitle(), QString("Informazioni su Prisk3"));
    QCOMPARE(about.findChild<QLabel*>("LabelTitle")->text(), QString("Prisk3k"));
    // The project's version, as prisk3k-cli --version prints it.
    QCOMPARE(about.findChild<QLabel*>("LabelVersion")->text(), QString("versione  ") + kProgramVersion);
    QCOMPARE(about.findChild<QLabel*>("LabelDate")->text(), QString("luglio 2009"));
    QCOMPARE(about.findChild<QLabel*>("LabelConsente")->text(), QString("Prisk3k consente:"));
    QCOMPARE(about.findChild<QLabel*>("LabelContacts")->text(),
             QString("Per informazioni rivolgersi a: "));
    // Each item is one string joined from adjacent literals; the runs of spaces and the trailing
    // spaces are compared exactly.
    const QStringList expected = {
        "- la trasformazione diretta di coordinate, sia geografiche che piane,  fra i sistemi di"
        "            riferimento ROMA40, ED50, ETRS89 e ETRS2000 (con l'ausilio delle griglie);  ",
        "- la trasformazione diretta fra quote ellissoidiche e quote geoidiche;  ",
        "- il calcolo delle relazioni intercorrenti fra differenti sistemi di riferimento geodetici"
        "      (parametri spaziali);  ",
        "- l'applicazione dei parametri spaziali suddetti;  ",
        "- il calcolo delle relazioni intercorrenti fra differenti sistemi di riferimento piani"
        "     (parametri piani);  ",
        "- l'applicazione dei parametri piani suddetti;  ",
        "- l'adattamento locale del modello di geoide. ",
    };
    // Labels are numbered from LabelItem1, so index i maps to LabelItem(i + 1). All seven must
    // exist, wrap their text and match in order.
    for (int i = 0; i < expected.size(); ++i) {
      auto* label = about.findChild<QLabel*>(QString("LabelItem%1").arg(i + 1));
      QVERIFY(label != nullptr);
      QCOMPARE(label->text(), expected[i]);
      QVERIFY(label->wordWrap());
    }
    QCOMPARE(about.findChild<QPushButton*>("Command1")->text(), QString("OK"));
  }
};

QTEST_MAIN(AvvioTest)
#include "avvio_test.moc"
