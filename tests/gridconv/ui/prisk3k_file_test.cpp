// A point file through the conversion window in file mode: files chosen with
// the file buttons, "Esegui", the results file, the progress bar and the
// summary. Fixture grid as in the keyboard tests (constant corrections:
// ROMA40->ETRF89 +2.35" -0.65", geoid N = 45.200 m, zone about 42°-42° 14' N,
// 12° 30'-12° 48' E).

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "conversion_fixture.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "datafiles/workbook.hpp"

using prisk::Message;
using prisk::MessageIcon;
using prisk::testing::ConversionWindow;
using prisk::testing::FixtureDir;

namespace {

// Three points are read and one of them is outside: P3 at 42.20 (42° 20') lies north of the grid,
// which ends at about 42° 14'.
const std::vector<std::string> kSummary = {"PROCEDURA TERMINATA CON SUCCESSO:", "PUNTI TRATTATI:   3",
                                           "PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA:  1"};

// ETRF89 geographic with heights to ROMA40 geographic, file mode, the given kind.
void Prepare(ConversionWindow& w, bool ascii) {
  // Check1 asks for heights and Option1(1) selects file mode; Option4(1) is the plain-text kind
  // and Option4(0) the workbook kind.
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  w.child<QCheckBox>("Check1")->setChecked(true);
  w.child<QRadioButton>("Option1(1)")->setChecked(true);
  w.child<QPushButton>(ascii ? "Option4(1)" : "Option4(0)")->click();
}

// The queue answers the dialogs in the order they are opened, so the data file (Command4) has to
// be chosen before the results file (Command5).
void ChooseFiles(ConversionWindow& w, const QString& data, const QString& results) {
  w.dialogAnswers = {data, results};
  w.child<QPushButton>("Command4")->click();
  w.child<QPushButton>("Command5")->click();
}

// Returns no lines if the file cannot be opened, and a single marker line if any LF lacks its CR
// or the file does not end with CR LF; dropping the final CR LF keeps split from adding an empty
// last element.
QList<QByteArray> Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  // Every line ends with CR LF, the last one too.
  if (!bytes.endsWith("\r\n") || bytes.count("\r\n") != bytes.count('\n')) return {"<not CR LF>"};
  bytes.chop(2);
  return bytes.replace("\r\n", "\n").split('\n');
}

}  // namespace

class FileTest : public QObject {
  Q_OBJECT

 private slots:
  void plainTextResults();
  void workbookResults();
  void pastTheCapacityNothingIsWritten();
  void noValidPoint();
  void missingFilesAreReported();
  void gridFileAsResultsRefused_data();
  void gridFileAsResultsRefused();
};

void FileTest::plainTextResults() {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("punti.txt"));
  const QString results = dir.filePath(QStringLiteral("risultati.txt"));
  {
    QFile f(data);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The comment line (') and the header line (/) are skipped, and P2 uses tabs and decimal
    // commas, so the reader has to accept both.
    f.write("' conversione di prova\r\n/Numero  Latit.  Longit.  h\r\n"
            "P1 42.06 12.36 145.2\r\n"
            "P2\t42,07\t12,37\t150,5\r\n"
            "P3 42.20 12.36 100\r\n");
  }
  ConversionWindow w;
  Prepare(w, true);
  ChooseFiles(w, data, results);
  // The summary comes while the progress bar still shows the written points.
  struct ProgressProbe : prisk::MessageSink {
    ConversionWindow* w = nullptr;
    bool visible = false;
    int value = -1, minimum = -1, maximum = -1;
    void Show(const Message& m) override {
      auto* bar = w->child<QProgressBar>("ProgressBar1");
      visible = bar->isVisibleTo(w->window.get());
      value = bar->value();
      minimum = bar->minimum();
      maximum = bar->maximum();
      w->messages.Show(m);
    }
  } probe;
  probe.w = &w;
  w.window->setMessageSink(&probe);
  auto* run = w.child<QPushButton>("Command1");
  QVERIFY(run->isEnabled());
  run->click();
  QVERIFY(probe.visible);
  // The bar runs from 1 to the number of points read (3) and already stands at 3 when the summary
  // appears.
  QCOMPARE(probe.minimum, 1);
  QCOMPARE(probe.maximum, 3);
  QCOMPARE(probe.value, 3);

  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  const Message& summary = w.messages.messages.front();
  QCOMPARE(summary.icon, MessageIcon::Information);
  QCOMPARE(summary.lines, kSummary);
  QVERIFY(!w.visible("ProgressBar1"));
  QVERIFY(!run->isEnabled());  // waits for a new results file

  const QList<QByteArray> lines = Lines(results);
  QVERIFY(lines.size() >= 3);
  QVERIFY(lines.contains("/Coordinate Input: ETRF89; gradi sessagesimali"));
  QVERIFY(lines.contains("/Coordinate Output: ROMA40; gradi sessagesimali"));
  QVERIFY(lines.contains("/Quote in metri"));
  const char sep = w.window->decimalSeparator();
  auto point = [&](const char* id) {
    for (const QByteArray& line : lines)
      if (line.startsWith(QByteArray(" ") + id + ' ')) return line;
    return QByteArray();
  };
  const QByteArray p1 = point("P1"), p2 = point("P2"), p3 = point("P3");
  // With the fixture's corrections, P1 at 42° 06' 00" loses 2.35" and becomes 42° 05' 57.65"
  // (42.05576500); its height is 145.2 - 45.200 = 100.000, and P2's is 150.5 - 45.200 = 105.300.
  // Longitudes are counted from the Rome meridian.
  QVERIFY(p1.contains(QByteArray("42.05576500").replace('.', sep)));
  QVERIFY(p1.contains(QByteArray("0.08522500").replace('.', sep)));
  QVERIFY(p1.contains(QByteArray("100.000").replace('.', sep)));
  QVERIFY(p2.contains(QByteArray("42.06576500").replace('.', sep)));
  QVERIFY(p2.contains(QByteArray("0.09522500").replace('.', sep)));
  QVERIFY(p2.contains(QByteArray("105.300").replace('.', sep)));
  // A point outside the grid gets its marker text in both the coordinate and the height fields.
  QVERIFY(p3.contains("Fuori Grig."));
  QVERIFY(p3.contains("F. Grig."));

  // A new results file enables "Esegui" again.
  w.dialogAnswers = {dir.filePath(QStringLiteral("ancora.txt"))};
  // Choosing a new results file alone is enough to enable the run again.
  w.child<QPushButton>("Command5")->click();
  QVERIFY(run->isEnabled());
}

void FileTest::workbookResults() {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("punti.xlsx"));
  const QString results = dir.filePath(QStringLiteral("risultati.xlsx"));
  {
    // Rows and columns start at 1: the header goes on row 1, and each point goes on the next row
    // with its identifier in column 1 and its values in columns 2 to 4.
    std::unique_ptr<prisk::WorkbookWriter> book = prisk::WorkbookWriter::Create(data.toStdString());
    QVERIFY(book != nullptr);
    const char* header[4] = {"Numero", "Latit.", "Longit.", "h"};
    for (int c = 0; c < 4; ++c) book->WriteText(1, c + 1, header[c]);
    const double points[3][3] = {{42.06, 12.36, 145.2}, {42.07, 12.37, 150.5}, {42.20, 12.36, 100}};
    for (int r = 0; r < 3; ++r) {
      book->WriteText(r + 2, 1, "P" + std::to_string(r + 1));
      for (int c = 0; c < 3; ++c) book->WriteNumber(r + 2, c + 2, points[r][c]);
    }
    std::string error;
    QVERIFY2(book->Save(error), error.c_str());
  }
  ConversionWindow w;
  Prepare(w, false);
  ChooseFiles(w, data, results);
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  QCOMPARE(w.messages.messages.front().lines, kSummary);

  std::string error;
  std::unique_ptr<prisk::WorkbookReader> book = prisk::WorkbookReader::Open(results.toStdString(), error);
  QVERIFY2(book != nullptr, error.c_str());
  // Point i on row 5 + i: A identifier, E F latitude and longitude, G height.
  QCOMPARE(book->CellText(1, 6), std::string("P1"));
  double value = 0;
  // The first index is the column: E on row 6 is P1's latitude, F on row 7 P2's longitude (12° 37'
  // gives 0.095225, as in the text file), G on row 7 P2's height.
  QVERIFY(book->CellNumber(5, 6, '.', value));
  QVERIFY(qAbs(value - 42.055765) < 1e-9);
  QVERIFY(book->CellNumber(6, 7, '.', value));
  QVERIFY(qAbs(value - 0.095225) < 1e-9);
  QVERIFY(book->CellNumber(7, 7, '.', value));
  QVERIFY(qAbs(value - 105.3) < 1e-6);
  QCOMPARE(book->CellText(1, 8), std::string("P3"));
  // In the workbook the marker for a point outside the grid is spelled out in full, unlike the
  // short markers of the text file.
  QCOMPARE(book->CellText(5, 8), std::string("Fuori Griglia"));
}

void FileTest::pastTheCapacityNothingIsWritten() {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("troppi.txt"));
  const QString results = dir.filePath(QStringLiteral("risultati.txt"));
  {
    QFile f(data);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray text;
    // 50001 points, one more than the capacity of 50000 passed to CapacityMessage below.
    for (int i = 1; i <= 50001; ++i) text += "P" + QByteArray::number(i) + " 42.06 12.36 145.2\r\n";
    f.write(text);
  }
  ConversionWindow w;
  Prepare(w, true);
  ChooseFiles(w, data, results);
  auto* run = w.child<QPushButton>("Command1");
  run->click();
  // The capacity is checked before anything is written, so there is no results file and no
  // progress bar, and "Esegui" stays enabled, unlike after a finished run.
  QCOMPARE(w.texts(), std::vector<std::string>{prisk::CapacityMessage(50000).Text()});
  // The count may be printed with no grouping or with a blank or a dot between the thousands.
  QVERIFY(w.texts().front().find("50000") != std::string::npos ||
          w.texts().front().find("50 000") != std::string::npos ||
          w.texts().front().find("50.000") != std::string::npos);
  QVERIFY(!QFile::exists(results));
  QVERIFY(!w.visible("ProgressBar1"));
  QVERIFY(run->isEnabled());
}

// A file of comments only: the run ends as after writing, without a file.
void FileTest::noValidPoint() {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("commenti.txt"));
  const QString results = dir.filePath(QStringLiteral("risultati.txt"));
  {
    QFile f(data);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("' nessun punto\r\n/Numero  Latit.  Longit.  h\r\n\r\n");
  }
  ConversionWindow w;
  Prepare(w, true);
  ChooseFiles(w, data, results);
  auto* run = w.child<QPushButton>("Command1");
  run->click();
  // texts() joins the lines of each message with '\n', so this is one message of two lines.
  QCOMPARE(w.texts(), std::vector<std::string>{"IL FILE DATI NON CONTIENE\nNESSUN PUNTO VALIDO"});
  QCOMPARE(w.messages.messages.front().icon, MessageIcon::Information);
  QVERIFY(!QFile::exists(results));
  QVERIFY(!w.visible("ProgressBar1"));
  // As after a completed run, "Esegui" waits for a results file to be chosen again.
  QVERIFY(!run->isEnabled());
  w.dialogAnswers = {results};
  w.child<QPushButton>("Command5")->click();
  QVERIFY(run->isEnabled());
}

void FileTest::missingFilesAreReported() {
  ConversionWindow w;
  Prepare(w, true);
  QTemporaryDir dir;
  const QString results = dir.filePath(QStringLiteral("risultati.txt"));
  // The empty first answer cancels the data dialog, while the results file is still chosen.
  ChooseFiles(w, QString(), results);  // the data dialog cancelled
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(w.texts(), std::vector<std::string>{"NON E' STATO SELEZIONATO  \nIL FILE DEI DATI DI INPUT"});
  QVERIFY(!QFile::exists(results));
}

// The grid portion file in use, picked in the list and not with a file
// button, is an input like the data file: chosen as the results file it is
// refused when chosen (the grid picked first) or when "Esegui" is pressed
// (the grid picked after the results file), and left byte for byte as it was.
void FileTest::gridFileAsResultsRefused_data() {
  // "./123456.GK1" names the same file under another spelling, so the refusal has to compare the
  // files themselves and not the text of their paths.
  QTest::addColumn<bool>("gridFirst");
  QTest::addColumn<QString>("resultsName");
  QTest::newRow("grid picked first") << true << "123456.GK1";
  QTest::newRow("grid picked first, another spelling") << true << "./123456.GK1";
  QTest::newRow("grid picked after the results file") << false << "123456.GK1";
}

void FileTest::gridFileAsResultsRefused() {
  QFETCH(bool, gridFirst);
  QFETCH(QString, resultsName);
  QTemporaryDir dir;
  const QString grid = dir.filePath(QStringLiteral("123456.GK1"));
  QVERIFY(QFile::copy(FixtureDir() + QStringLiteral("/123456.GK1"), grid));
  QByteArray gridBytes;
  {
    QFile f(grid);
    QVERIFY(f.open(QIODevice::ReadOnly));
    gridBytes = f.readAll();
  }
  const QString data = dir.filePath(QStringLiteral("punti.txt"));
  {
    QFile f(data);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("P1 42.06 12.36\r\n");
  }
  const std::vector<std::string> refusal = {"IL FILE DELLA GRIGLIA E QUELLO  \nDI OUTPUT SONO LO STESSO"};

  // The grid is picked from the temporary copy, so that the very file offered as the results file
  // can be compared afterwards.
  ConversionWindow w;
  w.child<QRadioButton>("Option1(1)")->setChecked(true);
  w.child<QPushButton>("Option4(1)")->click();
  if (gridFirst) QVERIFY(w.pickGrid(dir.path(), QStringLiteral("123456.GK1")));
  ChooseFiles(w, data, dir.filePath(resultsName));
  auto* run = w.child<QPushButton>("Command1");
  if (gridFirst) {
    QCOMPARE(w.texts(), refusal);
    QCOMPARE(w.messages.messages.front().icon, MessageIcon::Warning);
    // The refused results file is not kept, which is why "Esegui" stays disabled.
    QVERIFY(w.text("Text11").isEmpty());
    QVERIFY(!run->isEnabled());
  } else {
    // With no grid loaded yet, choosing the results file raises nothing; the clash is found only
    // when "Esegui" is pressed.
    QVERIFY(w.messages.messages.empty());
    QVERIFY(w.pickGrid(dir.path(), QStringLiteral("123456.GK1")));
    run->click();
    QCOMPARE(w.texts(), refusal);
  }
  QFile f(grid);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QVERIFY(f.readAll() == gridBytes);
  // Only the grid copy and punti.txt remain, so no partial results file was left behind.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file
}

QTEST_MAIN(FileTest)
#include "prisk3k_file_test.moc"
