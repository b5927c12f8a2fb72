// The application window: the parameter file read and shown, the rows
// greyed by the count, a faulty file, when "Esegui" is enabled, and a run.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <tuple>
#include <memory>

#include "../../common/qt_find.hpp"
#include "datafiles/formatting.hpp"
#include "shell/messages.hpp"
#include "spatial/spatial_application.hpp"
#include "spatial/ui/Ap_spaz.hpp"

using namespace prisk;

namespace {

using prisk::testing::Find;

const char kSeven[] =
    "Partenza:     GRS80\r\n 6378137 \r\n 0,00335281068118232 \r\nArrivo:       Clarke_1880 (Fr)    \r\n"
    " 6378249,2 \r\n 0,00340754952342506 \r\nParametri:    7\r\nTx=    -87,12345\r\nTy=    -96,5\r\n"
    "Tz=    -120,25\r\nRx=    5,98505E-06\r\nRy=    -1,2E-05\r\nRz=    6E-08\r\nS=    4,6E-06\r\n";
// A four-parameter file with the three translations and S and no rotation lines, used to check
// that rows hidden by the count are greyed.
const char kFour[] =
    "Partenza:     Hayford\r\n 6378388 \r\n 0,00336700336700337 \r\nArrivo:       GRS80\r\n 6378137 \r\n"
    " 0,00335281068118232 \r\nParametri:    4\r\nTx=    10\r\nTy=    20\r\nTz=    30\r\nS=    1,2E-06\r\n";

}  // namespace

class ApSpazTest : public QObject {
  Q_OBJECT

 private:
  // Built again in each init and destroyed in cleanup, so no choice or loaded file carries over
  // from one test to the next.
  std::unique_ptr<Ap_spaz> window_;
  RecordingSink sink_;
  // Paths waiting to be returned by the file dialog, in first-in, first-out order; when the queue
  // is empty the provider returns an empty string.
  std::deque<QString> answers_;
  QTemporaryDir dir_;

  QString P(const QString& name) const { return dir_.filePath(name); }
  // A failed QVERIFY here returns from this helper only, so the calling test goes on with the file
  // unwritten.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(P(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The answer has to be queued before the click, because the click asks the installed provider
  // for a path during the click itself.
  void Choose(const char* button, const QString& path) {
    answers_.push_back(path);
    Find<QPushButton>(window_.get(), button)->click();
  }
  QPushButton* Esegui() { return Find<QPushButton>(window_.get(), "Command1"); }
  QString Text(const char* label) { return Find<QLabel>(window_.get(), label)->text(); }
  bool Enabled(const char* label) { return Find<QLabel>(window_.get(), label)->isEnabled(); }
  // Returns an empty vector when nothing was shown, so a comparison fails with a readable
  // difference instead of calling back() on an empty list.
  std::vector<std::string> LastMessage() {
    return sink_.messages.empty() ? std::vector<std::string>{} : sink_.messages.back().lines;
  }

 private slots:
  // The provider is installed before the window is built. Option4(1) picks the plain-text kind, so
  // the later Choose calls read the .txt files as plain text.
  void init() {
    QVERIFY(dir_.isValid());
    answers_.clear();
    ToolWindow::setFileDialogProvider([this](QWidget*, const FileDialogRequest&) {
      if (answers_.empty()) return QString();
      QString a = answers_.front();
      answers_.pop_front();
      return a;
    });
    window_ = std::make_unique<Ap_spaz>();
    sink_.messages.clear();
    window_->setMessageSink(&sink_);
    Find<QPushButton>(window_.get(), "Option4(1)")->click();
    Write("sette.txt", kSeven);
    Write("quattro.txt", kFour);
    Write("punti.txt", "A 45.3 9.1 120\r\nB 41.5 12.3 35\r\nC 38.1 15.4 410\r\n");
  }
  // The window is reset before the provider is cleared, because the provider's lambda captures
  // this test object.
  void cleanup() {
    window_.reset();
    ToolWindow::setFileDialogProvider({});
  }

  void opens() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Applicazione  Parametri Spaziali"));
    QVERIFY(Esegui()->isEnabled());
    QVERIFY(!window_->progressBar()->isVisibleTo(window_.get()));
  }

  void showsTheParametersReadAndGreysTheAbsentOnes() {
    // The expected strings are built with the window's own separator, so the comparisons hold
    // under either locale.
    const char sep = window_->decimalSeparator();
    Choose("Command6", P("sette.txt"));
    QVERIFY(sink_.messages.empty());
    QCOMPARE(Text("LabelNome1"), QStringLiteral("GRS80"));
    QCOMPARE(Text("LabelNome2"), QStringLiteral("Clarke_1880"));
    QCOMPARE(Text("LabelA1").toStdString(), FormatMask(6378137, "0000000.000", sep));
    // The label shows 1/f and not f. For this file that is 1 / 0.00340754952342506 ≈ 293.465.
    QCOMPARE(Text("LabelInvF2").toStdString(), FormatMask(1 / 0.00340754952342506, "0.000000000", sep));
    QCOMPARE(Text("ValueTx").toStdString(), FormatMask(-87.12345, "### ##0.000", sep));
    // S is written in the file as 4,6E-06 and shown as 4.6, which is the value multiplied by one
    // million.
    QCOMPARE(Text("ValueS").toStdString(), FormatMask(4.6, "###0.0000", sep));
    QVERIFY(Text("ValueRy").startsWith(QStringLiteral("-0\u00B0 0' 2")));
    for (const char* label : {"LabelRx", "LabelRy", "LabelRz", "LabelS", "UnitS"}) QVERIFY2(Enabled(label), label);
    QCOMPARE(window_->loadedParameters()->arrival.name, std::string("Clarke_1880 (Fr)"));

    // Then a four-parameter file: the rotations are gone, their rows greyed.
    Choose("Command6", P("quattro.txt"));
    for (const char* label : {"LabelRx", "LabelRy", "LabelRz"}) QVERIFY2(!Enabled(label), label);
    for (const char* label : {"LabelS", "UnitS", "LabelTx", "UnitTx"}) QVERIFY2(Enabled(label), label);
    QVERIFY(Text("ValueRx").isEmpty());
    QVERIFY(Text("ValueRz").isEmpty());
    QCOMPARE(Text("ValueS").toStdString(), FormatMask(1.2, "###0.0000", sep));
    // kRx through kRz are taken to be consecutive indexes, and their absent parameters are stored
    // as 0.
    for (int p = kRx; p <= kRz; ++p) QCOMPARE(window_->loadedParameters()->parameters[p], 0.0);
  }

  void aFaultyFileLeavesNothingLoaded() {
    Choose("Command6", P("sette.txt"));
    Esegui()->setEnabled(false);
    // The file is cut off after the departure semi-axis.
    Write("rotto.txt", "Partenza:     GRS80\r\n 6378137 \r\n");
    Choose("Command6", P("rotto.txt"));
    QCOMPARE(LastMessage(), std::vector<std::string>{"ERRORE NEL FILE DEI PARAMETRI"});
    QVERIFY(!window_->loadedParameters().has_value());
    QVERIFY(Text("LabelNome1").isEmpty());
    QVERIFY(Text("ValueTx").isEmpty());
    QVERIFY(!Esegui()->isEnabled());  // unchanged
    Choose("Command4", P("punti.txt"));
    Choose("Command5", P("risultati.txt"));
    QVERIFY(Esegui()->isEnabled());
    // With no parameters loaded, the run stops with the same message, disables Esegui and writes
    // no results file.
    Esegui()->click();
    QCOMPARE(LastMessage(), std::vector<std::string>{"ERRORE NEL FILE DEI PARAMETRI"});
    QVERIFY(!Esegui()->isEnabled());
    QVERIFY(!QFile::exists(P("risultati.txt")));
  }

  void aRunWritesTheResultsAndDisablesEsegui() {
    Choose("Command6", P("sette.txt"));
    Choose("Command4", P("punti.txt"));
    Choose("Command5", P("risultati.txt"));
    Esegui()->click();
    // The counts in the message come from the data: 7 parameters from sette.txt and 3 points from
    // the three lines of punti.txt.
    QCOMPARE(LastMessage(), (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  7  PARAMETRI",
                                                      "A:   3  PUNTI"}));
    QVERIFY(QFile::exists(P("risultati.txt")));
    QVERIFY(!Esegui()->isEnabled());
    QVERIFY(!window_->progressBar()->isVisibleTo(window_.get()));
    // After the run the bar is hidden again but keeps its last value, which is one step for each
    // point written.
    QCOMPARE(window_->progressBar()->value(), 3);
    // A new results file enables it again; so does a parameter file read.
    Choose("Command5", P("risultati2.txt"));
    QVERIFY(Esegui()->isEnabled());
    Esegui()->click();
    QVERIFY(!Esegui()->isEnabled());
    Choose("Command6", P("quattro.txt"));
    QVERIFY(Esegui()->isEnabled());
  }

  void aFailedRunDisablesEseguiToo() {
    Choose("Command6", P("sette.txt"));
    Esegui()->click();
    // Only the parameter file was chosen, so the run fails at the check for the data file. Esegui
    // is disabled on failure as well as on success.
    QCOMPARE(LastMessage(), (std::vector<std::string>{"NON E' STATO SELEZIONATO  ", "IL FILE DEI DATI DI INPUT"}));
    QVERIFY(!Esegui()->isEnabled());
  }

  void theParameterFileCannotBeTheResultsFile() {
    Choose("Command6", P("sette.txt"));
    Choose("Command5", P("sette.txt"));
    // The results path is refused when it equals the parameter file. That file is left in place,
    // and the results path box Text11 stays empty.
    QCOMPARE(LastMessage(), (std::vector<std::string>{"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "}));
    QVERIFY(QFile::exists(P("sette.txt")));
    QVERIFY(Find<QLineEdit>(window_.get(), "Text11")->text().isEmpty());
  }

  // GIS data beside a plain-text parameter file: each vertex moved as a
  // point of a file, the dataset written in the results path's format.
  void aGisDatasetWithAPlainTextParameterFile() {
    // Option4(2) is the GIS kind.
    Find<QPushButton>(window_.get(), "Option4(2)")->click();
    Write("punti.geojson",
          "{\"type\":\"FeatureCollection\",\"features\":["
          "{\"type\":\"Feature\",\"properties\":{\"nome\":\"A\"},"
          "\"geometry\":{\"type\":\"Point\",\"coordinates\":[9.1,45.3,120]}},"
          "{\"type\":\"Feature\",\"properties\":{\"nome\":\"B\"},"
          "\"geometry\":{\"type\":\"Point\",\"coordinates\":[12.3,41.5,35]}}]}");
    Choose("Command6", P("sette.txt"));
    QCOMPARE(Text("LabelNome1"), QStringLiteral("GRS80"));  // read as plain text, by its extension
    Choose("Command4", P("punti.geojson"));
    Choose("Command5", P("uscita.csv"));
    Esegui()->click();
    // A single message: the success report includes the counts of elements written and not
    // written, so it is not followed by a second dialog.
    QCOMPARE(sink_.messages.size(), std::size_t{1});
    QCOMPARE(LastMessage(), (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO", "APPLICATI:  7  PARAMETRI",
                                                      "A:   2  VERTICI", "ELEMENTI SCRITTI:   2",
                                                      "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:  0",
                                                      "IL FILE NON DICHIARA IL SISTEMA DI RIFERIMENTO"}));
    QVERIFY(!Esegui()->isEnabled());
    // The expected CSV is built by applying the loaded parameters to each vertex with the library
    // call, then writing the values with '.', 8 decimals for angles and 3 for heights, whatever
    // the window's separator.
    const auto set = window_->loadedParameters();
    QVERIFY(set.has_value());
    std::string expected = "nome,lat,lon,quota\r\n";
    // GeoJSON gives lon before lat, so each tuple keeps that order, while the CSV writes lat
    // before lon. lat, lon and h are per-iteration copies that the call changes in place.
    for (auto [name, lon, lat, h] : {std::tuple{"A", 9.1, 45.3, 120.0}, std::tuple{"B", 12.3, 41.5, 35.0}}) {
      QVERIFY(ApplySpatialParametersDegrees(*set, lat, lon, h));
      expected += std::string(name) + "," + FormatMask(lat, "#0.00000000", '.') + "," +
                  FormatMask(lon, "#0.00000000", '.') + "," + FormatMask(h, "#0.000", '.') + "\r\n";
    }
    QFile out(P("uscita.csv"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().toStdString(), expected);
  }

  void choosingTheKindEmptiesWhatIsShown() {
    Choose("Command6", P("sette.txt"));
    // Choosing a kind clears the parameters already shown and the path in the Text12 box.
    Find<QPushButton>(window_.get(), "Option4(0)")->click();
    QVERIFY(Text("LabelNome1").isEmpty());
    QVERIFY(Text("ValueTx").isEmpty());
    QVERIFY(Find<QLineEdit>(window_.get(), "Text12")->text().isEmpty());
  }
};

QTEST_MAIN(ApSpazTest)
#include "Ap_spaz_test.moc"
