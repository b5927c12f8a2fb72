// What the conversion window starts on. A grid portion file handed to it
// (prisk3k FILE, a double click on a grid file): loaded as a pick in the file
// list loads it; a file that is not a usable grid shows the loader's own
// message. Without one, the grid browser opens on the shipped sample grids,
// or on the home folder when they are missing.

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "conversion_fixture.hpp"
#include "gridconv/grid_portion.hpp"

using prisk::testing::ConversionWindow;
using prisk::testing::FixtureDir;

class StartTest : public QObject {
  Q_OBJECT

 private slots:
  void opensTheGridGiven_data();
  void opensTheGridGiven();
  void browserFolderInstalledOrNot();
};

void StartTest::opensTheGridGiven_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("zone");  // empty: nothing loaded
  QTest::newRow("grid") << "123456.GK1" << "123456";
  QTest::newRow("lower-case extension") << "654321.gk2" << "654321";
  QTest::newRow("sheet") << "F0123.GK1" << "F0123";
  QTest::newRow("damaged grid") << "BROKEN.GK1" << "";
  QTest::newRow("not a grid") << "notes.txt" << "";
  QTest::newRow("missing") << "manca.GK1" << "";
}

void StartTest::opensTheGridGiven() {
  QFETCH(QString, file);
  QFETCH(QString, zone);
  const QString path = FixtureDir() + '/' + file;
  ConversionWindow w;
  w.window->OpenGridFile(path);

  // The browser shows the file's folder whatever the file.
  QCOMPARE(w.window->zonePanel()->currentDirectory(), QDir(FixtureDir()).absolutePath());
  if (!zone.isEmpty()) {
    QCOMPARE(w.texts(), std::vector<std::string>{});
    QVERIFY(w.window->zonePanel()->filePicked());
    QCOMPARE(w.child<QLabel>("Label21")->text(), zone);
    // In use at once, as after a pick: its export is offered.
    QVERIFY(w.child<QPushButton>("CommandEsporta")->isEnabled());
    return;
  }
  // The message the loader gives for that file, and nothing loaded.
  prisk::RecordingSink loader;
  prisk::GridPortion portion;
  QVERIFY(!prisk::LoadGridPortionFile(path.toStdString(), portion, loader));
  QVERIFY(!loader.messages.empty());
  std::vector<std::string> expected;
  for (const prisk::Message& m : loader.messages) expected.push_back(m.Text());
  QCOMPARE(w.texts(), expected);
  QVERIFY(!w.window->gridPortion().loaded());
  QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("non selezionata"));
  QVERIFY(!w.child<QPushButton>("CommandEsporta")->isEnabled());
}

// Installed, the program finds the grids in share/prisk3k beside its bin
// folder; an installation without them opens the browser on the home folder,
// without a message.
void StartTest::browserFolderInstalledOrNot() {
  QTemporaryDir root;
  QVERIFY(root.isValid());
  QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
  QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/share/prisk3k/grids")));
  QVERIFY(QDir(root.path()).mkpath(QStringLiteral("opt/bin")));
  QCOMPARE(prisk::Prisk3k::ShippedGridFolder(root.filePath(QStringLiteral("usr/bin"))),
           root.filePath(QStringLiteral("usr/share/prisk3k/grids")));
  QCOMPARE(prisk::Prisk3k::ShippedGridFolder(root.filePath(QStringLiteral("opt/bin"))), QDir::homePath());
  // This test runs from the build folder: the source tree's sample grids.
  QCOMPARE(prisk::Prisk3k::ShippedGridFolder(),
           QDir(QStringLiteral(PRISK_SOURCE_DIR "/data/grids")).absolutePath());
  ConversionWindow w;
  QCOMPARE(w.window->zonePanel()->currentDirectory(), prisk::Prisk3k::ShippedGridFolder());
  QCOMPARE(w.texts(), std::vector<std::string>{});
}

QTEST_MAIN(StartTest)
#include "prisk3k_start_test.moc"
