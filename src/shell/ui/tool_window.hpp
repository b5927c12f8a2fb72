#pragma once
// The frame shared by the five tool windows (Prisk3k, ca_spaz, Ap_spaz,
// ca_piane, Ap_piane): caption and blue heading, the file-kind buttons, the
// file buttons with their dialogs and read-only path boxes, the example
// button, "Esegui"/"Esci", the progress bar, the credit line, the message box
// and the wait cursor.
//
// How a tool window uses it
// -------------------------
//   class ca_spaz : public ToolWindow {
//    public:
//     explicit ca_spaz(QWidget* parent = nullptr)
//         : ToolWindow(ToolWindowSetup{...}, parent) {
//       data_ = addFileButton({"Command4", "File dei dati", "Text10",
//                              FileRole::InputData, "DEI DATI"});
//       report_ = addFileButton({"Command5", "File di report", "Text11",
//                                FileRole::Output, "DEI RISULTATI"});
//       bodyLayout()->insertWidget(0, myParameterFrame);   // own controls
//       buttonColumn()->addWidget(myNoteButton);           // under "Esci"
//       connect(runButton(), &QPushButton::clicked, this, &ca_spaz::Run);
//       finishSetup();   // selects "MS-Excel" through fileKindChanged()
//     }
//    protected:
//     void fileKindChanged(FileKind kind) override;        // own resets
//     void fileButtonClicked(FileSlot& slot) override;     // e.g. AZZERA first,
//                                                          // then the base
//     void fileChosen(FileSlot& slot) override;            // enable "Esegui"
//   };
//
// Layout: heading on top; on the left bodyLayout() (a QVBoxLayout that holds
// the "Scelta dei file" frame, filesFrame(); insert own frames before or after
// it), on the right buttonColumn() with "Esegui" (Command1) and "Esci"
// (Command2); along the bottom the credit line and the progress bar.
//
// Size: the window is laid out once, before it first appears, for its
// largest state, and a window without a resizable border keeps that size: no choice
// makes it grow, shrink or move its controls. Controls that come and go
// keep their place while hidden (RetainPlaceWhenHidden), texts that change
// get room for their longest value. Every window with its frame fits a
// 1366×768 screen with its task bar (1366×720) in every state:
// tests/shell/ui/window_sizes_test.cpp goes through the states of each
// window, controls added later included.
//
// Keys: Esc presses "Esci". The main window makes each tool window transient
// for itself, so that the window manager keeps it above the main window.
//
// Files: every file button is a FileSlot (button, read-only path box, role,
// stored path as UTF-8). The default click handler opens the open dialog for
// an input role and the save dialog for an output role with the filters of the
// selected kind and shows the path through ShortenPathForDisplay; for an
// output it refuses a path that names one of the window's chosen input files
// (warning sameFileLines(), nothing touched) and then, when the window
// prepares its outputs, runs PrepareOutputFile (which checks that the file
// can be written and changes nothing in it). Tests replace the dialogs
// with setFileDialogProvider(). A window that wants the same dialogs for a
// control of its own (a file list, say) calls askPath()/showPath().
//
// Other helpers: WaitCursor (hourglass guard), beginProgress/setProgress/
// endProgress (the bar is visible only between begin and end),
// decimalSeparatorIsComma() (read from the user's locale when the window
// opens), commaBecomesPoint in the setup (CommaToPointFilter over the whole
// window, for the conversion window).
//
// Messages: sink() is the window's MessageSink (a QtMessageSink unless a test
// installs another with setMessageSink() or QtMessageSink::setRecorder()).
//
// Closing: "Esci" and the title-bar close box both close the window and emit
// closed(); the main window re-enables itself on it (or ends the program for
// the conversion window, endsProgram()).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/file_kind.hpp"
#include "shell/messages.hpp"

class QButtonGroup;
class QFileDialog;
class QMessageBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace prisk {

class ExampleWindow;

// Shows each Message in a modal QMessageBox: warning → Warning,
// information → Information, error → Critical; lines joined by '\n', plain
// text so that trailing blanks stay. With a recorder installed no box is
// shown: every message goes to the recorder instead (tests).
class QtMessageSink : public MessageSink {
 public:
  explicit QtMessageSink(QWidget* parent = nullptr) : parent_(parent) {}
  void Show(const Message& message) override;

  // Process-wide: while set, every QtMessageSink forwards to it. nullptr
  // restores the boxes.
  static void setRecorder(MessageSink* recorder);
  static MessageSink* recorder();

 private:
  QWidget* parent_;
};

// The box QtMessageSink shows for a message, not yet shown: icon, title
// ("Prisk3k" when the message has none) and plain text.
std::unique_ptr<QMessageBox> MakeMessageBox(const Message& message, QWidget* parent);

// The hourglass pointer for the lifetime of the guard, so that no early return
// leaves it on.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Turns every typed "," into "." before the focused field of `window` (or of
// any of its descendants) sees it. Installed on the application so that
// fields added later are covered too; removed with the filter object.
class CommaToPointFilter : public QObject {
 public:
  explicit CommaToPointFilter(QWidget* window);
  ~CommaToPointFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
};

enum class FileRole {
  InputData,        // open dialog, "Ascii (*.*)" / "Excel (*.xls *.xlsx)" / the GIS formats
  InputParameters,  // open dialog, "Ascii (*.txt)" / "Excel (*.xls *.xlsx)" (both with GIS data)
  Output,           // save dialog, "Ascii (*.txt)" / "Excel (*.xlsx)" + "Excel (*.xls)" /
                    // one filter per GIS format, overwrite confirmed, default
                    // suffix .txt / .xlsx / the first filter's
};

inline bool IsInput(FileRole role) { return role != FileRole::Output; }

// What a file dialog is asked for; the provider returns the chosen path or an
// empty string when cancelled.
struct FileDialogRequest {
  bool save = false;
  QString title;
  QStringList filters;    // Qt filter texts, the first one selected
  QString defaultSuffix;  // appended by the save dialog to a name without one
  FileKind kind = FileKind::Excel;
  FileRole role = FileRole::InputData;
  QString buttonName;     // objectName of the button that asked
  bool folder = false;    // a folder is chosen (an existing one, or one made in the dialog)
};
using FileDialogProvider = std::function<QString(QWidget* parent, const FileDialogRequest&)>;

// The dialog filters of a role for a kind, and the default suffix of a save.
// GIS data: "GIS/CAD (*.gpkg *.shp *.geojson *.json *.fgb *.dxf *.csv)" and
// each format's own; a GIS output offers each format, the one of
// `dataPath` (the data file chosen) first: the input's own by default.
FileDialogRequest FileDialogFor(FileRole role, FileKind kind, const QString& dataPath = {});

// The file-name patterns a dialog applies for one of those filters, matched
// as the filters are meant on Windows: without regard to letter case
// ("Excel (*.xls)" shows DATI.XLS too) and "*.*" taking every file, with an
// extension or without: {"*"} for "Ascii (*.*)", {"*.[tT][xX][tT]"} for
// "Ascii (*.txt)".
QStringList FileNamePatterns(const QString& filter);

// Sets up a QFileDialog for a request (mode, filters, default suffix, empty
// name) and keeps its list to FileNamePatterns of the selected filter.
void PrepareFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

struct FileButtonSetup {
  QString buttonName;   // "Command4"
  QString text;         // "File dei dati"
  QString boxName;      // "Text10"
  FileRole role = FileRole::InputData;
  // How the same-file messages name this file: "DEI DATI", "DEI RISULTATI",
  // "DEI PARAMETRI", "DI INPUT", "DI OUTPUT".
  std::string messageName;
};

struct FileSlot {
  QPushButton* button = nullptr;
  QLineEdit* box = nullptr;
  FileRole role = FileRole::InputData;
  std::string messageName;
  std::string path;  // UTF-8, empty when no file is chosen
};

struct ToolWindowSetup {
  QString objectName;            // "ca_spaz"
  QString caption;               // window title
  QStringList heading;           // one label line per entry, large and blue
  std::size_t pathLimit = 70;    // ShortenPathForDisplay limit (55 in Prisk3k)
  QString asciiExample;          // example window names, e.g. "es_ca_spaz_as"
  QString excelExample;          //                       and "es_ca_spaz_ex"
  bool prepareOutputs = true;    // PrepareOutputFile on every chosen output
  bool resizable = false;        // fixed border unless set
  bool endsProgram = false;      // "Esci" ends the program (Prisk3k)
  bool commaBecomesPoint = false;  // every typed "," reaches the fields as "."
  // The third file kind "GIS/CAD" (Option4(2)) beside "MS-Excel" and
  // "Ascii": the data and results are GIS or CAD datasets (the conversion
  // and the application windows).
  bool gisKind = false;
};

class ToolWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ToolWindow(ToolWindowSetup setup, QWidget* parent = nullptr);
  ~ToolWindow() override;

  const ToolWindowSetup& setup() const { return setup_; }
  bool endsProgram() const { return setup_.endsProgram; }

  FileKind fileKind() const { return kind_; }
  // Before it first appears the window is laid out, centred and, unless
  // resizable, fixed at that size: the window system maps it at its size.
  void setVisible(bool visible) override;

  // Presses "MS-Excel", "Ascii" or "GIS/CAD" (runs the handler when the kind changes).
  void selectFileKind(FileKind kind);

  // Read from the user's locale when the window opens.
  bool decimalSeparatorIsComma() const { return decimalComma_; }
  char decimalSeparator() const { return decimalComma_ ? ',' : '.'; }

  // The slot of a file button by the button's objectName, nullptr if none.
  FileSlot* fileSlot(const QString& buttonName);
  const std::vector<std::unique_ptr<FileSlot>>& fileSlots() const { return slots_; }
  // Stores `path` in the slot and shows it shortened in its box.
  void setSlotPath(FileSlot& slot, std::string path);

  // The window's message sink; `sink` stays owned by the caller (nullptr
  // restores the window's own QtMessageSink).
  MessageSink& sink();
  void setMessageSink(MessageSink* sink);

  // The file dialogs of every tool window; a test installs a provider that
  // answers without showing anything. An empty provider restores QFileDialog.
  static void setFileDialogProvider(FileDialogProvider provider);
  // A dialog through that provider, for windows that are no tool window
  // (the diagnostics window's saving of the plot): the chosen path, empty
  // when cancelled.
  static QString askFile(QWidget* parent, const FileDialogRequest& request);

  // The example window currently open from this window for `name`, if any.
  ExampleWindow* exampleWindow(const QString& name) const;

  QPushButton* runButton() const { return run_; }     // "Esegui", Command1
  QPushButton* exitButton() const { return exit_; }   // "Esci", Command2
  QPushButton* exampleButton() const { return example_; }  // Command3
  QProgressBar* progressBar() const { return progress_; }

 signals:
  // The window was closed by "Esci" or by its close box.
  void closed();

 public slots:
  // "Esci": closes the window (closed() follows).
  void requestExit();
  // "Esempio file dati": the example window of the selected kind, one at a time.
  void showExample();

 protected:
  // Subclass constructors call this last: selects "MS-Excel" running
  // fileKindChanged() and reads the decimal separator.
  void finishSetup();

  // A file button with its read-only path box, added as a new row of the
  // "Scelta dei file" frame. Its click runs fileButtonClicked().
  FileSlot* addFileButton(const FileButtonSetup& setup);

  // After the kind changed: the base has emptied every path box and forgotten
  // every path. Override for the window's own resets.
  virtual void fileKindChanged(FileKind kind);

  // A file button was clicked: default chooseInputFile / chooseOutputFile.
  virtual void fileButtonClicked(FileSlot& slot);

  // A path was chosen and accepted for `slot` (after PrepareOutputFile).
  virtual void fileChosen(FileSlot& slot);

  // Files the window reads that no file button chose (the conversion
  // window's grid portion file, picked in a list): path and messageName of
  // each, for the same-file refusal of chooseOutputFile. None by default.
  virtual std::vector<FileSlot> inputsWithoutButton() const;

  // The warning shown when the output `output` names the input `input`:
  // "IL FILE " + input + " E QUELLO  " / output + " SONO LO STESSO".
  virtual std::vector<std::string> sameFileLines(const FileSlot& input,
                                                 const FileSlot& output) const;

  // The open dialog: stores the chosen path (empty when cancelled) and shows
  // it, emptying the box on cancel. True when a path was chosen.
  bool chooseInputFile(FileSlot& slot);
  // The save dialog: a cancel forgets the slot's path and leaves its box as it
  // was; a path naming one of the window's input files (those of its input
  // buttons and inputsWithoutButton()) is refused with
  // sameFileLines() (slot and box emptied, nothing deleted); otherwise the
  // path is stored, shown and, when the window prepares its outputs, handed to
  // PrepareOutputFile. True when the path was accepted.
  bool chooseOutputFile(FileSlot& slot);

  // The dialog for a slot, through the provider; empty when cancelled.
  std::string askPath(const FileSlot& slot);
  // A folder dialog titled `title` for the button `buttonName`, through the
  // provider: the chosen folder (UTF-8), empty when cancelled.
  std::string askFolder(const QString& title, const QString& buttonName);

  void showPath(FileSlot& slot);

  // Progress bar along the bottom, shown only while results are written.
  // A maximum of 0 or less is 1; a value past the maximum stretches it (a
  // run whose size is not known beforehand).
  void beginProgress(int maximum);
  void setProgress(int value);
  void endProgress();

  QVBoxLayout* bodyLayout() const { return body_; }
  QVBoxLayout* buttonColumn() const { return buttons_; }
  QGroupBox* filesFrame() const { return files_; }
  QLabel* headingLabel(int line) const;

  void closeEvent(QCloseEvent* event) override;
  // Esc presses "Esci".
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void kindButtonToggled(int id, bool checked);

  ToolWindowSetup setup_;
  FileKind kind_ = FileKind::Excel;
  bool decimalComma_ = false;
  bool centred_ = false;

  QtMessageSink ownSink_;
  MessageSink* sink_ = nullptr;

  std::vector<QLabel*> heading_;
  QVBoxLayout* body_ = nullptr;
  QVBoxLayout* buttons_ = nullptr;
  QGroupBox* files_ = nullptr;
  QButtonGroup* kindGroup_ = nullptr;
  QPushButton* example_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* exit_ = nullptr;
  QProgressBar* progress_ = nullptr;
  std::vector<std::unique_ptr<FileSlot>> slots_;
  std::map<QString, QPointer<ExampleWindow>> examples_;
};

}  // namespace prisk
