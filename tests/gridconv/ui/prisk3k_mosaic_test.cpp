// The conversion window with a mosaic of grid portions: the whole-folder
// entry of the file list, the zone panel of a mosaic, the keyboard and file
// conversions through it. Grids: the sample mosaic data/grids/mosaico (four
// synthetic portions from one field: 910001.GK1, 910002.GK1, 910003.gk1
// PUNTO, F910.GK1 FOGLIO) and its sample points.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "conversion_fixture.hpp"
#include "gridconv/grid_mosaic.hpp"
#include "gridconv/interpolation.hpp"

using prisk::Message;
using prisk::MessageIcon;
using prisk::testing::ConversionWindow;
using prisk::testing::FixtureDir;

namespace {

// Exercises the window over several grid files loaded at once through the folder entry that heads
// the file list. The zone panel then describes the union, with a portion count and "varie" for
// editions that differ. Keyboard and file conversions go through the mosaic, and the expected
// panel texts come from DescribeMosaicPanel on the loaded mosaic. Temporary folders hold mixed or
// partial copies of the sample mosaic, so each test sets up its own files.
const QString kEntry = QString::fromUtf8(prisk::kWholeFolderEntry);

// PRISK_SOURCE_DIR is a build-time macro, pasted next to the literal so that the path is built at
// compile time.
QString SampleGrids() { return QStringLiteral(PRISK_SOURCE_DIR "/data/grids"); }
QString Mosaic() { return SampleGrids() + QStringLiteral("/mosaico"); }

QString Label(const ConversionWindow& w, const char* name) { return w.child<QLabel>(name)->text(); }

// Copies `files` (full paths) into `folder`.
bool CopyInto(const QString& folder, const QStringList& files) {
  for (const QString& f : files) {
    // QFile::copy refuses an existing target. The loop stops at the first failed copy, and the
    // files copied so far stay in place.
    if (!QFile::copy(f, folder + QLatin1Char('/') + QFileInfo(f).fileName())) return false;
  }
  return true;
}

}  // namespace

class MosaicTest : public QObject {
  Q_OBJECT

 private slots:
  void folderEntryLoadsEveryPortion();
  void editionsThatDifferReadVarie();
  void noEntryWithoutGridFiles();
  void keyboardThroughTheMosaic();
  void fileSummaryCountsEachPortion();
  void resultsOverAPortionAreRefused();
};

void MosaicTest::folderEntryLoadsEveryPortion() {
  ConversionWindow w;
  w.window->zonePanel()->BrowseTo(Mosaic());
  // The whole-folder entry comes first, followed by the grid files in the listed order, whatever
  // the case of their extension.
  QCOMPARE(w.window->zonePanel()->fileNames(),
           (QStringList{kEntry, QStringLiteral("910001.GK1"), QStringLiteral("910002.GK1"),
                        QStringLiteral("910003.gk1"), QStringLiteral("F910.GK1")}));
  QVERIFY(w.window->zonePanel()->PickFile(kEntry));
  QVERIFY(w.messages.messages.empty());
  QCOMPARE(w.window->gridMosaic().size(), std::size_t{4});
  QCOMPARE(Label(w, "Label20"), QStringLiteral("Zona:"));
  QCOMPARE(Label(w, "Label21"), QStringLiteral("4 porzioni"));
  // The union's limits: 910001's west, 910003's north, F910's south, 910002's east.
  const prisk::ZonePanelTexts t = prisk::DescribeMosaicPanel(w.window->gridMosaic(), 2, 0, '.');
  QCOMPARE(Label(w, "Label23"), QString::fromStdString(t.north));
  QCOMPARE(Label(w, "Label24"), QString::fromStdString(t.south));
  QCOMPARE(Label(w, "Label25"), QString::fromStdString(t.west));
  QCOMPARE(Label(w, "Label26"), QString::fromStdString(t.east));
  QCOMPARE(Label(w, "Label23"), QStringLiteral("42°.10'"));
  QCOMPARE(Label(w, "Label24"), QStringLiteral("41°.35'"));
  // One edition for all: shown as it is.
  QCOMPARE(Label(w, "Label37"), QStringLiteral("CAMPIONE SINTETICO 2026"));
  QVERIFY(w.visible("Label23"));

  // A single file keeps the panel of one portion.
  QVERIFY(w.window->zonePanel()->PickFile(QStringLiteral("F910.GK1")));
  QCOMPARE(w.window->gridMosaic().size(), std::size_t{1});
  QCOMPARE(Label(w, "Label20"), QStringLiteral("Foglio al 50.000 :"));
  QCOMPARE(Label(w, "Label21"), QStringLiteral("F910"));
}

void MosaicTest::editionsThatDifferReadVarie() {
  QTemporaryDir dir;
  // 910001.GK1 and 123456.GK1 carry different editions, so all four edition labels read "varie".
  // BROKEN.GK1 fails, which leaves "2 porzioni".
  QVERIFY(CopyInto(dir.path(), {Mosaic() + QStringLiteral("/910001.GK1"), FixtureDir() + QStringLiteral("/123456.GK1"),
                                FixtureDir() + QStringLiteral("/BROKEN.GK1")}));
  ConversionWindow w;
  w.window->zonePanel()->BrowseTo(dir.path());
  QVERIFY(w.window->zonePanel()->PickFile(kEntry));
  // The broken file is named in one warning; the others are loaded.
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  const Message& m = w.messages.messages.front();
  QCOMPARE(m.icon, MessageIcon::Warning);
  QCOMPARE(m.lines.size(), std::size_t{2});
  QCOMPARE(m.lines[0], std::string("GRIGLIE NON CARICATE:"));
  // The failed file is named by its full path, then its load error.
  QCOMPARE(QString::fromStdString(m.lines[1]),
           QDir(dir.path()).filePath(QStringLiteral("BROKEN.GK1")) +
               QStringLiteral(": LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE"));
  QCOMPARE(Label(w, "Label21"), QStringLiteral("2 porzioni"));
  for (const char* edition : {"Label37", "Label38", "Label39", "Label40"}) QCOMPARE(Label(w, edition), QStringLiteral("varie"));
}

void MosaicTest::noEntryWithoutGridFiles() {
  QTemporaryDir dir;
  // The file is created empty. With no grid file in the folder, nothing is listed, not even the
  // whole-folder entry.
  QFile(dir.filePath(QStringLiteral("leggimi.txt"))).open(QIODevice::WriteOnly);
  ConversionWindow w;
  w.window->zonePanel()->BrowseTo(dir.path());
  QVERIFY(w.window->zonePanel()->fileNames().isEmpty());
}

void MosaicTest::keyboardThroughTheMosaic() {
  ConversionWindow w;
  // M07 of the sample points, in 910001 and F910: 910001 comes first.
  w.type("Text1", QStringLiteral("41.4836"));
  w.type("Text2", QStringLiteral("12.24"));
  QVERIFY(w.pickGrid(Mosaic(), QStringLiteral("910001.GK1")));
  w.run();
  const QString alone = w.text("Text7") + w.text("Text8");
  QVERIFY(!alone.isEmpty());
  QVERIFY(w.window->zonePanel()->PickFile(kEntry));
  w.run();
  QVERIFY(w.messages.messages.empty());
  // The results are equal, so where portions overlap the first listed portion, 910001.GK1, serves.
  QCOMPARE(w.text("Text7") + w.text("Text8"), alone);

  // M09, outside every portion: the warning in the words of the first
  // portion's kind (910001.GK1, a network point).
  w.type("Text1", QStringLiteral("41.2512"));
  w.type("Text2", QStringLiteral("12.2848"));
  w.run();
  QVERIFY(w.text("Text7").isEmpty());
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  QCOMPARE(w.messages.messages.front().Text(), prisk::OutOfGridMessage(1).Text());
}

void MosaicTest::fileSummaryCountsEachPortion() {
  QTemporaryDir dir;
  ConversionWindow w;
  QVERIFY(w.pickGrid(Mosaic(), kEntry));
  w.child<QCheckBox>("Check1")->setChecked(true);
  w.child<QRadioButton>("Option1(1)")->setChecked(true);
  w.child<QPushButton>("Option4(1)")->click();
  // The two answers go, in order, to the file dialogs opened by Command4 and then Command5.
  w.dialogAnswers = {SampleGrids() + QStringLiteral("/punti_mosaico_etrf89_geo.txt"),
                     dir.filePath(QStringLiteral("risultati.txt"))};
  w.child<QPushButton>("Command4")->click();
  w.child<QPushButton>("Command5")->click();
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  // 10 points are treated and 1 falls outside, so 4 + 3 + 1 + 1 = 9 are computed, with one line
  // per portion in list order.
  const std::vector<std::string> lines = {"PROCEDURA TERMINATA CON SUCCESSO:",
                                          "PUNTI TRATTATI:   10",
                                          "PUNTI NON CALCOLATI PERCHE' FUORI DALLA GRIGLIA:  1",
                                          "910001.GK1:  4 PUNTI",
                                          "910002.GK1:  3 PUNTI",
                                          "910003.gk1:  1 PUNTI",
                                          "F910.GK1:  1 PUNTI"};
  QCOMPARE(w.messages.messages.front().lines, lines);
}

void MosaicTest::resultsOverAPortionAreRefused() {
  QTemporaryDir dir;
  QVERIFY(CopyInto(dir.path(), {Mosaic() + QStringLiteral("/910001.GK1"), Mosaic() + QStringLiteral("/F910.GK1")}));
  ConversionWindow w;
  QVERIFY(w.pickGrid(dir.path(), kEntry));
  w.child<QRadioButton>("Option1(1)")->setChecked(true);
  w.child<QPushButton>("Option4(1)")->click();
  // The only answer names F910.GK1, a portion of the loaded mosaic, as the output file. Command5
  // refuses it and Text11 stays empty.
  w.dialogAnswers = {dir.filePath(QStringLiteral("F910.GK1"))};
  w.child<QPushButton>("Command5")->click();
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  QCOMPARE(w.messages.messages.front().lines,
           (std::vector<std::string>{"IL FILE DELLA GRIGLIA E QUELLO  ", "DI OUTPUT SONO LO STESSO"}));
  QVERIFY(w.text("Text11").isEmpty());
}

QTEST_MAIN(MosaicTest)
#include "prisk3k_mosaic_test.moc"
