// The behaviour every tool window shares: the file kind, the file dialogs and
// their filters, the path boxes, the output files made ready or refused, the
// example window, the comma typed as a point.

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>

#include "shell/ui/example_window.hpp"
#include "shell/platform_files.hpp"
#include "window_fixture.hpp"

using namespace prisk;
using namespace prisk::testing;

namespace {

// A Windows-style path of exactly `length` characters ending in "\rilievo.txt".
QString PathOfLength(int length) {
  const QString head = "C:\\Lavori\\";
  const QString tail = "\\rilievo.txt";
  QString middle;
  for (int i = 0; middle.size() < length - head.size() - tail.size(); ++i)
    middle += (i % 9 == 8) ? QChar('\\') : QChar('a' + i % 26);
  return head + middle + tail;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QPushButton* Button(QWidget* w, const char* name) {
  auto* b = w->findChild<QPushButton*>(name);
  if (b == nullptr) qFatal("no button %s in %s", name, qPrintable(w->objectName()));
  return b;
}

[[maybe_unused]] QLineEdit* Box(QWidget* w, const char* name) {
  auto* b = w->findChild<QLineEdit*>(name);
  if (b == nullptr) qFatal("no box %s in %s", name, qPrintable(w->objectName()));
  return b;
}

}  // namespace

class ToolWindowTest : public QObject {
  Q_OBJECT

 private:
  RecordingSink recorder_;
  DialogStandIn dialogs_;

 private slots:
  void initTestCase() {
    QtMessageSink::setRecorder(&recorder_);
    dialogs_.install();
  }
  void cleanupTestCase() {
    QtMessageSink::setRecorder(nullptr);
    ToolWindow::setFileDialogProvider({});
  }
  void init() {
    recorder_.messages.clear();
    dialogs_.answers.clear();
    dialogs_.requests.clear();
  }

  // The box a message becomes: icon by kind, lines joined by one line break
  // with their blanks, the program's name as title when the message has none.
  void messageBox_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("boxIcon");
    QTest::addColumn<QString>("boxTitle");
    QTest::newRow("warning") << int(MessageIcon::Warning) << "" << int(QMessageBox::Warning)
                             << "Prisk3k";
    QTest::newRow("information") << int(MessageIcon::Information) << "NOTA SUGLI ERRORI"
                                 << int(QMessageBox::Information) << "NOTA SUGLI ERRORI";
    QTest::newRow("error") << int(MessageIcon::Error) << "" << int(QMessageBox::Critical)
                           << "Prisk3k";
    QTest::newRow("plain") << int(MessageIcon::Plain) << "" << int(QMessageBox::NoIcon) << "Prisk3k";
  }
  void messageBox() {
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(int, boxIcon);
    QFETCH(QString, boxTitle);
    Message m{MessageIcon(icon), title.toStdString(),
              {"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}};
    auto box = MakeMessageBox(m, nullptr);
    QCOMPARE(int(box->icon()), boxIcon);
    QCOMPARE(box->windowTitle(), boxTitle);
    QCOMPARE(box->text(), QString("NON E' STATO SELEZIONATO  \nIL FILE DEI DATI DI INPUT"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(!box->isVisible());
  }

  // With a recorder installed the window's sink shows nothing and records.
  void recorderTakesMessages() {
    std::unique_ptr<ToolWindow> w(MakeToolWindow("ca_spaz"));
    w->sink().Warning({"A  ", "B"});
    QCOMPARE(recorder_.messages.size(), size_t(1));
    QCOMPARE(recorder_.messages[0].Text(), std::string("A  \nB"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // A box shown inside a run that shows the hourglass has the arrow while it
  // waits for the user; the hourglass comes back after it. (The box is
  // closed by a timer as soon as it is up.)
  void messageBoxShowsTheArrowInsideABusyRun() {
    QtMessageSink::setRecorder(nullptr);
    QtMessageSink sink;
    Qt::CursorShape during = Qt::BlankCursor;
    bool closed = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) {
          if (QApplication::overrideCursor() != nullptr) during = QApplication::overrideCursor()->shape();
          w->close();
          closed = true;
        }
      }
    });
    closer.start();
    Qt::CursorShape after = Qt::BlankCursor;
    {
      const WaitCursor wait;
      sink.Information({"PROVA"});
      if (QApplication::overrideCursor() != nullptr) after = QApplication::overrideCursor()->shape();
    }
    closer.stop();
    QtMessageSink::setRecorder(&recorder_);
    QVERIFY(closed);
    QCOMPARE(during, Qt::ArrowCursor);
    QCOMPARE(after, Qt::WaitCursor);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // The decimal separator comes from the user's locale when a window opens:
  // this test runs once as the environment gives it and once under it_IT.
  void decimalSeparatorFromLocale() {
    const QByteArray locale = qgetenv("LC_ALL");
    const bool comma = locale.startsWith("it_") || locale.startsWith("de_");
    for (const char* name : {"Prisk3k", "ca_spaz", "Ap_piane"}) {
      std::unique_ptr<ToolWindow> w(MakeToolWindow(name));
      QCOMPARE(w->decimalSeparatorIsComma(), comma);
      QCOMPARE(w->decimalSeparator(), comma ? ',' : '.');
    }
  }

  void sharedControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("heading");
    QTest::newRow("Prisk3k") << "Prisk3k" << QStringList{"Conversione", "Sistemi"};
    QTest::newRow("ca_spaz") << "ca_spaz" << QStringList{"Calcolo Parametri Spaziali"};
    QTest::newRow("Ap_spaz") << "Ap_spaz" << QStringList{"Applicazione Parametri Spaziali"};
    QTest::newRow("ca_piane") << "ca_piane" << QStringList{"Calcolo Parametri Piani"};
    QTest::newRow("Ap_piane") << "Ap_piane" << QStringList{"Applicazione Parametri Piani"};
  }
  void sharedControls() {
    QFETCH(QString, window);
    QFETCH(QStringList, heading);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    QCOMPARE(w->objectName(), window);
    for (int i = 0; i < heading.size(); ++i) {
      auto* label = w->findChild<QLabel*>(QString("LabelHeading%1").arg(i + 1));
      QVERIFY(label != nullptr);
      QCOMPARE(label->text(), heading[i]);
    }
    QVERIFY(w->findChild<QLabel*>(QString("LabelHeading%1").arg(heading.size() + 1)) == nullptr);
    QCOMPARE(Button(w.get(), "Option4(0)")->text(), QString("MS-Excel"));
    QCOMPARE(Button(w.get(), "Option4(1)")->text(), QString("Ascii"));
    QVERIFY(Button(w.get(), "Option4(0)")->isChecked());
    QVERIFY(!Button(w.get(), "Option4(1)")->isChecked());
    QCOMPARE(w->fileKind(), FileKind::Excel);
    QCOMPARE(Button(w.get(), "Command1")->text(), QString("Esegui"));
    QCOMPARE(Button(w.get(), "Command2")->text(), QString("Esci"));
    QCOMPARE(Button(w.get(), "Command3")->text(), QString("Esempio file dati"));
    QVERIFY(!w->progressBar()->isVisible());
    QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
  }

  // At the limit the path is shown whole; one character more and it is
  // shortened, while the window keeps the whole path.
  void pathDisplay_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("limit");
    QTest::newRow("ca_spaz data") << "ca_spaz" << "Command4" << "Text10" << 70;
    QTest::newRow("ca_spaz parameters") << "ca_spaz" << "Command6" << "Text12" << 70;
    QTest::newRow("Ap_spaz results") << "Ap_spaz" << "Command5" << "Text11" << 70;
    QTest::newRow("ca_piane report") << "ca_piane" << "Command5" << "Text11" << 70;
    QTest::newRow("Ap_piane parameters") << "Ap_piane" << "Command6" << "Text12" << 70;
    QTest::newRow("Prisk3k data") << "Prisk3k" << "Command4" << "Text10" << 55;
    QTest::newRow("Prisk3k results") << "Prisk3k" << "Command5" << "Text11" << 55;
  }
  void pathDisplay() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(int, limit);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    FileSlot* slot = w->fileSlot(button);
    QVERIFY(slot != nullptr);
    QCOMPARE(slot->box->objectName(), box);
    QVERIFY(slot->box->isReadOnly());

    const QString whole = PathOfLength(limit);
    QCOMPARE(whole.size(), limit);
    w->setSlotPath(*slot, whole.toStdString());
    QCOMPARE(slot->box->text(), whole);

    const QString longer = PathOfLength(limit + 1);
    w->setSlotPath(*slot, longer.toStdString());
    const QString shown = slot->box->text();
    QVERIFY2(shown != longer, qPrintable(shown));
    QVERIFY2(shown.startsWith("C:\\ ...  ... \\"), qPrintable(shown));
    QVERIFY2(shown.endsWith("\\rilievo.txt"), qPrintable(shown));
    QVERIFY(longer.endsWith(shown.mid(QString("C:\\ ...  ... ").size())));
    QCOMPARE(QString::fromStdString(slot->path), longer);
  }

  // The dialog of each role offers the filters of the selected kind.
  void dialogFilters_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("suffix");
    const QStringList excelOpen{"Excel (*.xls *.xlsx)"};
    const QStringList excelSave{"Excel (*.xlsx)", "Excel (*.xls)"};
    QTest::newRow("data, Excel") << "ca_spaz" << "Command4" << false << false << excelOpen << "";
    QTest::newRow("data, Ascii") << "ca_spaz" << "Command4" << true << false
                                 << QStringList{"Ascii (*.*)"} << "";
    QTest::newRow("report, Excel") << "ca_spaz" << "Command5" << false << true << excelSave << "xlsx";
    QTest::newRow("report, Ascii") << "ca_spaz" << "Command5" << true << true
                                   << QStringList{"Ascii (*.txt)"} << "txt";
    QTest::newRow("parameters read, Excel") << "Ap_spaz" << "Command6" << false << false
                                            << excelOpen << "";
    QTest::newRow("parameters read, Ascii") << "Ap_piane" << "Command6" << true << false
                                            << QStringList{"Ascii (*.txt)"} << "";
    QTest::newRow("conversion results, Excel") << "Prisk3k" << "Command5" << false << true
                                               << excelSave << "xlsx";
  }
  void dialogFilters() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(bool, ascii);
    QFETCH(bool, save);
    QFETCH(QStringList, filters);
    QFETCH(QString, suffix);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    if (ascii) QTest::mouseClick(Button(w.get(), "Option4(1)"), Qt::LeftButton);
    QTest::mouseClick(Button(w.get(), qPrintable(button)), Qt::LeftButton);
    QCOMPARE(dialogs_.requests.size(), size_t(1));
    const FileDialogRequest& r = dialogs_.requests.front();
    QCOMPARE(r.save, save);
    QCOMPARE(r.filters, filters);
    QCOMPARE(r.defaultSuffix, suffix);
  }

  // The real dialog lists the files each filter is meant for on Windows: any
  // letter case, and every file for "*.*" (a name without a point too).
  void dialogListsFilesOfAnyLetterCase_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QStringList>("listed");
    const QStringList workbooks{"DATI.XLS", "dati.xls", "punti.Xlsx"};
    QTest::newRow("data, Ascii") << int(FileRole::InputData) << true
                                 << QStringList{"DATI.XLS", "PUNTI.TXT", "dati.xls", "punti",
                                                "punti.Xlsx", "rilievo.dat"};
    QTest::newRow("data, Excel") << int(FileRole::InputData) << false << workbooks;
    QTest::newRow("parameters, Ascii") << int(FileRole::InputParameters) << true
                                       << QStringList{"PUNTI.TXT"};
    QTest::newRow("results, Excel") << int(FileRole::Output) << false
                                    << QStringList{"punti.Xlsx"};
  }
  void dialogListsFilesOfAnyLetterCase() {
    QFETCH(int, role);
    QFETCH(bool, ascii);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"punti", "PUNTI.TXT", "DATI.XLS", "dati.xls", "punti.Xlsx", "rilievo.dat"})
      WriteFile(dir.filePath(name), "x");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    PrepareFileDialog(dialog, FileDialogFor(FileRole(role), ascii ? FileKind::Ascii : FileKind::Excel));
    dialog.setDirectory(dir.path());
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    const auto shown = [&] {
      const QModelIndex folder = model->index(dir.path());
      QStringList names;
      for (int r = 0; r < model->rowCount(folder); ++r)
        names << model->index(r, 0, folder).data().toString();
      names.sort();
      return names;
    };
    QTRY_COMPARE(shown(), listed);
  }

  // The third kind "GIS/CAD" in the conversion and application windows only.
  void gisKindOnlyWhereDatasetsAreRead_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("gis");
    QTest::newRow("Prisk3k") << "Prisk3k" << true;
    QTest::newRow("Ap_spaz") << "Ap_spaz" << true;
    QTest::newRow("Ap_piane") << "Ap_piane" << true;
    QTest::newRow("ca_spaz") << "ca_spaz" << false;
    QTest::newRow("ca_piane") << "ca_piane" << false;
  }
  void gisKindOnlyWhereDatasetsAreRead() {
    QFETCH(QString, window);
    QFETCH(bool, gis);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    auto* button = w->findChild<QPushButton*>("Option4(2)");
    QCOMPARE(button != nullptr, gis);
    if (!gis) return;
    QCOMPARE(button->text(), QString("GIS/CAD"));
    auto* example = w->findChild<QPushButton*>("Command3");
    QVERIFY(example->isEnabled());
    button->click();
    QCOMPARE(w->fileKind(), FileKind::Gis);
    QVERIFY(!example->isEnabled());  // no example window of a dataset
    w->findChild<QPushButton*>("Option4(1)")->click();
    QVERIFY(example->isEnabled());
  }

  // GIS data: every format to open; the results offered in each format, the
  // data file's own first (and its extension added to a bare name).
  void gisDialogsOfferTheDataFilesFormatFirst() {
    const FileDialogRequest open = FileDialogFor(FileRole::InputData, FileKind::Gis);
    QCOMPARE(open.filters.front(), QString("GIS/CAD (*.gpkg *.shp *.geojson *.json *.fgb *.dxf *.csv)"));
    QVERIFY(open.filters.contains("Shapefile (*.shp)"));
    QCOMPARE(FileDialogFor(FileRole::InputParameters, FileKind::Gis).filters,
             QStringList({"Ascii (*.txt)", "Excel (*.xls *.xlsx)"}));
    const FileDialogRequest none = FileDialogFor(FileRole::Output, FileKind::Gis);
    QCOMPARE(none.filters.front(), QString("GeoPackage (*.gpkg)"));
    QCOMPARE(none.defaultSuffix, QString("gpkg"));
    QCOMPARE(none.filters.size(), 6);
    const FileDialogRequest shp = FileDialogFor(FileRole::Output, FileKind::Gis, "/dati/STRADE.SHP");
    QCOMPARE(shp.filters.front(), QString("Shapefile (*.shp)"));
    QCOMPARE(shp.defaultSuffix, QString("shp"));
    const FileDialogRequest json = FileDialogFor(FileRole::Output, FileKind::Gis, "/dati/limiti.json");
    QCOMPARE(json.filters.front(), QString("GeoJSON (*.json *.geojson)"));
    QCOMPARE(json.defaultSuffix, QString("json"));

    // Through a window: the save dialog follows the data file chosen.
    std::unique_ptr<ToolWindow> w(MakeToolWindow("Ap_piane"));
    w->findChild<QPushButton*>("Option4(2)")->click();
    dialogs_.answers = {"/dati/punti.csv"};
    w->findChild<QPushButton*>("Command4")->click();
    w->findChild<QPushButton*>("Command5")->click();
    QCOMPARE(dialogs_.requests.size(), size_t(2));
    QCOMPARE(dialogs_.requests[1].filters.front(), QString("CSV (*.csv)"));
  }

  // A results name typed without an extension takes the one of the filter
  // the user picked in the save dialog, not always ".xlsx".
  void saveSuffixFollowsTheChosenFilter() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    PrepareFileDialog(dialog, FileDialogFor(FileRole::Output, FileKind::Excel));
    QCOMPARE(dialog.defaultSuffix(), QString("xlsx"));
    emit dialog.filterSelected("Excel (*.xls)");
    QCOMPARE(dialog.defaultSuffix(), QString("xls"));
    emit dialog.filterSelected("Excel (*.xlsx)");
    QCOMPARE(dialog.defaultSuffix(), QString("xlsx"));
  }

  void namePatternsOfTheFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("every file") << "Ascii (*.*)" << QStringList{"*"};
    QTest::newRow("text") << "Ascii (*.txt)" << QStringList{"*.[tT][xX][tT]"};
    QTest::newRow("two workbooks") << "Excel (*.xls *.xlsx)"
                                   << QStringList{"*.[xX][lL][sS]", "*.[xX][lL][sS][xX]"};
  }
  void namePatternsOfTheFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, patterns);
    QCOMPARE(FileNamePatterns(filter), patterns);
  }

  // Cancelling: an input button empties its box, an output button leaves its
  // box as it was; both leave the window without a file for that button.
  void cancelledDialog_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("boxEmptied");
    QTest::newRow("data file") << "ca_spaz" << "Command4" << true;
    QTest::newRow("parameter file read") << "Ap_spaz" << "Command6" << true;
    QTest::newRow("report file") << "ca_piane" << "Command5" << false;
    QTest::newRow("conversion results") << "Prisk3k" << "Command5" << false;
  }
  void cancelledDialog() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(bool, boxEmptied);
    QTemporaryDir dir;
    const QString previous = dir.filePath("scelto.txt");
    WriteFile(previous, "kept\r\n");
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    FileSlot* slot = w->fileSlot(button);
    w->setSlotPath(*slot, previous.toStdString());
    QTest::mouseClick(slot->button, Qt::LeftButton);  // no answer queued: cancelled
    QVERIFY(slot->path.empty());
    QCOMPARE(slot->box->text().isEmpty(), boxEmptied);
    QCOMPARE(ReadFile(previous), QByteArray("kept\r\n"));
    QVERIFY(recorder_.messages.empty());
  }

  // A chosen output file is checked at once in the spatial and plane windows
  // but never deleted: what it holds stays until a run replaces it whole,
  // and a read-only one gets back its owner's write permission. The
  // conversion window does not check.
  void chosenOutputPrepared_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("madeWritable");
    QTest::newRow("ca_spaz report") << "ca_spaz" << "Command5" << false << false;
    QTest::newRow("ca_spaz parameters, read-only") << "ca_spaz" << "Command6" << true << true;
    QTest::newRow("Ap_spaz results") << "Ap_spaz" << "Command5" << false << false;
    QTest::newRow("ca_piane parameters") << "ca_piane" << "Command6" << false << false;
    QTest::newRow("Ap_piane results, read-only") << "Ap_piane" << "Command5" << true << true;
    QTest::newRow("Prisk3k results, read-only") << "Prisk3k" << "Command5" << true << false;
  }
  void chosenOutputPrepared() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(bool, readOnly);
    QFETCH(bool, madeWritable);
    QTemporaryDir dir;
    const QString out = dir.filePath("risultati.txt");
    WriteFile(out, "old\r\n");
    if (readOnly) QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    FileSlot* slot = w->fileSlot(button);
    dialogs_.answers.push_back(out);
    QTest::mouseClick(slot->button, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(slot->path), out);
    QVERIFY(!slot->box->text().isEmpty());
    QCOMPARE(ReadFile(out), QByteArray("old\r\n"));
    // (The superuser is never refused, so nothing is cleared for it.)
    if (geteuid() != 0)
      QCOMPARE(QFile::permissions(out).testFlag(QFileDevice::WriteOwner), !readOnly || madeWritable);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file
    QVERIFY(recorder_.messages.empty());
  }

  // Choosing as output one of the window's input files is refused at once with
  // the window's message, and the input file is left untouched.
  void outputEqualToInputRefused_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("otherSpelling");
    QTest::addColumn<QStringList>("message");
    QTest::newRow("ca_spaz report = data")
        << "ca_spaz" << "Command4" << "Command5" << false
        << QStringList{"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"};
    QTest::newRow("ca_spaz parameters = data, another spelling")
        << "ca_spaz" << "Command4" << "Command6" << true
        << QStringList{"IL FILE DEI DATI E QUELLO  ", "DEI PARAMETRI SONO LO STESSO"};
    QTest::newRow("ca_piane report = data")
        << "ca_piane" << "Command4" << "Command5" << false
        << QStringList{"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"};
    // The application windows say it in words of their own: any warning.
    QTest::newRow("Ap_spaz results = parameter file")
        << "Ap_spaz" << "Command6" << "Command5" << false << QStringList{};
    QTest::newRow("Ap_piane results = data")
        << "Ap_piane" << "Command4" << "Command5" << false << QStringList{};
    QTest::newRow("Prisk3k results = data")
        << "Prisk3k" << "Command4" << "Command5" << false
        << QStringList{"IL FILE DI INPUT E QUELLO  ", "DI OUTPUT SONO LO STESSO"};
  }
  void outputEqualToInputRefused() {
    QFETCH(QString, window);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(bool, otherSpelling);
    QFETCH(QStringList, message);
    QTemporaryDir dir;
    const QString in = dir.filePath("dati.txt");
    const QByteArray contents = "' punti\r\nP1 41.5 12.3 10.0\r\n";
    WriteFile(in, contents);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    dialogs_.answers.push_back(in);
    QTest::mouseClick(Button(w.get(), qPrintable(input)), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(w->fileSlot(input)->path), in);
    // (A window may have its say about the input itself, e.g. a parameter
    // file it cannot read; only the output choice matters here.)
    recorder_.messages.clear();

    dialogs_.answers.push_back(otherSpelling ? dir.path() + "/./dati.txt" : in);
    FileSlot* out = w->fileSlot(output);
    QTest::mouseClick(out->button, Qt::LeftButton);
    QCOMPARE(ReadFile(in), contents);
    QVERIFY(out->path.empty());
    QVERIFY(out->box->text().isEmpty());
    QCOMPARE(recorder_.messages.size(), size_t(1));
    QCOMPARE(recorder_.messages[0].icon, MessageIcon::Warning);
    QStringList lines;
    for (const std::string& l : recorder_.messages[0].lines) lines << QString::fromStdString(l);
    if (message.isEmpty())
      QVERIFY(!lines.isEmpty());
    else
      QCOMPARE(lines, message);
    // The input choice stands.
    QCOMPARE(QString::fromStdString(w->fileSlot(input)->path), in);
  }

  // Where the folder tells letters apart, COPIA_DATI.txt beside the data
  // file copia_dati.txt is another file: chosen as the report it is taken,
  // and the data file stays as it was. Where it does not, it is the data file.
  void otherCapitalsAsTheFileSystemSays() {
    QTemporaryDir dir;
    const QString in = dir.filePath("copia_dati.txt");
    const QByteArray contents = "' punti\r\nP1 41.5 12.3 10.0 41.5 12.3 10.0 3\r\n";
    WriteFile(in, contents);
    const bool caseIgnored = FolderIgnoresLetterCase(in.toStdString());
    std::unique_ptr<ToolWindow> w(MakeToolWindow("ca_spaz"));
    dialogs_.answers = {in, dir.filePath("COPIA_DATI.txt")};
    QTest::mouseClick(Button(w.get(), "Command4"), Qt::LeftButton);
    recorder_.messages.clear();
    QTest::mouseClick(Button(w.get(), "Command5"), Qt::LeftButton);
    QCOMPARE(w->fileSlot("Command5")->path.empty(), caseIgnored);
    QCOMPARE(recorder_.messages.size(), size_t(caseIgnored ? 1 : 0));
    QCOMPARE(ReadFile(in), contents);
  }

  // Choosing a kind empties the path boxes and forgets the paths.
  void kindChangeForgetsPaths_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("Prisk3k") << "Prisk3k";
    QTest::newRow("ca_spaz") << "ca_spaz";
    QTest::newRow("Ap_piane") << "Ap_piane";
  }
  void kindChangeForgetsPaths() {
    QFETCH(QString, window);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    for (const auto& slot : w->fileSlots()) w->setSlotPath(*slot, "C:\\dati\\punti.txt");
    QTest::mouseClick(Button(w.get(), "Option4(1)"), Qt::LeftButton);
    QCOMPARE(w->fileKind(), FileKind::Ascii);
    QVERIFY(Button(w.get(), "Option4(1)")->isChecked());
    QVERIFY(!Button(w.get(), "Option4(0)")->isChecked());
    for (const auto& slot : w->fileSlots()) {
      QVERIFY(slot->path.empty());
      QVERIFY(slot->box->text().isEmpty());
    }
  }

  // "Esempio file dati" shows one example window of the selected kind however
  // often it is pressed.
  void oneExampleWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("excel");
    QTest::addColumn<QString>("ascii");
    QTest::newRow("Prisk3k") << "Prisk3k" << "es_prisk_ex" << "es_prisk_as";
    QTest::newRow("ca_spaz") << "ca_spaz" << "es_ca_spaz_ex" << "es_ca_spaz_as";
    QTest::newRow("Ap_spaz") << "Ap_spaz" << "es_ap_spaz_ex" << "es_ap_spaz_as";
    QTest::newRow("ca_piane") << "ca_piane" << "es_ca_piane_ex" << "es_ca_piane_as";
    QTest::newRow("Ap_piane") << "Ap_piane" << "es_ap_piane_ex" << "es_ap_piane_as";
  }
  void oneExampleWindow() {
    QFETCH(QString, window);
    QFETCH(QString, excel);
    QFETCH(QString, ascii);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    w->show();
    QPushButton* example = Button(w.get(), "Command3");
    QTest::mouseClick(example, Qt::LeftButton);
    QTest::mouseClick(example, Qt::LeftButton);
    QTest::mouseClick(example, Qt::LeftButton);
    QCOMPARE(VisibleWindowsNamed(excel), 1);
    QCOMPARE(VisibleWindowsNamed(ascii), 0);
    QPointer<ExampleWindow> first = w->exampleWindow(excel);
    QVERIFY(first);

    QTest::mouseClick(Button(w.get(), "Option4(1)"), Qt::LeftButton);
    QTest::mouseClick(example, Qt::LeftButton);
    QTest::mouseClick(example, Qt::LeftButton);
    QCOMPARE(VisibleWindowsNamed(ascii), 1);

    // "OK" closes the example window and nothing else.
    QTest::mouseClick(Button(first, "Command1"), Qt::LeftButton);
    FlushDeletes();
    QVERIFY(first.isNull());
    QCOMPARE(VisibleWindowsNamed(excel), 0);
    QCOMPARE(VisibleWindowsNamed(ascii), 1);
    QVERIFY(w->isVisible());

    // Pressed again after "OK": a new one, still one.
    QTest::mouseClick(Button(w.get(), "Option4(0)"), Qt::LeftButton);
    QTest::mouseClick(example, Qt::LeftButton);
    QCOMPARE(VisibleWindowsNamed(excel), 1);
  }

  // In the conversion window a typed comma reaches the field as a point; in
  // the other windows keys reach their fields unchanged.
  void commaTypedAsPoint_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Prisk3k") << "Prisk3k" << "12,5" << "12.5";
    QTest::newRow("Prisk3k, several") << "Prisk3k" << "-0,1,2" << "-0.1.2";
    QTest::newRow("Prisk3k, point stays") << "Prisk3k" << "41.53" << "41.53";
    QTest::newRow("ca_spaz") << "ca_spaz" << "12,5" << "12,5";
    QTest::newRow("Ap_piane") << "Ap_piane" << "12,5" << "12,5";
  }
  void commaTypedAsPoint() {
    QFETCH(QString, window);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    std::unique_ptr<ToolWindow> w(MakeToolWindow(window));
    // A field of the window's own, wherever the window puts it.
    auto* field = new QLineEdit(w.get());
    w->show();
    field->show();
    field->setFocus();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), shown);
    // A field of another window is never touched.
    QLineEdit outside;
    outside.show();
    QTest::keyClicks(&outside, "1,5");
    QCOMPARE(outside.text(), QString("1,5"));
  }
};

QTEST_MAIN(ToolWindowTest)
#include "tool_window_test.moc"
