// The estimation window: its controls and captions, the rows of each
// variant, the user-defined ellipsoid entry, the note, and when "Esegui" is
// enabled, with a whole run over files.

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

#include "../../common/qt_find.hpp"
#include "datafiles/formatting.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/local_frame.hpp"
#include "shell/ui/diagnostics_window.hpp"
#include "shell/messages.hpp"
#include "spatial/ui/ca_spaz.hpp"

using namespace prisk;

namespace {

using prisk::testing::Find;

// Four double points over Italy moved by a few metres; E is a check point.
const char kData[] =
    "' punti doppi\r\n"
    "A 45.30000000 9.10000000 120.000 45.29598712 9.09561234 168.912 3\r\n"
    "B 41.50000000 12.30000000 35.500 41.49596020 12.29565881 82.331 3\r\n"
    "C 38.10000000 15.40000000 410.250 38.09594117 15.39571940 455.901 3\r\n"
    "D 46.20000000 11.05000000 980.000 46.19598911 11.04562022 1030.115 3\r\n"
    "E 43.40000000 11.20000000 250.000 43.39597112 11.19564011 300.000 0\r\n";

// Ten double points over Italy moved by the local-frame model of a
// 7-parameter similarity, with millimetres of deviation; E is 0.5 m off in
// height.
QByteArray BlunderData() {
  // Both ellipsoids are dereferenced without a check, so the indexes are assumed to be valid.
  const Ellipsoid grs80 = *EllipsoidByIndex(kGrs80Index);
  const Ellipsoid hayford = *EllipsoidByIndex(kHayfordIndex);
  // Zero-initialised, so Rx and Ry stay 0 and only translations, Rz and S move the points.
  ParameterVector x{};
  x[kTx] = -48.3;
  x[kTy] = 31.9;
  x[kTz] = -62.6;
  x[kRz] = 3e-6;
  x[kS] = 4e-6;
  const double places[][3] = {{45.3, 9.1, 120},   {41.5, 12.3, 35.5}, {38.1, 15.4, 410}, {46.2, 11.05, 980},
                              {43.4, 11.2, 250},  {44.5, 8.0, 300},   {40.8, 16.5, 50},  {42.0, 14.0, 700},
                              {37.5, 13.5, 200},  {45.8, 13.1, 90}};
  const double pi = 4 * std::atan(1.0);
  QByteArray text;
  for (int k = 0; k < 10; ++k) {
    const double lat = places[k][0], lon = places[k][1], h = places[k][2];
    // The arrival coordinates are built from the same local-frame model the estimation fits, so a
    // fit should recover x apart from the added deviations.
    const auto d = ApplyLocalFrameModel(grs80, hayford, x, lat * pi / 180, lon * pi / 180, h);
    // k % 3 - 1 cycles through -1, 0 and 1. For example, k = 0 gives -0.003 / 6.37e6 ≈ -4.7e-10
    // rad, about 3 mm on the ground.
    const double deviation = 0.003 * (k % 3 - 1) / 6.37e6;  // radians of a few millimetres
    // The angles are written in sexagesimal form. The deviation is added to lat and subtracted
    // from lon, and odd k also get 2 mm more in height.
    const double values[] = {DecimalToSexagesimal(lat), DecimalToSexagesimal(lon), h,
                             DecimalToSexagesimal(lat + (d->dLatRad + deviation) * 180 / pi),
                             DecimalToSexagesimal(lon + (d->dLonRad - deviation) * 180 / pi),
                             h + d->dh + 0.002 * (k % 2) + (k == 4 ? 0.5 : 0.0)};
    // Points are named 'A' to 'J', so k = 4 is E.
    text += QByteArray(1, static_cast<char>('A' + k));
    // GeneralNumberText is given '.' so the file always uses a decimal point. The trailing " 3"
    // matches the last column of kData.
    for (double v : values) text += " " + QByteArray::fromStdString(GeneralNumberText(v, '.'));
    text += " 3\r\n";
  }
  return text;
}

}  // namespace

class CaSpazTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ca_spaz> window_;
  RecordingSink sink_;
  std::deque<QString> answers_;
  QTemporaryDir dir_;

  QString P(const QString& name) const { return dir_.filePath(name); }
  void Choose(const char* button, const QString& path) {
    answers_.push_back(path);
    Find<QPushButton>(window_.get(), button)->click();
  }
  QPushButton* Esegui() { return Find<QPushButton>(window_.get(), "Command1"); }
  QLineEdit* Box(const QString& name) { return Find<QLineEdit>(window_.get(), name); }
  // isVisibleTo tells whether the widget would show once its window does, so visibility can be
  // checked without the window ever being on screen.
  bool Shown(const QString& name) { return Find<QWidget>(window_.get(), name)->isVisibleTo(window_.get()); }
  std::vector<std::string> LastMessage() {
    return sink_.messages.empty() ? std::vector<std::string>{} : sink_.messages.back().lines;
  }
  // Always writes doppi.txt, replacing whatever an earlier call put there.
  void WriteData(const char* bytes) {
    QFile f(P("doppi.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A missing file reads as empty, so before-and-after comparisons work whether or not the file
  // existed.
  static QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Ascii kind and the three files; the data file holds kData.
  void ChooseFiles() {
    WriteData(kData);
    Find<QPushButton>(window_.get(), "Option4(1)")->click();
    Choose("Command4", P("doppi.txt"));
    Choose("Command5", P("report.txt"));
    Choose("Command6", P("parametri.txt"));
  }

 private slots:
  // Unlike the application test, init picks no kind; each test that reads files chooses one.
  void init() {
    QVERIFY(dir_.isValid());
    answers_.clear();
    ToolWindow::setFileDialogProvider([this](QWidget*, const FileDialogRequest&) {
      if (answers_.empty()) return QString();
      QString a = answers_.front();
      answers_.pop_front();
      return a;
    });
    window_ = std::make_unique<ca_spaz>();
    sink_.messages.clear();
    window_->setMessageSink(&sink_);
  }
  void cleanup() {
    window_.reset();
    ToolWindow::setFileDialogProvider({});
  }

  // Option1(4) is the seven-parameter variant. Text13 to Text18 and the second ellipsoid labels
  // belong to the user-defined ellipsoids, so they stay hidden while named ones are selected.
  void opensOnSevenParametersFromGrs80ToHayford() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Calcolo Parametri Spaziali"));
    QVERIFY(Find<QRadioButton>(window_.get(), "Option1(4)")->isChecked());
    QVERIFY(Find<QRadioButton>(window_.get(), "Option2(5)")->isChecked());
    QVERIFY(Find<QRadioButton>(window_.get(), "Option3(3)")->isChecked());
    QVERIFY(Find<QPushButton>(window_.get(), "Option4(0)")->isChecked());
    QCOMPARE(Find<QLabel>(window_.get(), "LabelTrasformazione")->text(), QStringLiteral("Conforme"));
    QVERIFY(Esegui()->isEnabled());
    for (const char* name : {"Text13", "Text14", "Text15", "Text16", "Text17", "Text18", "LabelA2", "LabelInvF3"})
      QVERIFY2(!Shown(name), name);
    for (int i = 1; i <= 8; ++i) QVERIFY(Box(QStringLiteral("Text%1").arg(i))->text().isEmpty());
  }

  // Captions are compared verbatim, including the spacing that differs between the departure and
  // arrival groups.
  void captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("departure Bessel") << "Option2(0)" << "Bessel_1841";
    QTest::newRow("arrival Bessel") << "Option3(0)" << "Bessel _1841";
    QTest::newRow("departure Clarke") << "Option2(1)" << "Clarke_1880  (Fr)";
    QTest::newRow("arrival Clarke") << "Option3(1)" << "Clarke_1880 (Fr)";
    QTest::newRow("departure GRS80") << "Option2(5)" << "GRS80 *";
    QTest::newRow("arrival user") << "Option3(6)" << "Definito dall'utente";
    QTest::newRow("three") << "Option1(0)" << "3 parametri (Tx, Ty,Tz)";
    QTest::newRow("six") << "Option1(3)" << "6 parametri (Tx, Ty, Tz, Rx, Ry, Rz)";
  }
  void captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QCOMPARE(Find<QRadioButton>(window_.get(), name)->text(), caption);
  }

  void rowsOfEachVariant_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("rows");  // the rows shown besides Tx, Ty, Tz
    QTest::addColumn<QString>("transformation");
    QTest::newRow("3") << 0 << "" << "Rigida";
    QTest::newRow("4") << 1 << "S" << "Conforme";
    QTest::newRow("5") << 2 << "Rz S" << "Conforme";
    QTest::newRow("6") << 3 << "Rx Ry Rz" << "Rigida";
    QTest::newRow("7") << 4 << "Rx Ry Rz S" << "Conforme";
  }
  void rowsOfEachVariant() {
    QFETCH(int, option);
    QFETCH(QString, rows);
    QFETCH(QString, transformation);
    // Start from another variant so that the button really changes.
    Find<QRadioButton>(window_.get(), QStringLiteral("Option1(%1)").arg(option == 4 ? 0 : 4))->click();
    Find<QRadioButton>(window_.get(), QStringLiteral("Option1(%1)").arg(option))->click();
    QCOMPARE(window_->variantCount(), option + 3);
    QCOMPARE(Find<QLabel>(window_.get(), "LabelTrasformazione")->text(), transformation);
    const QStringList shown = rows.split(' ', Qt::SkipEmptyParts);
    const char* keys[] = {"Rx", "Ry", "Rz", "S"};
    // Rx, Ry, Rz and S use position 4 + k. S, for example, is k = 3, which gives Text7, Text27 and
    // LabelPm7.
    for (int k = 0; k < 4; ++k) {
      const bool expected = shown.contains(keys[k]);
      const int position = 4 + k;
      QCOMPARE(Find<QLabel>(window_.get(), QStringLiteral("Label") + keys[k])->isEnabled(), expected);
      QCOMPARE(Shown(QStringLiteral("Text%1").arg(position)), expected);
      QCOMPARE(Shown(QStringLiteral("Text%1").arg(position + 20)), expected);
      QCOMPARE(Shown(QStringLiteral("LabelPm%1").arg(position)), expected);
    }
    // The unit label of row 7 follows S alone.
    QCOMPARE(Shown("LabelUnit7"), shown.contains("S"));
    for (const char* always : {"Text1", "Text2", "Text3", "Text21", "LabelUnit1"}) QVERIFY(Shown(always));
  }

  void userDefinedEllipsoidsAreCheckedBeforeTheFiles() {
    // Option2(6) is the user-defined departure ellipsoid. Text13 takes the semi-axis and Text14
    // takes 1/f.
    Find<QRadioButton>(window_.get(), "Option2(6)")->click();
    QVERIFY(Shown("Text13") && Shown("Text14") && Shown("LabelA2") && Shown("LabelInvF2"));
    QVERIFY(!Shown("Text17"));
    // The ellipsoid is checked before any file, so with no values typed the message names the
    // ellipsoid and not the missing data file.
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"ELLISSOIDE DI PARTENZA  ", "NON DEFINITO"}));

    QTest::keyClicks(Box("Text13"), "6378137");
    // Return commits the typed value: the entry box hides and the display box Text15 shows the
    // value in its mask.
    QTest::keyClick(Box("Text13"), Qt::Key_Return);
    QVERIFY(!Shown("Text13"));
    QVERIFY(Shown("Text15"));
    const char sep = window_->decimalSeparator();
    QCOMPARE(Box("Text15")->text().toStdString(), FormatMask(6378137, "# ### ##0.000", sep));
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"ELLISSOIDE DI PARTENZA  ", "NON DEFINITO"}));

    // An inverse flattening of 0 is refused with its own message, separate from "NON DEFINITO".
    QTest::keyClicks(Box("Text14"), "0");
    QTest::keyClick(Box("Text14"), Qt::Key_Return);
    Esegui()->click();
    QCOMPARE(LastMessage(),
             (std::vector<std::string>{"VALORE DELLO SCHIACCIAMENTO   ", "DELL'ELLISSOIDE DI PARTENZA NON VALIDO"}));

    // A semi-axis that is no number reads as 0, and is refused as such.
    QTest::mouseClick(Box("Text15"), Qt::LeftButton);
    Box("Text13")->clear();
    QTest::keyClicks(Box("Text13"), "abc");
    QTest::keyClick(Box("Text13"), Qt::Key_Return);
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"VALORE DEL SEMIASSE MAGGIORE   ",
                                                      "DELL'ELLISSOIDE DI PARTENZA NON VALIDO",
                                                      "INDICARE UN NUMERO MAGGIORE DI ZERO, IN METRI"}));
    QTest::mouseClick(Box("Text15"), Qt::LeftButton);
    Box("Text13")->clear();
    QTest::keyClicks(Box("Text13"), "6378137");
    QTest::keyClick(Box("Text13"), Qt::Key_Return);

    // A click on the display box brings the entry back; a decimal comma reads as a point.
    QTest::mouseClick(Box("Text16"), Qt::LeftButton);
    QVERIFY(Shown("Text14"));
    QVERIFY(!Shown("Text16"));
    Box("Text14")->clear();
    QTest::keyClicks(Box("Text14"), "298,257222101");
    QTest::keyClick(Box("Text14"), Qt::Key_Return);
    QCOMPARE(Box("Text16")->text().toStdString(), FormatMask(298.257222101, "##0.000 000 000", sep));

    // For the arrival ellipsoid, Text17 and Text18 are the entries and Text20 is the display of
    // 1/f.
    Find<QRadioButton>(window_.get(), "Option3(6)")->click();
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"ELLISSOIDE DI ARRIVO  ", "NON DEFINITO"}));
    QTest::keyClicks(Box("Text17"), "6378388");
    QTest::keyClick(Box("Text17"), Qt::Key_Return);
    QTest::keyClicks(Box("Text18"), "0");
    QTest::keyClick(Box("Text18"), Qt::Key_Return);
    Esegui()->click();
    QCOMPARE(LastMessage(),
             (std::vector<std::string>{"VALORE DELLO SCHIACCIAMENTO   ", "DELL'ELLISSOIDE DI ARRIVO NON VALIDO"}));
    QTest::mouseClick(Box("Text20"), Qt::LeftButton);
    Box("Text18")->clear();
    QTest::keyClicks(Box("Text18"), "297");
    QTest::keyClick(Box("Text18"), Qt::Key_Return);
    // With both ellipsoids valid, the run moves on to the file checks.
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}));

    // Choosing a named entry hides and forgets the typed values.
    Find<QRadioButton>(window_.get(), "Option2(3)")->click();
    QVERIFY(!Shown("Text15") && !Shown("Text13") && !Shown("LabelA2"));
    // Selecting user-defined again shows an empty display, so the run again treats the departure
    // ellipsoid as undefined.
    Find<QRadioButton>(window_.get(), "Option2(6)")->click();
    QVERIFY(Box("Text15")->text().isEmpty());
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"ELLISSOIDE DI PARTENZA  ", "NON DEFINITO"}));
  }

  // Leaving a box takes its number even when nothing was typed: an empty 1/f
  // is 0, refused as such, not taken for a missing value.
  void leavingAnUntypedBoxTakesZero() {
    const char sep = window_->decimalSeparator();
    Find<QRadioButton>(window_.get(), "Option3(6)")->click();
    QTest::keyClicks(Box("Text17"), "6378388");
    QTest::keyClick(Box("Text17"), Qt::Key_Return);

    // Switching to another application leaves the box as it is.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Box("Text18"), &away);
    QVERIFY(Shown("Text18"));
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"ELLISSOIDE DI ARRIVO  ", "NON DEFINITO"}));

    // Focus lost by a mouse click commits the box even though it is empty. The empty text reads as
    // 0 and is shown in the mask.
    QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(Box("Text18"), &leave);
    QVERIFY(!Shown("Text18"));
    QVERIFY(Shown("Text20"));
    QCOMPARE(Box("Text20")->text().toStdString(), FormatMask(0, "##0.000 000 000", sep));
    Esegui()->click();
    QCOMPARE(LastMessage(),
             (std::vector<std::string>{"VALORE DELLO SCHIACCIAMENTO   ", "DELL'ELLISSOIDE DI ARRIVO NON VALIDO"}));

    // A number beyond the range of a double is shown as nothing and refused
    // as a value not entered.
    Find<QRadioButton>(window_.get(), "Option2(6)")->click();
    // 1E400 overflows a double.
    QTest::keyClicks(Box("Text13"), "1E400");
    QTest::keyClick(Box("Text13"), Qt::Key_Return);
    QTest::keyClicks(Box("Text14"), "298");
    QTest::keyClick(Box("Text14"), Qt::Key_Return);
    QVERIFY(Shown("Text15"));
    QVERIFY(Box("Text15")->text().isEmpty());
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"ELLISSOIDE DI PARTENZA  ", "NON DEFINITO"}));
  }

  void theNoteOnTheErrors() {
    // Command7 shows an information note of six lines through the sink.
    Find<QPushButton>(window_.get(), "Command7")->click();
    QCOMPARE(sink_.messages.size(), std::size_t{1});
    QCOMPARE(sink_.messages[0].title, std::string("NOTA SUGLI ERRORI QUADRATICI MEDI"));
    QCOMPARE(sink_.messages[0].icon, MessageIcon::Information);
    QCOMPARE(sink_.messages[0].lines.size(), std::size_t{6});
    QCOMPARE(sink_.messages[0].lines[0],
             std::string("Nella valutazione dell'affidabilità del risultato è opportuno tener"));
    QCOMPARE(sink_.messages[0].lines[5], std::string("influenzati dalla geometria del problema."));
  }

  void eseguiWaitsForBothOutputFilesAfterASuccessfulRun() {
    ChooseFiles();
    QVERIFY(Esegui()->isEnabled());
    // A successful run disables Esegui until new output files are chosen.
    Esegui()->click();
    QCOMPARE(LastMessage().front(), std::string("PROCEDURA TERMINATA CON SUCCESSO"));
    QVERIFY(!Esegui()->isEnabled());
    QVERIFY(QFile::exists(P("report.txt")));
    QVERIFY(QFile::exists(P("parametri.txt")));
    // Boxes 1 to 8 and the σ boxes 21 and 27 are filled after a seven-parameter run. Text4, the Rx
    // row, shows an angle with a degree sign.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 21, 27}) QVERIFY(!Box(QStringLiteral("Text%1").arg(i))->text().isEmpty());
    QVERIFY(Box("Text4")->text().contains(QChar(0x00B0)));

    // The parameter file first, then the report: enabled only with both.
    Choose("Command6", P("parametri2.txt"));
    QVERIFY(!Esegui()->isEnabled());
    QVERIFY(Box("Text1")->text().isEmpty());  // every choice empties the results
    Choose("Command5", P("report2.txt"));
    QVERIFY(Esegui()->isEnabled());

    // A cancelled dialog chooses nothing: after a run both are needed again.
    Esegui()->click();
    QVERIFY(!Esegui()->isEnabled());
    // With the queue empty the provider returns an empty string, which counts as no choice, so
    // this click leaves the report unset.
    Find<QPushButton>(window_.get(), "Command5")->click();  // cancelled
    Choose("Command6", P("parametri3.txt"));
    QVERIFY(!Esegui()->isEnabled());
  }

  // The closing message stands over the results: every box is filled when it shows.
  void theClosingMessageFollowsTheResults() {
    ChooseFiles();
    // A local class may use the same names as the enclosing member function, so the probe can call
    // the private Box. At each message it records whether every result box was already filled.
    struct Probe : MessageSink {
      CaSpazTest* test = nullptr;
      std::vector<bool> filledAtMessage;
      void Show(const Message&) override {
        bool filled = true;
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 21, 27}) filled = filled && !test->Box(QStringLiteral("Text%1").arg(i))->text().isEmpty();
        filledAtMessage.push_back(filled);
      }
    } probe;
    probe.test = this;
    window_->setMessageSink(&probe);
    Esegui()->click();
    QCOMPARE(probe.filledAtMessage, std::vector<bool>{true});
    // The sink is put back because the probe is destroyed when this scope ends.
    window_->setMessageSink(&sink_);
  }

  void aRunEndedByAMessageKeepsEseguiAndThePaths() {
    ChooseFiles();
    // The report an earlier run left (choosing a file deletes nothing) stays as it was.
    const QString report = P("report.txt");
    const bool existed = QFile::exists(report);
    const QByteArray before = ReadBytes(report);
    // One double point gives 3 equations, fewer than the 7 unknowns.
    WriteData("A 45.3 9.1 120 45.3 9.1 121 3\r\n");
    Esegui()->click();  // 3 equations for 7 unknowns
    QCOMPARE(LastMessage(),
             (std::vector<std::string>{"NUMERO DELLE EQUAZIONI INSUFFICIENTI", "PER STIMARE I  7 PARAMERI RICHIESTI"}));
    // A run refused for lack of equations leaves Esegui enabled and the chosen paths in place, so
    // the same files can be retried.
    QVERIFY(Esegui()->isEnabled());
    QCOMPARE(QFile::exists(report), existed);
    QCOMPARE(ReadBytes(report), before);
    // With 3 parameters, 3 equations make the system isodetermined. A warning is shown first and
    // the run then goes on, so the success message comes last.
    Find<QRadioButton>(window_.get(), "Option1(0)")->click();
    Esegui()->click();  // same paths, 3 parameters: isodetermined
    QCOMPARE(sink_.messages[sink_.messages.size() - 2].lines.front(),
             std::string("SISTEMA ISODETERMINATO, IL CALCOLO PROSEGUIRA'"));
    QCOMPARE(LastMessage().front(), std::string("PROCEDURA TERMINATA CON SUCCESSO"));
    QVERIFY(!Box("Text1")->text().isEmpty());
    // After this isodetermined run the test expects Text21 and Text8 to stay empty while Text1 is
    // filled.
    QVERIFY(Box("Text21")->text().isEmpty());
    QVERIFY(Box("Text8")->text().isEmpty());
  }

  void choosingTheKindForgetsThePaths() {
    ChooseFiles();
    // Choosing a kind clears all three path boxes, so the run then reports the missing data file.
    Find<QPushButton>(window_.get(), "Option4(0)")->click();
    for (const char* box : {"Text10", "Text11", "Text12"}) QVERIFY(Box(box)->text().isEmpty());
    Esegui()->click();
    QCOMPARE(LastMessage(), (std::vector<std::string>{"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}));
  }

  // After a run "Diagnostica…" shows the residuals with heights; data
  // snooping runs once the user has said yes.
  void diagnosticsAndSnoopingOnRequest() {
    QPushButton* diagnostics = Find<QPushButton>(window_.get(), "Command8");
    // Diagnostics stay disabled until a run has succeeded, and the run writes
    // report_diagnostica.txt beside the report.
    QVERIFY(!diagnostics->isEnabled());
    WriteData(BlunderData().constData());
    Find<QPushButton>(window_.get(), "Option4(1)")->click();
    Choose("Command4", P("doppi.txt"));
    Choose("Command5", P("report.txt"));
    Choose("Command6", P("parametri.txt"));
    Esegui()->click();
    QCOMPARE(LastMessage().front(), std::string("PROCEDURA TERMINATA CON SUCCESSO"));
    QVERIFY(diagnostics->isEnabled());
    QVERIFY(QFile::exists(P("report_diagnostica.txt")));
    diagnostics->click();
    DiagnosticsWindow* window = window_->diagnosticsWindow();
    QVERIFY(window != nullptr && window->isVisible());
    QTableWidget* table = Find<QTableWidget>(window, "TabellaPunti");
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->columnCount(), 8);
    // E, fifth in the file, is expected in the first row, with "Quota" as its entry in column 6.
    // In the plot, points stay in file order, so E is index 4.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("E"));
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("Quota"));
    QVERIFY(window->plot()->points()[4].hasUp);

    int asked = 0;
    // The provider answers yes and counts how often it was asked. It is cleared right after the
    // click so that no later test inherits it.
    EstimationWindow::setQuestionProvider([&](QWidget*, const Message&) {
      ++asked;
      return true;
    });
    sink_.messages.clear();
    Find<QPushButton>(window, "CommandRicerca")->click();
    EstimationWindow::setQuestionProvider({});
    QCOMPARE(asked, 1);
    QCOMPARE(sink_.messages.size(), std::size_t{2});
    // Snooping removes one point: the first message counts 9 double points, and the second names E
    // and its height component.
    QCOMPARE(sink_.messages[0].lines[3], std::string("RELATIVI A :   9  PUNTI DOPPI"));
    QVERIFY(sink_.messages[1].lines[2].rfind("E  COMPONENTE QUOTA  TAU = ", 0) == 0);
    // The result and the table both shrink to the 9 points kept. The result boxes stay filled, and
    // Esegui stays disabled.
    QCOMPARE(window_->lastResult().points.size(), std::size_t{9});
    QCOMPARE(table->rowCount(), 9);
    QVERIFY(!Box("Text1")->text().isEmpty());
    QVERIFY(!Esegui()->isEnabled());
  }
};

QTEST_MAIN(CaSpazTest)
#include "ca_spaz_test.moc"
