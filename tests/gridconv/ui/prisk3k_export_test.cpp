// "Esporta griglie…" in the conversion window: enabled while a grid is
// loaded, a folder dialog through the window's dialog provider, the export
// of the grid in use (its contents are checked with PROJ in
// tests/gridconv/grid_export_test.cpp).

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "conversion_fixture.hpp"

using prisk::FileDialogRequest;
using prisk::MessageIcon;
using prisk::ToolWindow;
using prisk::testing::ConversionWindow;
using prisk::testing::FixtureDir;

class ExportTest : public QObject {
  Q_OBJECT

 private slots:
  void enabledWhileAGridIsLoaded();
  void exportsIntoTheChosenFolder();
  void aCancelledDialogWritesNothing();
  void aMosaicExportsEveryPortion();
};

// The button stays disabled until a grid loads, and picking a file that does not load turns it off
// again, even after a good grid.
void ExportTest::enabledWhileAGridIsLoaded() {
  ConversionWindow w;
  auto* button = w.child<QPushButton>("CommandEsporta");
  // The caption ends in a single ellipsis character, given here as its UTF-8 bytes.
  QCOMPARE(button->text(), QString::fromUtf8("Esporta griglie\xE2\x80\xA6"));
  QVERIFY(!button->isEnabled());
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  QVERIFY(button->isEnabled());
  w.pickGrid(FixtureDir(), QStringLiteral("BROKEN.GK1"));
  QVERIFY(!button->isEnabled());
}

void ExportTest::exportsIntoTheChosenFolder() {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("per proj"));
  ConversionWindow w;
  FileDialogRequest asked;
  // Replaces the fixture's queue provider so the request can be captured; the fixture's destructor
  // clears the provider again.
  ToolWindow::setFileDialogProvider([&](QWidget*, const FileDialogRequest& request) {
    asked = request;
    return folder;
  });
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  // Messages left over from loading the grid are dropped, so only the export's own message is
  // counted.
  w.messages.messages.clear();
  w.child<QPushButton>("CommandEsporta")->click();
  QVERIFY(asked.folder);
  QCOMPARE(asked.buttonName, QStringLiteral("CommandEsporta"));
  // The folder "per proj" does not exist beforehand, so the export has to create it; it writes one
  // shift and one geoid file named after the portion, plus three text files.
  for (const char* name : {"123456_GK1_roma40_etrf89.gsb", "123456_GK1_geoide.gtx", "pipelines.txt", "crs.txt",
                           "README.txt"})
    QVERIFY2(QFileInfo(QDir(folder).filePath(QString::fromLatin1(name))).isFile(), name);
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  QCOMPARE(w.messages.messages[0].icon, MessageIcon::Information);
  QCOMPARE(w.messages.messages[0].lines.back(), folder.toStdString());
}

void ExportTest::aCancelledDialogWritesNothing() {
  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  w.messages.messages.clear();
  // An empty answer stands for a cancelled dialog; an empty queue afterwards shows that the dialog
  // was asked exactly once.
  w.dialogAnswers = {QString()};
  w.child<QPushButton>("CommandEsporta")->click();
  QVERIFY(w.dialogAnswers.empty());
  QVERIFY(w.messages.messages.empty());
}

// The folder entry loads every portion of the mosaic; the summary counts 4 exported portions, and
// the file names keep each portion's own case.
void ExportTest::aMosaicExportsEveryPortion() {
  QTemporaryDir dir;
  ConversionWindow w;
  w.window->zonePanel()->BrowseTo(QStringLiteral(PRISK_SOURCE_DIR "/data/grids/mosaico"));
  QVERIFY(w.window->zonePanel()->PickFile(QStringLiteral("(tutte le griglie della cartella)")));
  QVERIFY(w.child<QPushButton>("CommandEsporta")->isEnabled());
  w.messages.messages.clear();
  w.dialogAnswers = {dir.path()};
  w.child<QPushButton>("CommandEsporta")->click();
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  QCOMPARE(w.messages.messages[0].lines[1], std::string("PORZIONI DI GRIGLIA ESPORTATE:  4"));
  for (const char* name : {"910001_GK1_geoide.gtx", "910003_gk1_geoide.gtx", "F910_GK1_geoide.gtx"})
    QVERIFY2(QFileInfo(QDir(dir.path()).filePath(QString::fromLatin1(name))).isFile(), name);
}

QTEST_MAIN(ExportTest)
#include "prisk3k_export_test.moc"
