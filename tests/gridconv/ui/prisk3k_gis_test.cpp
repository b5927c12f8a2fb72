// A GIS dataset through the conversion window: the "GIS/CAD" kind, the same
// file buttons, "Esegui", the dataset written with its system, the summary
// and the features left out. Fixture grid as in the file tests (constant
// corrections: ROMA40->ETRF89 +2.35" -0.65", geoid N = 45.200 m, zone about
// 42°-42° 14' N, 12° 30'-12° 48' E).

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "../../common/gis_fixtures.hpp"
#include "conversion_fixture.hpp"
#include "datafiles/formatting.hpp"
#include "geodesy/angles.hpp"
#include "geodesy/projection.hpp"


namespace {

using prisk::Message;
using prisk::MessageIcon;
using prisk::testing::ConversionWindow;
using prisk::testing::FixtureDir;
using prisk::testing::FixtureLayer;

// ETRF89 geographic with heights to ROMA40 geographic, file mode, GIS data.
void Prepare(ConversionWindow& w) {
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  w.child<QCheckBox>("Check1")->setChecked(true);
  w.child<QRadioButton>("Option1(1)")->setChecked(true);
  w.child<QPushButton>("Option4(2)")->click();
}

}  // namespace

class GisTest : public QObject {
  Q_OBJECT

 private slots:
  void datasetConvertedWithItsFeatures();
  void aPlaneOutputNeedsItsZone();
};

void GisTest::datasetConvertedWithItsFeatures() {
  QTemporaryDir dir;
  const std::string data = dir.filePath(QStringLiteral("punti.gpkg")).toStdString();
  const std::string results = dir.filePath(QStringLiteral("uscita.geojson")).toStdString();
  // 42° 06' N 12° 36' E (packed 42.06, 12.36) with h 145.2 m, a line through
  // it, and a point north of the grid.
  FixtureLayer points{"punti", wkbUnknown, "EPSG:4326", {{"nome", OFTString}}, {}};
  points.features = {{1, {{"nome", "P1"}}, "POINT Z (12.6 42.1 145.2)"},
                     {2, {{"nome", "L1"}}, "LINESTRING Z (12.6 42.1 145.2,12.61 42.11 150)"},
                     {3, {{"nome", "FUORI"}}, "POINT Z (12.6 42.35 100)"}};
  prisk::testing::WriteDataset(data, "GPKG", {points});

  ConversionWindow w;
  Prepare(w);
  w.dialogAnswers = {QString::fromStdString(data), QString::fromStdString(results)};
  w.child<QPushButton>("Command4")->click();
  w.child<QPushButton>("Command5")->click();
  auto* run = w.child<QPushButton>("Command1");
  QVERIFY(run->isEnabled());
  run->click();

  // WGS 84 is no system of the program: a warning, then the run as chosen.
  QCOMPARE(w.messages.messages.size(), std::size_t{3});
  QCOMPARE(w.messages.messages[0].icon, MessageIcon::Warning);
  QCOMPARE(w.messages.messages[0].lines[3], std::string("NON E' TRA QUELLI DEL PROGRAMMA:"));
  QCOMPARE(w.messages.messages[0].lines[4], std::string("LE COORDINATE SONO TRATTATE COME ETRF89 GEOGRAFICHE"));
  QCOMPARE(w.messages.messages[1].lines,
           (std::vector<std::string>{"PROCEDURA TERMINATA CON SUCCESSO:", "ELEMENTI SCRITTI:   2",
                                     "VERTICI CALCOLATI:   3", "ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:  1",
                                     "SISTEMA DICHIARATO NEL FILE: ROMA40 GEOGRAFICHE (EPSG:4265)"}));
  QCOMPARE(w.messages.messages[2].lines,
           (std::vector<std::string>{"ELEMENTI NON SCRITTI PERCHE' NON CALCOLABILI:", "3"}));
  QVERIFY(!run->isEnabled());  // waits for a new results file
  QVERIFY(!w.visible("ProgressBar1"));

  // The point as the results file of the batch prints it (file tests):
  // 42.05576500, 0.08522500 from Rome, 100.000.
  const auto layers = prisk::testing::ReadDataset(results);
  QCOMPARE(layers.size(), std::size_t{1});
  QCOMPARE(layers[0].features.size(), std::size_t{2});
  OGRGeometry* g = nullptr;
  QCOMPARE(OGRGeometryFactory::createFromWkt(layers[0].features[0].wkt.c_str(), nullptr, &g), OGRERR_NONE);
  const std::unique_ptr<OGRGeometry> point(g);
  const OGRPoint* p = point->toPoint();
  QCOMPARE(prisk::FormatMask(prisk::DecimalToSexagesimal(p->getY()), "#0.00000000", '.'), std::string("42.05576500"));
  QCOMPARE(prisk::FormatMask(prisk::DecimalToSexagesimal(p->getX() - prisk::RomeMeridianDegrees()), "#0.00000000", '.'),
           std::string("0.08522500"));
  QCOMPARE(prisk::FormatMask(p->getZ(), "###0.000", '.'), std::string("100.000"));
  QCOMPARE(layers[0].features[1].fields.at("nome"), std::string("L1"));
}

void GisTest::aPlaneOutputNeedsItsZone() {
  QTemporaryDir dir;
  const std::string data = dir.filePath(QStringLiteral("punti.gpkg")).toStdString();
  prisk::testing::WriteDataset(
      data, "GPKG", {FixtureLayer{"punti", wkbPoint25D, "EPSG:4670", {}, {{1, {}, "POINT Z (12.6 42.1 145.2)"}}}});
  ConversionWindow w;
  Prepare(w);
  w.choose("Combo7", QStringLiteral("Piane"));  // Gauss-Boaga automatic
  w.dialogAnswers = {QString::fromStdString(data), dir.filePath(QStringLiteral("uscita.shp"))};
  w.child<QPushButton>("Command4")->click();
  w.child<QPushButton>("Command5")->click();
  w.run();
  QCOMPARE(w.texts(), std::vector<std::string>{"PER UN FILE GIS O CAD DI OUTPUT\nSCEGLIERE IL FUSO DELLE COORDINATE PIANE:\n"
                                               "IL FUSO AUTOMATICO NON E' AMMESSO"});
  QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("uscita.shp"))));
  w.messages.messages.clear();
  w.choose("Combo8", QStringLiteral("Gauss-Boaga Est"));
  w.run();
  QCOMPARE(w.messages.messages.back().lines.back(), std::string("SISTEMA DICHIARATO NEL FILE: ROMA40 GAUSS-BOAGA EST (EPSG:3004)"));
  QVERIFY(QFile::exists(dir.filePath(QStringLiteral("uscita.shp"))));
}

QTEST_MAIN(GisTest)
#include "prisk3k_gis_test.moc"
