#pragma once
// The main window: a frameless picture with the program's title, the "Esci"
// button and the menu bar from which one tool window (or the about window) is
// opened at a time. While that window is open the main window is disabled;
// its "Esci" or close box enables it again. "Esci" of the conversion window
// (ToolWindow::endsProgram()) and the main window's own "Esci" end the program
// (programEndRequested(), which the program connects to QApplication::quit).
//
// The tool windows are made by factories handed in by the program, so that
// this library does not depend on the tool libraries.
//
// objectNames of the menu (tests find them with findChild):
//   "mnuGenerale"       menu "&Generale"
//   "mnuInfo"             "&Informazioni su..."
//   "mnuEsciGenerale"     "&Esci"
//   "mnuConversione"    command "&Conversione Sistemi" on the bar
//   "mnuSpaziali"       menu "Rototraslazioni &Spaziali"
//   "mnuCalcoloSpaziali"        "Calcolo &Parametri Spaziali"
//   "mnuApplicazioneSpaziali"   "&Applicazione Parametri Spaziali"
//   "mnuPiane"          menu "&Rototraslazioni Piane"
//   "mnuCalcoloPiani"           "Calcolo Para&metri Piani"
//   "mnuApplicazionePiani"      "&Applicazione Parame&tri Piani"
//   "mnuEsci"           command "&Esci" on the bar
// and the "Esci" button: "Command1".

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QPushButton;

namespace prisk {

class ToolWindow;

using ToolWindowFactory = std::function<ToolWindow*(QWidget* parent)>;

struct ToolWindowFactories {
  ToolWindowFactory conversion;          // Prisk3k
  ToolWindowFactory spatialEstimation;   // ca_spaz
  ToolWindowFactory spatialApplication;  // Ap_spaz
  ToolWindowFactory planeEstimation;     // ca_piane
  ToolWindowFactory planeApplication;    // Ap_piane
};

class avvio : public QMainWindow {
  Q_OBJECT

 public:
  explicit avvio(ToolWindowFactories factories, QWidget* parent = nullptr);
  ~avvio() override;

  // The tool window or about window open now, nullptr when none is.
  QWidget* openWindow() const { return open_.data(); }

  // The names of the windows openWindowNamed() opens, their objectNames: the
  // main window "avvio", the five tool windows, "Infofrm" and the example
  // windows (es_prisk_as ... es_ap_piane_ex).
  static QStringList windowNames();
  // Opens the window `name` as the user would: a tool window or the about
  // window from the menu, an example window from its tool window with the
  // file kind it shows; "avvio" is the main window itself. Returns the
  // window, or nullptr for an unknown name or when another window is open.
  QWidget* openWindowNamed(const QString& name);

 signals:
  // "Esci" of the main window or of the conversion window.
  void programEndRequested();

 public slots:
  void openAbout();
  void openConversion();
  void openSpatialEstimation();
  void openSpatialApplication();
  void openPlaneEstimation();
  void openPlaneApplication();
  // The main window's "Esci" (button or menu): ignored while it is disabled.
  void exitCommand();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void openTool(const ToolWindowFactory& factory);
  void showOpened(QWidget* window);
  void windowClosed(QWidget* window, bool endsProgram);
  QAction* addCommand(QWidget* menuOrBar, const char* name, const QString& text);

  ToolWindowFactories factories_;
  QPointer<QWidget> open_;
  QPushButton* exit_ = nullptr;
  bool centred_ = false;
};

}  // namespace prisk
