// Ap_piane: the parameters shown for each variant, a faulty parameter file,
// the enabling of "Esegui", a run over one point.

#include "plane/ui/Ap_piane.hpp"

#include <QDir>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "plane_window_support.hpp"

using namespace prisk;
using namespace prisk::testing;

// The sink, the dialogs object and the temporary directory are shared by all slots; files written
// in initTestCase stay for every test.
class ApPianeTest : public QObject {
  Q_OBJECT

 private:
  RecordingSink messages_;
  Dialogs dialogs_;
  QTemporaryDir dir_;

  QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  // The window is owned by the unique_ptr, so Qt must not delete it on close; clearing the sink
  // makes message 0 the first of each test, and Option4(1) puts every test on the same file kind.
  std::unique_ptr<Ap_piane> Open() {
    auto w = std::make_unique<Ap_piane>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setMessageSink(&messages_);
    messages_.messages.clear();
    QTest::mouseClick(Button(w.get(), "Option4(1)"), Qt::LeftButton);
    return w;
  }

  // A number text with a decimal point, in the notation of the window's user.
  static QString Notation(const ToolWindow& w, QString text) {
    // Expected numbers are written with a point and converted, so the checks hold whichever
    // separator the window uses.
    return text.replace('.', QChar(w.decimalSeparator()));
  }

  QStringList Lines(std::size_t message) const {
    QStringList out;
    // at() throws if the message index is past the messages recorded.
    for (const std::string& l : messages_.messages.at(message).lines) out << QString::fromStdString(l);
    return out;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    dialogs_.install();
    // v2.txt (variant 2) writes its values with decimal commas and v0.txt with a point; v7.txt
    // names Tipo 7, which faultyParameterFile expects to be rejected; punto.txt holds one point
    // after a line starting with an apostrophe.
    WriteFile(Path("v2.txt"), "Parametri:    3\r\nTipo:    2\r\nTN=    100,5  m\r\nTE=    -50  m\r\nS=     1,000012345678\r\n");
    WriteFile(Path("v0.txt"), "Parametri:    1\r\nTipo:    0\r\nR=     0.01  radianti\r\n");
    WriteFile(Path("v7.txt"), "Parametri:    4\r\nTipo:    7\r\nTN=    1  m\r\nTE=    2  m\r\nR=     0  radianti\r\nS=     1\r\n");
    WriteFile(Path("punto.txt"), "' un punto\r\nP1 1000 2000\r\n");
  }

  // GIS data beside a plain-text parameter file: each vertex moved as a
  // point of a file; the summary is the run's own.
  void aGisDatasetWithAPlainTextParameterFile() {
    auto w = Open();
    QTest::mouseClick(Button(w.get(), "Option4(2)"), Qt::LeftButton);
    // Coordinates are in [east, north] order: the first vertex, (2000, 1000), is checked against
    // ApplyPlaneParameters for north 1000, east 2000.
    WriteFile(Path("piane.geojson"),
              "{\"type\":\"FeatureCollection\",\"features\":["
              "{\"type\":\"Feature\",\"properties\":{\"id\":\"P1\"},"
              "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[2000,1000],[2010,1005]]}}]}");
    Choose(dialogs_, w.get(), "Command6", Path("v2.txt"));
    Choose(dialogs_, w.get(), "Command4", Path("piane.geojson"));
    Choose(dialogs_, w.get(), "Command5", Path("piane_uscita.geojson"));
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(messages_.messages.size(), std::size_t{1});
    // Three parameters from v2.txt applied to the feature's two vertices, one feature written.
    QCOMPARE(Lines(0), (QStringList{"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  3  PARAMETRI", "A:   2  VERTICI",
                                    "ELEMENTI SCRITTI:   1", "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:  0",
                                    "IL FILE NON DICHIARA IL SISTEMA DI RIFERIMENTO"}));
    PlaneParameterSet set;
    RecordingSink quiet;
    // The parameters are read again on their own, with a point separator although v2.txt uses
    // commas, to compute the expected first vertex.
    QVERIFY(ReadPlaneParameters(Path("v2.txt").toStdString(), FileKind::Ascii, '.', quiet, set));
    const PlanePoint a = ApplyPlaneParameters(set, 1000, 2000);
    QFile out(Path("piane_uscita.geojson"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    // The first vertex as GDAL writes it: every digit of the double.
    const QRegularExpressionMatch first =
        QRegularExpression(QStringLiteral("\\[ \\[ ([0-9.]+), ([0-9.]+) \\]")).match(text);
    QVERIFY2(first.hasMatch(), qPrintable(text));
    QCOMPARE(first.captured(1).toDouble(), a.east);
    QCOMPARE(first.captured(2).toDouble(), a.north);
  }

  void parametersShownByVariant_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("enabled");  // TN TE R S SN SE, then the two "m"
    QTest::addColumn<QString>("tn");
    QTest::addColumn<QString>("r");
    QTest::addColumn<QString>("s");
    // enabled lists TN TE R S SN SE, then the units of TN and TE: variant 2 enables TN, TE and S
    // with both units; TN shows three decimals and S nine, 1.000012345678 rounding to 1.000012346.
    QTest::newRow("variant 2") << "v2.txt" << "11010011" << "100.500" << "" << "1.000012346";
    // Variant 0 enables only R, shown in degrees, minutes and seconds, and leaves both units
    // disabled.
    QTest::newRow("variant 0") << "v0.txt" << "00100000" << "" << QString::fromUtf8("0° 34' 22.6481''") << "";
  }
  void parametersShownByVariant() {
    QFETCH(QString, file);
    QFETCH(QString, enabled);
    QFETCH(QString, tn);
    QFETCH(QString, r);
    QFETCH(QString, s);
    auto w = Open();
    Choose(dialogs_, w.get(), "Command6", Path(file));
    QVERIFY(messages_.messages.empty());
    const char* names[] = {"TN", "TE", "R", "S", "SN", "SE"};
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(Label(w.get(), QString("Label%1").arg(names[i]))->isEnabled(), enabled[i] == '1');
      // Boxes of disabled parameters must be empty.
      if (enabled[i] != '1') QVERIFY(Box(w.get(), QString("Text%1").arg(names[i]))->text().isEmpty());
    }
    QCOMPARE(Label(w.get(), "LabelUnitTN")->isEnabled(), enabled[6] == '1');
    QCOMPARE(Label(w.get(), "LabelUnitTE")->isEnabled(), enabled[7] == '1');
    QCOMPARE(Box(w.get(), "TextTN")->text(), Notation(*w, tn));
    QCOMPARE(Box(w.get(), "TextR")->text(), Notation(*w, r));
    QCOMPARE(Box(w.get(), "TextS")->text(), Notation(*w, s));

    // A new kind empties the values and enables every label again.
    QTest::mouseClick(Button(w.get(), "Option4(0)"), Qt::LeftButton);
    QVERIFY(Box(w.get(), "TextTN")->text().isEmpty());
    QVERIFY(Box(w.get(), "TextR")->text().isEmpty());
    QVERIFY(Label(w.get(), "LabelSE")->isEnabled());
    QVERIFY(Label(w.get(), "LabelUnitTN")->isEnabled());
  }

  // A faulty file replaces good parameters read before: the run then says
  // that no valid parameters were read.
  void faultyParameterFile() {
    auto w = Open();
    Choose(dialogs_, w.get(), "Command6", Path("v2.txt"));
    QVERIFY(w->parameters().Valid());
    // v7.txt is rejected with one warning, and the valid parameters read from v2.txt are discarded
    // rather than kept.
    Choose(dialogs_, w.get(), "Command6", Path("v7.txt"));
    QCOMPARE(messages_.messages.size(), std::size_t{1});
    QCOMPARE(messages_.messages[0].icon, MessageIcon::Warning);
    QCOMPARE(Lines(0), QStringList{"ERRORE NEL FILE DEI PARAMETRI"});
    QVERIFY(!w->parameters().Valid());
    QVERIFY(Box(w.get(), "TextTN")->text().isEmpty());
    Choose(dialogs_, w.get(), "Command4", Path("punto.txt"));
    Choose(dialogs_, w.get(), "Command5", Path("ris.txt"));
    // The run stops at once: a message, Esegui disabled, and no results file created.
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(messages_.messages.size(), std::size_t{2});
    QCOMPARE(Lines(1), (QStringList{"NON SONO STATI LETTI  ", "PARAMETRI VALIDI"}));
    QVERIFY(!Button(w.get(), "Command1")->isEnabled());
    QVERIFY(!QFile::exists(Path("ris.txt")));
  }

  void runOverOnePoint() {
    auto w = Open();
    // Shown so that the bar's isVisible below reflects the window hiding it; a widget in a window
    // never shown is never visible.
    w->show();
    Choose(dialogs_, w.get(), "Command6", Path("v2.txt"));
    Choose(dialogs_, w.get(), "Command4", Path("punto.txt"));
    Choose(dialogs_, w.get(), "Command5", Path("ris.txt"));
    QVERIFY(Button(w.get(), "Command1")->isEnabled());
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(messages_.messages.size(), std::size_t{1});
    QCOMPARE(Lines(0), (QStringList{"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  3  PARAMETRI", "A:   1  PUNTI"}));
    QFile results(Path("ris.txt"));
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QByteArray bytes = results.readAll();
    // The results hold P1's line with 1000.000 and 2000.000 in the window's notation.
    QVERIFY(bytes.contains(Notation(*w, "      P1       1000.000       2000.000").toLatin1()));
    // The bar reached its end with a single point, then was hidden.
    auto* bar = Find<QProgressBar>(w.get(), "ProgressBar1");
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bar->maximum(), 1);
    QVERIFY(!bar->isVisible());
    // "Esegui" is off until a results file is chosen or parameters read again.
    QVERIFY(!Button(w.get(), "Command1")->isEnabled());
    // A click on the disabled button adds no message.
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(messages_.messages.size(), std::size_t{1});
    Choose(dialogs_, w.get(), "Command6", Path("v0.txt"));
    QVERIFY(Button(w.get(), "Command1")->isEnabled());
  }

  // Choosing an input file as the results file is refused at once, and the
  // input is not touched.
  void resultsFileNamingAnInput() {
    auto w = Open();
    Choose(dialogs_, w.get(), "Command6", Path("v0.txt"));
    Choose(dialogs_, w.get(), "Command4", Path("punto.txt"));
    // "./v0.txt" names the parameter file through a dot segment and is still recognised as it.
    Choose(dialogs_, w.get(), "Command5", Path("./v0.txt"));
    QCOMPARE(Lines(0), (QStringList{"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "}));
    Choose(dialogs_, w.get(), "Command5", Path("punto.txt"));
    QCOMPARE(Lines(1), (QStringList{"IL FILE DEI DATI E QUELLO  ", "DEI RISULTATI SONO LO STESSO"}));
    QVERIFY(QFile::exists(Path("v0.txt")));
    QVERIFY(QFile::exists(Path("punto.txt")));
    // Neither refused choice fills Text11.
    QVERIFY(Box(w.get(), "Text11")->text().isEmpty());
  }

  void checksOfTheRun() {
    auto w = Open();
    // With nothing chosen the run stops at the parameter file and disables Esegui.
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(Lines(0), (QStringList{"NON E' STATO SELEZIONATO  ", "IL FILE DEI PARAMETRI "}));
    QVERIFY(!Button(w.get(), "Command1")->isEnabled());
    Choose(dialogs_, w.get(), "Command6", Path("v0.txt"));
    Choose(dialogs_, w.get(), "Command4", Path("punto.txt"));
    // The second click gives message 1, so choosing files enabled Esegui again; the missing
    // results file is reported next.
    QTest::mouseClick(Button(w.get(), "Command1"), Qt::LeftButton);
    QCOMPARE(Lines(1), (QStringList{"NON E' STATO INDICATO  ", "IL FILE SU CUI SCRIVERE I RISULTATI"}));
  }
};

QTEST_MAIN(ApPianeTest)
#include "Ap_piane_test.moc"
