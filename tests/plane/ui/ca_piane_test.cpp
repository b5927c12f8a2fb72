// ca_piane: the rows of each variant, the enabling of "Esegui", the boxes a
// run fills and empties, the note.

#include "plane/ui/ca_piane.hpp"

#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

#include "plane_window_support.hpp"
#include "shell/ui/diagnostics_window.hpp"

using namespace prisk;
using namespace prisk::testing;

namespace {

// Five double points of a similarity (0.001 rad, scale 1.00002) with a few
// millimetres of deviation, and one check point.
const QByteArray kData =
    "' punti doppi\r\n"
    "A1 4800000.000 1500000.000 4793803.574 1509639.342 1\r\n"
    "A2 4805000.000 1500000.000 4798803.666 1509644.350 1\r\n"
    "A3 4800000.000 1506000.000 4793797.571 1515639.464 1\r\n"
    "A4 4806000.000 1507000.000 4799796.681 1516645.481 1\r\n"
    "A5 4803000.500 1503000.250 4796801.131 1512642.654 1\r\n"
    "A6 4801500.000 1504500.000 4795299.099 1514140.933 0\r\n";

// Ten double points of the same similarity, A7 0.25 m off in north.
const QByteArray kBlunderData =
    "A1 4800000.000 1500000.000 4793803.574 1509639.342 1\r\n"
    "A2 4805000.000 1500000.000 4798803.666 1509644.350 1\r\n"
    "A3 4800000.000 1506000.000 4793797.571 1515639.464 1\r\n"
    "A4 4806000.000 1507000.000 4799796.681 1516645.481 1\r\n"
    "A5 4803000.500 1503000.250 4796801.131 1512642.654 1\r\n"
    "A6 4802000.000 1501000.000 4795802.613 1510641.364 1\r\n"
    "A7 4804000.000 1505000.000 4797798.900 1514643.442 1\r\n"
    "A8 4801000.000 1507500.000 4794796.093 1517140.488 1\r\n"
    "A9 4806500.000 1502500.000 4800301.204 1512145.891 1\r\n"
    "A10 4801500.000 1504500.000 4795299.099 1514140.933 0\r\n";

// An empty array for a missing file, so comparisons still run.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Slots share the sink, dialogs and directory; rep.txt and par.txt are the same files in every
// test, so a slot may find what an earlier one wrote.
class CaPianeTest : public QObject {
  Q_OBJECT

 private:
  RecordingSink messages_;
  Dialogs dialogs_;
  QTemporaryDir dir_;

  QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  // No option is clicked here, so opening sees the window's defaults; Prepare sets the kind.
  std::unique_ptr<ca_piane> Open() {
    auto w = std::make_unique<ca_piane>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setMessageSink(&messages_);
    messages_.messages.clear();
    return w;
  }

  // Ascii kind, data file, report and parameter file chosen.
  void Prepare(ca_piane& w, const QString& data) {
    QTest::mouseClick(Button(&w, "Option4(1)"), Qt::LeftButton);
    Choose(dialogs_, &w, "Command4", data);
    Choose(dialogs_, &w, "Command5", Path("rep.txt"));
    Choose(dialogs_, &w, "Command6", Path("par.txt"));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    dialogs_.install();
    // kData is written once; tests that need other data write their own files.
    WriteFile(Path("dati.txt"), kData);
  }

  void opening() {
    auto w = Open();
    QCOMPARE(w->windowTitle(), QString("Calcolo Parametri Piani"));
    // Defaults: variant 4, kind Option4(0), Esegui enabled and the transformation kind shown as
    // Conforme.
    QVERIFY(Find<QRadioButton>(w.get(), "Option1(4)")->isChecked());
    QCOMPARE(Find<QRadioButton>(w.get(), "Option1(5)")->text(), QString("5 parametri (Tn, Te, R, Sn, Se)"));
    QVERIFY(Button(w.get(), "Option4(0)")->isChecked());
    QVERIFY(Button(w.get(), "Command1")->isEnabled());
    QCOMPARE(Label(w.get(), "LabelTipoTrasformazione")->text(), QString("Conforme"));
    QCOMPARE(Button(w.get(), "Command7")->text(), QString("Nota sulla significatività degli e.q.m."));
  }

  void rowsOfEachVariant_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("rows");  // Tn Te R S Sn Se
    QTest::addColumn<QString>("kind");
    // rows lists Tn Te R S Sn Se; kind follows the parameters: no scale gives Rigida, one scale
    // Conforme, two scales Affine.
    QTest::newRow("0") << 0 << "001000" << "Rigida";
    QTest::newRow("1") << 1 << "110000" << "Rigida";
    QTest::newRow("2") << 2 << "110100" << "Conforme";
    QTest::newRow("3") << 3 << "111000" << "Rigida";
    QTest::newRow("4") << 4 << "111100" << "Conforme";
    QTest::newRow("5") << 5 << "111011" << "Affine";
  }
  void rowsOfEachVariant() {
    QFETCH(int, variant);
    QFETCH(QString, rows);
    QFETCH(QString, kind);
    auto w = Open();
    // Shown so that isVisible tells the window's own hiding apart from never having been shown.
    w->show();
    Find<QRadioButton>(w.get(), QString("Option1(%1)").arg(variant))->click();
    QCOMPARE(static_cast<int>(w->variant()), variant);
    QCOMPARE(Label(w.get(), "LabelTipoTrasformazione")->text(), kind);
    for (int i = 0; i < 6; ++i) {
      const bool on = rows[i] == '1';
      // Each parameter row has a label, a value box Text1 to Text6, an e.q.m. box Text21 to Text26
      // and a "+/-" label, enabled or shown together.
      QCOMPARE(Label(w.get(), QString("LabelParameter%1").arg(i + 1))->isEnabled(), on);
      QCOMPARE(Box(w.get(), QString("Text%1").arg(i + 1))->isVisible(), on);
      QCOMPARE(Box(w.get(), QString("Text%1").arg(i + 21))->isVisible(), on);
      QCOMPARE(Label(w.get(), QString("LabelPlusMinus%1").arg(i + 1))->isVisible(), on);
    }
    // The "m" of Tn and Te are hidden only with the rotation alone.
    QCOMPARE(Label(w.get(), "LabelUnit1")->isVisible(), variant != 0);
    QCOMPARE(Label(w.get(), "LabelUnit2")->isVisible(), variant != 0);
    // The sigma0 box Text8 is shown for every variant.
    QVERIFY(Box(w.get(), "Text8")->isVisible());
  }

  void runFillsBoxesAndDisablesEsegui() {
    auto w = Open();
    Prepare(*w, Path("dati.txt"));
    // Prepare leaves the default variant 4; five used points give 10 equations, so the redundancy
    // is 10 - 4 = 6.
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QVERIFY(!messages_.messages.empty());
    const Message& summary = messages_.messages.back();
    QCOMPARE(QString::fromStdString(summary.lines[0]), QString("PROCEDURA TERMINATA CON SUCCESSO"));
    QCOMPARE(QString::fromStdString(summary.lines[4]), QString("RIDONDANZA:  6"));
    QVERIFY(QFile::exists(Path("rep.txt")));
    QVERIFY(QFile::exists(Path("par.txt")));
    const PlaneEstimate& est = w->estimate();
    // Box and text slot numbers differ: Text1 is Tn, slot 2, and Text2 is Te, slot 1.
    QCOMPARE(Box(w.get(), "Text1")->text().toStdString(), est.texts[2]);   // Tn
    QCOMPARE(Box(w.get(), "Text2")->text().toStdString(), est.texts[1]);   // Te
    QCOMPARE(Box(w.get(), "Text24")->text().toStdString(), est.texts[14]);  // e.q.m. of S
    QCOMPARE(Box(w.get(), "Text8")->text().toStdString(), est.texts[10]);
    // 0.001 rad is about 206.26 seconds, 0° 3' 26.26'', so only the leading digits are checked.
    QVERIFY(Box(w.get(), "Text3")->text().contains(QString::fromUtf8("0° 3")));  // about 0.001 rad
    QVERIFY(Box(w.get(), "Text5")->text().isEmpty());  // Sn is not a parameter of variant 4
    QVERIFY(!Button(w.get(), "Command1")->isEnabled());

    // Only a new report: still disabled; with a new parameter file too: enabled.
    Choose(dialogs_, w.get(), "Command5", Path("rep.txt"));
    QVERIFY(!Button(w.get(), "Command1")->isEnabled());
    QVERIFY(Box(w.get(), "Text1")->text().isEmpty());  // every choice empties the results
    Choose(dialogs_, w.get(), "Command6", Path("par.txt"));
    QVERIFY(Button(w.get(), "Command1")->isEnabled());
  }

  // After a successful run "Esegui" waits for both output files chosen anew,
  // in either order; one of them alone, twice, is not enough.
  void eseguiNeedsBothOutputsAnew_data() {
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("enabled");
    // Command5 chooses the report and Command6 the parameter file, as rep2.txt and par2.txt.
    QTest::newRow("report, parameters") << QStringList{"Command5", "Command6"} << true;
    QTest::newRow("parameters, report") << QStringList{"Command6", "Command5"} << true;
    QTest::newRow("report twice") << QStringList{"Command5", "Command5"} << false;
    QTest::newRow("parameters twice") << QStringList{"Command6", "Command6"} << false;
  }
  void eseguiNeedsBothOutputsAnew() {
    QFETCH(QStringList, buttons);
    QFETCH(bool, enabled);
    auto w = Open();
    Prepare(*w, Path("dati.txt"));
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    // A run succeeded and disabled Esegui before any choice.
    QVERIFY(!Button(w.get(), "Command1")->isEnabled());
    for (const QString& button : buttons) {
      Choose(dialogs_, w.get(), button, Path(button == "Command5" ? "rep2.txt" : "par2.txt"));
    }
    QCOMPARE(Button(w.get(), "Command1")->isEnabled(), enabled);
  }

  void failedRunKeepsEseguiAndPaths() {
    // One used point of two gives 2 equations, too few for the four parameters of the default
    // variant.
    WriteFile(Path("few.txt"), "A 1 2 3 4 1\r\nB 5 6 7 8 0\r\n");
    auto w = Open();
    Prepare(*w, Path("few.txt"));
    // The report an earlier run left (choosing a file deletes nothing) stays as it was.
    const auto bytes = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // rep.txt may already exist from an earlier slot; the check is that the failed run neither
    // creates, removes nor changes it.
    const bool existed = QFile::exists(Path("rep.txt"));
    const QByteArray before = bytes(Path("rep.txt"));
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(messages_.messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(messages_.messages[0].lines[1]), QString("PER STIMARE I  4 PARAMERI RICHIESTI"));
    // After a failure Esegui stays enabled and Text10 keeps its text.
    QVERIFY(Button(w.get(), "Command1")->isEnabled());
    QVERIFY(!Box(w.get(), "Text10")->text().isEmpty());
    QCOMPARE(QFile::exists(Path("rep.txt")), existed);
    QCOMPARE(bytes(Path("rep.txt")), before);
    // The data corrected, the same choices run again.
    WriteFile(Path("few.txt"), kData);
    // The file is rewritten with enough points and the same choices run again without choosing
    // anything anew.
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(messages_.messages.back().lines[0]), QString("PROCEDURA TERMINATA CON SUCCESSO"));
  }

  void isodeterminedLeavesErrorsBlank() {
    WriteFile(Path("two.txt"),
              "A1 4800000.000 1500000.000 4793803.574 1509639.342 1\r\n"
              "A2 4805000.000 1500000.000 4798803.666 1509644.350 1\r\n");
    auto w = Open();
    // Two points of variant 4: 4 equations for 4 parameters, no redundancy.
    Prepare(*w, Path("two.txt"));
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    // The isodetermined notice is the first of the two messages.
    QCOMPARE(messages_.messages.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(messages_.messages[0].lines[0]),
             QString("SISTEMA ISODETERMINATO, IL CALCOLO PROSEGUIRA'"));
    QVERIFY(!Box(w.get(), "Text1")->text().isEmpty());
    QVERIFY(!Box(w.get(), "Text4")->text().isEmpty());
    // Values are filled, while the e.q.m. boxes (Text21 for Tn, Text24 for S) and sigma0 (Text8)
    // stay empty.
    QVERIFY(Box(w.get(), "Text21")->text().isEmpty());
    QVERIFY(Box(w.get(), "Text24")->text().isEmpty());
    QVERIFY(Box(w.get(), "Text8")->text().isEmpty());
  }

  void variantAndKindEmptyTheResults() {
    auto w = Open();
    Prepare(*w, Path("dati.txt"));
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QVERIFY(!Box(w.get(), "Text8")->text().isEmpty());
    // A change of variant empties sigma0 and the values.
    Find<QRadioButton>(w.get(), "Option1(1)")->click();
    QVERIFY(Box(w.get(), "Text8")->text().isEmpty());
    QVERIFY(Box(w.get(), "Text1")->text().isEmpty());
    // A change of kind empties Text10 and Text11 as well.
    QTest::mouseClick(Button(w.get(), "Option4(0)"), Qt::LeftButton);
    QVERIFY(Box(w.get(), "Text10")->text().isEmpty());
    QVERIFY(Box(w.get(), "Text11")->text().isEmpty());
  }

  void note() {
    auto w = Open();
    // Command7 shows the note as an information message of six lines.
    QTest::mouseClick(Button(w.get(), "Command7"), Qt::LeftButton);
    QCOMPARE(messages_.messages.size(), std::size_t{1});
    const Message& m = messages_.messages[0];
    QCOMPARE(m.icon, MessageIcon::Information);
    QCOMPARE(QString::fromStdString(m.title), QString("NOTA SUGLI ERRORI QUADRATICI MEDI"));
    QCOMPARE(m.lines.size(), std::size_t{6});
    QCOMPARE(QString::fromStdString(m.lines[5]), QString("influenzati dalla geometria del problema."));
  }

  // After a run "Diagnostica…" opens the residuals; data snooping re-runs
  // only when the user says yes, onto the same files.
  void diagnosticsAndSnoopingOnRequest() {
    WriteFile(Path("blunder.txt"), kBlunderData);
    auto w = Open();
    Prepare(*w, Path("blunder.txt"));
    // Command8 opens the diagnostics; it stays disabled until a run has produced them.
    QPushButton* diagnostics = Button(w.get(), "Command8");
    QVERIFY(!diagnostics->isEnabled());
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QVERIFY(diagnostics->isEnabled());
    // The run also writes rep_diagnostica.txt beside the report.
    QVERIFY(QFile::exists(Path("rep_diagnostica.txt")));
    // diagnostics() holds the results once a run has produced them; the window opened by Command8
    // shows them in TabellaPunti.
    QVERIFY(w->diagnostics().has_value());
    QTest::mouseClick(diagnostics, Qt::LeftButton);
    DiagnosticsWindow* window = w->diagnosticsWindow();
    QVERIFY(window != nullptr && window->isVisible());
    QTableWidget* table = Find<QTableWidget>(window, "TabellaPunti");
    QCOMPARE(table->rowCount(), 10);
    // All ten points are listed, A7 first.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("A7"));

    std::vector<Message> questions;
    bool answer = false;
    // The provider is process-wide: it records each question and returns answer, read at call
    // time, so one lambda serves both the refusal and the acceptance below; it is cleared at the
    // end so no later window uses these locals.
    EstimationWindow::setQuestionProvider([&](QWidget*, const Message& m) {
      questions.push_back(m);
      return answer;
    });
    // The report before the refusal, to show that a "no" rewrites nothing.
    const QByteArray report = ReadAll(Path("rep.txt"));
    messages_.messages.clear();
    QPushButton* snoop = Button(window, "CommandRicerca");
    QVERIFY(snoop->isEnabled());
    QTest::mouseClick(snoop, Qt::LeftButton);
    QCOMPARE(questions.size(), std::size_t{1});
    // The question warns that the report, parameter and diagnostics files will be replaced.
    QCOMPARE(questions[0].lines,
             (std::vector<std::string>{"RIPETERE IL CALCOLO ESCLUDENDO UNO ALLA VOLTA",
                                       "I PUNTI CON IL TEST OLTRE IL VALORE CRITICO?",
                                       "I FILE DI REPORT, DEI PARAMETRI E DELLA DIAGNOSTICA", "SARANNO SOSTITUITI"}));
    QVERIFY(messages_.messages.empty());
    QCOMPARE(ReadAll(Path("rep.txt")), report);

    answer = true;
    // Yes: the estimation runs again, and a second message lists A7, excluded for its north
    // component, as the one excluded point.
    QTest::mouseClick(snoop, Qt::LeftButton);
    QCOMPARE(questions.size(), std::size_t{2});
    QCOMPARE(messages_.messages.size(), std::size_t{2});
    QCOMPARE(messages_.messages[0].lines[0], std::string("PROCEDURA TERMINATA CON SUCCESSO"));
    QCOMPARE(messages_.messages[1].lines[1], std::string("PUNTI ESCLUSI:   1"));
    QVERIFY(messages_.messages[1].lines[2].rfind("A7  COMPONENTE NORD  TAU = ", 0) == 0);
    // The window's table and the diagnostics table both drop A7, leaving 9; the search cannot be
    // asked for again.
    QCOMPARE(w->table().size(), std::size_t{9});
    QCOMPARE(table->rowCount(), 9);
    QVERIFY(!snoop->isEnabled());
    // A report data row starts after a line break with the id right-aligned to eight characters,
    // so this finds no row for A7.
    QVERIFY(!ReadAll(Path("rep.txt")).contains("\r\n      A7 "));
    QVERIFY(ReadAll(Path("rep_diagnostica.txt")).contains("PUNTI ESCLUSI DALLA RICERCA"));
    // As after any run, Esegui is disabled.
    QVERIFY(!Button(w.get(), "Command1")->isEnabled());

    // A change of variant empties the results and the diagnostics.
    w->selectVariant(PlaneVariant::Affine);
    QVERIFY(!diagnostics->isEnabled());
    QVERIFY(!w->diagnostics().has_value());
    QCOMPARE(table->rowCount(), 0);
    EstimationWindow::setQuestionProvider({});
  }
};

QTEST_MAIN(CaPianeTest)
#include "ca_piane_test.moc"
