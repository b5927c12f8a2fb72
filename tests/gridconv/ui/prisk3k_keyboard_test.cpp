// One typed point through the conversion window: the grid portion picked in
// the browser, the output boxes, the entry checks and the zone warnings.
//
// The fixture grid 123456.GK1 (PUNTO, corner 42° N 12.5° E for all four grids)
// holds constant corrections so that every result can be worked out by hand:
// ROMA40->ED50 +5.00" +2.50", ROMA40->ETRF89 +2.35" -0.65", ETRF89->ETRF2000
// +0.010" +0.020" and +0.050 m, geoid N = 45.200 m. BROKEN.GK1 is the same
// file with the end mark -11.98.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "conversion_fixture.hpp"

using prisk::Message;
using prisk::MessageIcon;
using prisk::testing::ConversionWindow;
using prisk::testing::FixtureDir;

namespace {

// Drives the conversion window through the ConversionWindow harness. Each test builds a fresh
// window and may pick a grid file from the fixture or shipped folder. It then sets combo items,
// types into the entry boxes and clicks Command1, and reads back the output boxes, the zone panel
// labels and the messages raised. Messages pile up in w.messages, and texts() lists their texts,
// so a test clears that list between steps when it wants to judge only the next step. Data-driven
// tests pair a _data method that builds rows with a body that fetches them by column name, so the
// names and types there must match.
const std::string kNoGrid = "NON E' STATO SELEZIONATO  \nNESSUN FILE CONTENENTE PORZIONI DI GRIGLIA";
const std::string kOtherZone = "E' STATA RICHIESTA LA PROIEZIONE DEL PUNTO\nIN UN FUSO DIVERSO DA QUELLO DI APPARTENENZA";
const std::string kPlaneZone = "IL PUNTO IN CALCOLO APPARTIENE AD UN FUSO DIVERSO\nRISPETTO ALLE COORDINATE PIANE INTRODOTTE";

// A display text written with a point, in the window's decimal separator.
QString Dec(const ConversionWindow& w, const char* utf8) {
  // Every point is swapped, so "42° 05' 57.6500''" becomes "42° 05' 57,6500''" under a comma
  // separator. The expected texts in the rows are therefore written once, with points, whatever
  // the locale.
  return QString::fromUtf8(utf8).replace('.', w.window->decimalSeparator());
}

// Matches whole texts against every collected message, for checks where other messages, such as
// zone warnings, may sit beside the one looked for.
bool Has(const ConversionWindow& w, const std::string& text) {
  for (const std::string& t : w.texts())
    if (t == text) return true;
  return false;
}

// Each choice is "box=item", split on '='. parts[1] is read unchecked, so every entry needs its
// '=' and an item text must hold no '='. Choices are applied in list order.
void Choose(const ConversionWindow& w, const QStringList& choices) {
  for (const QString& choice : choices) {
    const QStringList parts = choice.split('=');
    w.choose(parts[0].toLatin1().constData(), parts[1]);
  }
}

}  // namespace

// Each test builds its own ConversionWindow, so no grid, choice or message carries over from one
// test to the next.
class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void pickedGridShowsItsZone();
  void sheetZoneWithGlobalGeoid();
  void browserListsGridFilesInAnyCase();
  void fileLoadsOncePerPick();
  void startsOnTheShippedGrids();
  void conversions_data();
  void conversions();
  void pointOutsideTheGrid();
  void noUsableGrid_data();
  void noUsableGrid();
  void nothingToDo_data();
  void nothingToDo();
  void entryChecks_data();
  void entryChecks();
  void outputZoneWarnings_data();
  void outputZoneWarnings();
  void planeInputZoneWarning_data();
  void planeInputZoneWarning();
  void displayClickEmptiesOutputs();
  void enterMovesThroughTheEntries();
};

// Picking 123456.GK1 fills the zone panel from the file: the PUNTO kind label, the name without
// extension, the sketch and the edition labels.
void KeyboardTest::pickedGridShowsItsZone() {
  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  QVERIFY(w.messages.messages.empty());
  QVERIFY(w.window->gridPortion().loaded());
  QCOMPARE(w.child<QLabel>("Label20")->text(), QStringLiteral("Punto TQR95 n."));
  QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("123456"));
  QVERIFY(w.visible("Shape1"));
  QVERIFY(w.visible("Label22"));
  QCOMPARE(w.child<QLabel>("Label32")->text(), QStringLiteral("33"));
  QCOMPARE(w.child<QLabel>("Label37")->text(), QStringLiteral("Prova 2009 (campione)"));
  QCOMPARE(w.child<QLabel>("Label40")->text(), QStringLiteral("ITALGEO campione"));
  // Geographic input: the zone's north limit in degrees and minutes, the rows
  // from Rome and Greenwich shown; plane input: kilometres, rows hidden.
  QCOMPARE(w.child<QLabel>("Label23")->text(), Dec(w, "42°.14'"));
  QVERIFY(w.visible("Label29"));
  w.choose("Combo2", QStringLiteral("Piane"));
  QVERIFY(w.child<QLabel>("Label23")->text().endsWith(QStringLiteral(" km")));
  QVERIFY(!w.visible("Label29"));
  QVERIFY(!w.visible("Label27"));
  // Plane limits follow the input system: Gauss-Boaga Est eastings (2 520 km
  // false easting) for ROMA40, UTM 33 (500 km) for ETRF89.
  const QString utmWest = w.child<QLabel>("Label25")->text();
  // utmWest is read before Combo1 changes, under the default ETRF89 input in UTM 33. At 42° N, the
  // 2.5° from 15° E is about 207 km, so 500 - 207 gives about 293 km, which starts "29". In
  // Gauss-Boaga Est the same offset from 2 520 km gives about 2 313 km, grouped as "2 3..".
  w.choose("Combo1", QStringLiteral("ROMA40"));
  const QString gbWest = w.child<QLabel>("Label25")->text();
  QVERIFY2(gbWest.trimmed().startsWith(QStringLiteral("2 3")), qPrintable(gbWest));
  QVERIFY2(utmWest.trimmed().startsWith(QStringLiteral("29")), qPrintable(utmWest));
  // A change of directory clears the panel but keeps the grid in memory.
  w.window->zonePanel()->BrowseTo(QDir::tempPath());
  QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("non selezionata"));
  QVERIFY(!w.visible("Shape1"));
  // The grid stays loaded, yet noUsableGrid shows that after leaving the folder it no longer
  // serves a conversion.
  QVERIFY(w.window->gridPortion().loaded());
}

// F0123.GK1: FOGLIO, corner 41° 30' N 13° E, LF line ends, geoid N = 47 m
// from the global model.
void KeyboardTest::sheetZoneWithGlobalGeoid() {
  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("F0123.GK1")));
  QVERIFY(w.messages.messages.empty());
  QCOMPARE(w.child<QLabel>("Label20")->text(), QStringLiteral("Foglio al 50.000 :"));
  QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("F0123"));
  QCOMPARE(w.child<prisk::ZoneSketch>("Shape1")->shape(), prisk::ZoneSketch::Shape::Sheet);

  // Heights ticked, with the default ETRF89 to ROMA40 choice: H = h - N = 150 - 47 = 103.000. The
  // global-model notice is the only message, and it is of the Information kind rather than a
  // warning.
  w.child<QCheckBox>("Check1")->setChecked(true);
  w.type("Text1", QStringLiteral("41.40"));
  w.type("Text2", QStringLiteral("13.10"));
  w.type("Text3", QStringLiteral("150"));
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(w.texts(), std::vector<std::string>{"ATTENZIONE: QUOTE GEOIDICHE RIFERITE AL MODELLO GLOBALE"});
  QCOMPARE(w.messages.messages.front().icon, MessageIcon::Information);
  QCOMPARE(w.text("Text9").trimmed(), Dec(w, "103.000"));

  // South of the sheet.
  w.messages.messages.clear();
  // 41.29 reads 41° 29', one minute south of the sheet's 41° 30' corner. The refused point also
  // leaves Text9 empty.
  w.type("Text1", QStringLiteral("41.29"));
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  QCOMPARE(w.messages.messages.front().lines.back(), std::string("relativo al foglio al 50.000 indicato"));
  QVERIFY(w.text("Text9").isEmpty());
}

// Grid files are listed whatever the case of their extension (.GK1, .gk2), other files are left
// out, and a lowercase file still loads under its name without extension.
void KeyboardTest::browserListsGridFilesInAnyCase() {
  ConversionWindow w;
  w.window->zonePanel()->BrowseTo(FixtureDir());
  const QStringList names = w.window->zonePanel()->fileNames();
  QVERIFY(names.contains(QStringLiteral("123456.GK1")));
  QVERIFY(names.contains(QStringLiteral("654321.gk2")));
  QVERIFY(names.contains(QStringLiteral("BROKEN.GK1")));
  QVERIFY(!names.contains(QStringLiteral("notes.txt")));
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("654321.gk2")));
  QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("654321"));
}

// A double click on a file, or Enter on it, loads it once: a broken file
// warns once.
void KeyboardTest::fileLoadsOncePerPick() {
  ConversionWindow w;
  w.window->zonePanel()->BrowseTo(FixtureDir());
  // The list must be shown and exposed so that visualItemRect gives real coordinates for the
  // synthetic mouse events.
  w.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  auto* list = w.child<QListWidget>("File1");
  const QList<QListWidgetItem*> broken = list->findItems(QStringLiteral("BROKEN.GK1"), Qt::MatchExactly);
  QCOMPARE(broken.size(), 1);
  list->scrollToItem(broken.front());
  const QPoint at = list->visualItemRect(broken.front()).center();
  // What a double click sends: press, release, a second press that arrives
  // as a double click, release.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  // Exactly one message. A load on both the first press and the double-click event would leave
  // two.
  const std::string kBadRead = "LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE";
  QCOMPARE(w.texts(), std::vector<std::string>{kBadRead});

  // Cleared before each step so that each comparison sees only what that step raised.
  w.messages.messages.clear();
  list->setFocus();
  list->setCurrentItem(broken.front());
  // Return here and the keypad Enter below both load the current item.
  QTest::keyClick(list, Qt::Key_Return);
  QCOMPARE(w.texts(), std::vector<std::string>{kBadRead});

  w.messages.messages.clear();
  list->setCurrentItem(list->findItems(QStringLiteral("123456.GK1"), Qt::MatchExactly).front());
  QTest::keyClick(list, Qt::Key_Enter);
  // No message, and Label21 names the good file, even right after the failed load of BROKEN.GK1.
  QCOMPARE(w.texts(), std::vector<std::string>{});
  QVERIFY(w.window->gridPortion().loaded());
  QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("123456"));
}

void KeyboardTest::startsOnTheShippedGrids() {
  ConversionWindow w;
  // Compared as an absolute path, the form currentDirectory is expected to report.
  const QString folder = QDir(prisk::Prisk3k::ShippedGridFolder()).absolutePath();
  QCOMPARE(w.window->zonePanel()->currentDirectory(), folder);
  const QStringList names = w.window->zonePanel()->fileNames();
  QVERIFY2(!names.isEmpty(), qPrintable(folder));
  // Every shipped sample loads, and converts a point of the sample data file
  // at once with the window's first choices (ETRF89 to ROMA40).
  w.type("Text1", QStringLiteral("41.5345123"));
  w.type("Text2", QStringLiteral("12.2934771"));
  // The point is typed once. Each pick replaces the loaded grid and the same point is converted
  // again, so a failing sample is named in the check message.
  for (const QString& name : names) {
    QVERIFY(w.window->zonePanel()->PickFile(name));
    QVERIFY2(w.messages.messages.empty(), qPrintable(name));
    QVERIFY(w.window->gridPortion().loaded());
    w.child<QPushButton>("Command1")->click();
    QVERIFY2(w.messages.messages.empty(), qPrintable(name));
    // 41.5345123 reads 41° 53' 45.123''. The check expects the converted latitude still to read
    // 41° 53'.
    QVERIFY(w.text("Text7").startsWith(QStringLiteral("41° 53' ")));
  }
}

void KeyboardTest::conversions_data() {
  // Inputs use the window's degrees.minutesseconds form: 42.06 is 42° 06' 00''. In the first row
  // the latitude is 42° 06' 00'' - 2.35'' = 42° 05' 57.65''. The longitude is 12° 36' 00'' +
  // 0.65'' = 12° 36' 00.65'', less Rome's 12° 27' 08.4'', which gives 0° 08' 52.25''. The height
  // is 145.2 - 45.2 = 100.000.
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("outFirst");
  QTest::addColumn<QString>("outSecond");
  // In the ROMA40 to ED50 row, 0.085 is 0° 08' 50'', and adding Rome's 12° 27' 08.4'' gives 12°
  // 35' 58.4''. Adding 2.50'' gives 12° 36' 00.9'', and the latitude gains 5.00'' to 42° 06' 05''.
  QTest::addColumn<QString>("outHeight");

  // ETRF89 -> ROMA40: P - E(P - E(P)) with a constant E is P - E; the
  // longitude is then counted from the Rome meridian (12° 27' 08.4" E);
  // H = h - N.
  QTest::newRow("ETRF89 to ROMA40") << "ETRF89" << "ROMA40" << "42.06" << "12.36" << "145.2"
                                    << "42° 05' 57.6500''" << "0° 08' 52.2500''" << "100.000";
  // The reverse trace: 0.085225 is 0° 08' 52.25''; adding Rome's meridian gives 12° 36' 00.65'',
  // and taking off 0.65'' gives 12° 36' 00''. 42° 05' 57.65'' + 2.35'' = 42° 06' 00'', and 100 +
  // 45.2 = 145.200.
  QTest::newRow("ROMA40 to ETRF89") << "ROMA40" << "ETRF89" << "42.055765" << "0.085225" << "100"
                                    << "42° 06' 00.0000''" << "12° 36' 00.0000''" << "145.200";
  // ED50 -> ETRF2000: P - R + E + T in position, H + N + dH in height.
  QTest::newRow("ED50 to ETRF2000") << "ED50" << "ETRF2000" << "42.06" << "12.36" << "100"
                                    << "42° 05' 57.3600''" << "12° 35' 56.8700''" << "145.250";
  // For ED50 to ETRF2000: 00'' - 5.00 + 2.35 + 0.010 = 57.36'', and 00'' - 2.50 - 0.65 + 0.020 =
  // 56.87'' after stepping back a minute; 100 + 45.2 + 0.05 = 145.25. For ETRF2000 to ETRF89 only
  // T is taken off, giving 59.99'', 59.98'' and 99.950.
  QTest::newRow("ETRF2000 to ETRF89") << "ETRF2000" << "ETRF89" << "42.06" << "12.36" << "100"
                                      << "42° 05' 59.9900''" << "12° 35' 59.9800''" << "99.950";
  // Between ROMA40 and ED50 heights are not converted: no height box.
  QTest::newRow("ROMA40 to ED50") << "ROMA40" << "ED50" << "42.06" << "0.085" << ""
                                  << "42° 06' 05.0000''" << "12° 36' 00.9000''" << "";
}

void KeyboardTest::conversions() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(QString, height);
  QFETCH(QString, outFirst);
  QFETCH(QString, outSecond);
  QFETCH(QString, outHeight);

  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  w.choose("Combo1", from);
  w.choose("Combo6", to);
  // Check1 is ticked only for rows with a height, so Text9 must be visible exactly then, as the
  // last comparison reads.
  if (!height.isEmpty()) w.child<QCheckBox>("Check1")->setChecked(true);
  w.type("Text1", first);
  w.type("Text2", second);
  w.type("Text3", height);
  w.child<QPushButton>("Command1")->click();

  QCOMPARE(w.texts(), std::vector<std::string>{});
  QCOMPARE(w.text("Text7"), Dec(w, outFirst.toUtf8().constData()));
  QCOMPARE(w.text("Text8"), Dec(w, outSecond.toUtf8().constData()));
  QCOMPARE(w.text("Text9").trimmed(), Dec(w, outHeight.toUtf8().constData()));
  QCOMPARE(w.visible("Text9"), !height.isEmpty());
}

void KeyboardTest::pointOutsideTheGrid() {
  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  // 42.06, 12.36 lies inside the zone, whose north limit is 42° 14', so the first run fills Text7.
  // 42.20 reads 42° 20', past that limit.
  w.type("Text1", QStringLiteral("42.06"));
  w.type("Text2", QStringLiteral("12.36"));
  w.child<QPushButton>("Command1")->click();
  QVERIFY(!w.text("Text7").isEmpty());
  // Same typed longitude, latitude north of the zone.
  w.type("Text1", QStringLiteral("42.20"));
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(w.messages.messages.size(), std::size_t{1});
  const Message& m = w.messages.messages.front();
  QCOMPARE(m.icon, MessageIcon::Warning);
  QCOMPARE(m.title, std::string("Punto fuori Grigliato"));
  QCOMPARE(m.Text(), std::string("Punto non calcolabile perch\xC3\xA8 situato\nfuori della porzione di grigliato\n"
                                 "relativo al vertice TQR95 indicato"));
  // Nothing of the previous point is left in the boxes.
  QVERIFY(w.text("Text7").isEmpty());
  QVERIFY(w.text("Text8").isEmpty());
}

// After a load that failed no grid may serve, whatever was loaded before.
void KeyboardTest::noUsableGrid_data() {
  QTest::addColumn<QStringList>("picks");  // files picked in the fixture folder, in order
  // loadMessage is the text the first message must carry after the picks, and it is empty when no
  // load warning is expected. converts says whether the default ETRF89 to ROMA40 run then
  // succeeds.
  QTest::addColumn<QString>("loadMessage");
  QTest::addColumn<bool>("leaveFolder");
  QTest::addColumn<bool>("converts");

  QTest::newRow("nothing picked") << QStringList{} << "" << false << false;
  QTest::newRow("broken file") << QStringList{"BROKEN.GK1"} << "LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE"
                               << false << false;
  QTest::newRow("good then broken") << QStringList{"123456.GK1", "BROKEN.GK1"}
                                    << "LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE" << false << false;
  // Only a good pick after the failure restores a usable grid.
  QTest::newRow("broken then good") << QStringList{"BROKEN.GK1", "123456.GK1"}
                                    << "LETTURA DELLA GRIGLIA NON AVVENUTA CORRETTAMENTE" << false << true;
  // After the folder is left, gridPortion stays loaded, yet the run is still refused.
  QTest::newRow("good, then another folder") << QStringList{"123456.GK1"} << "" << true << false;
}

void KeyboardTest::noUsableGrid() {
  QFETCH(QStringList, picks);
  QFETCH(QString, loadMessage);
  QFETCH(bool, leaveFolder);
  QFETCH(bool, converts);

  ConversionWindow w;
  w.window->zonePanel()->BrowseTo(FixtureDir());
  // The panel accepts each pick even when the file fails to load; the failure shows only as a
  // message.
  for (const QString& file : picks) QVERIFY(w.window->zonePanel()->PickFile(file));
  if (leaveFolder) w.window->zonePanel()->BrowseTo(QDir::tempPath());
  if (!loadMessage.isEmpty()) {
    QVERIFY(!w.messages.messages.empty());
    QCOMPARE(w.messages.messages.front().Text(), loadMessage.toStdString());
    QCOMPARE(w.messages.messages.front().title, std::string("ATTENZIONE:"));
  }
  // Load messages are cleared so that the run below is judged on its own messages.
  w.messages.messages.clear();

  w.type("Text1", QStringLiteral("42.06"));
  w.type("Text2", QStringLiteral("12.36"));
  w.child<QPushButton>("Command1")->click();
  if (converts) {
    QCOMPARE(w.texts(), std::vector<std::string>{});
    // The same point and default choice as the first conversion row: 42° 06' 00'' - 2.35''.
    QCOMPARE(w.text("Text7"), Dec(w, "42° 05' 57.6500''"));
  } else {
    QCOMPARE(w.texts(), std::vector<std::string>{kNoGrid});
    QCOMPARE(w.messages.messages.front().icon, MessageIcon::Warning);
    QVERIFY(w.text("Text7").isEmpty());
  }
  // When the broken file was the last pick, the panel shows no selection even if a good file was
  // loaded before it.
  if (!picks.isEmpty() && picks.back() == QLatin1String("BROKEN.GK1"))
    QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("non selezionata"));
}

// Conversions within one system need no grid; the rule refuses only the
// conversions with nothing to do.
void KeyboardTest::nothingToDo_data() {
  QTest::addColumn<QStringList>("choices");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<QString>("message");  // empty: converts
  // No grid is picked in any of these rows. The default output is ROMA40 geographic, so a ROMA40
  // input makes input and output identical.
  QTest::newRow("ROMA40 geographic twice") << QStringList{"Combo1=ROMA40"} << "42" << "0.1"
                                           << "TRASFORMAZIONE NON NECESSARIA";
  QTest::newRow("same plane zone") << QStringList{"Combo2=Piane", "Combo6=ETRF89", "Combo7=Piane", "Combo10=UTM 32"}
                                   << "4650000" << "500000" << "TRASFORMAZIONE NON NECESSARIA";
  QTest::newRow("UTM 32 to UTM 33") << QStringList{"Combo2=Piane", "Combo6=ETRF89", "Combo7=Piane", "Combo10=UTM 33"}
                                    << "4650000" << "500000" << "";
  QTest::newRow("UTM 32 to automatic") << QStringList{"Combo2=Piane", "Combo6=ETRF89", "Combo7=Piane"}
                                       << "4650000" << "500000" << "";
  QTest::newRow("geographic to plane") << QStringList{"Combo6=ETRF89", "Combo7=Piane", "Combo10=UTM 33"} << "42"
                                       << "14" << "";
  // Only this row keeps the default ETRF89 to ROMA40 choice, which needs a grid that no row loads.
  QTest::newRow("different systems without grid") << QStringList{} << "42.06" << "12.36"
                                                  << QString::fromStdString(kNoGrid);
}

void KeyboardTest::nothingToDo() {
  QFETCH(QStringList, choices);
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(QString, message);
  ConversionWindow w;
  Choose(w, choices);
  w.type("Text1", first);
  w.type("Text2", second);
  w.child<QPushButton>("Command1")->click();
  if (message.isEmpty()) {
    // Zone warnings may follow (UTM 32 coordinates asked in UTM 33), the rule does not.
    QVERIFY(!Has(w, "TRASFORMAZIONE NON NECESSARIA"));
    QVERIFY(!Has(w, kNoGrid));
    QVERIFY(!w.text("Text7").isEmpty());
    QVERIFY(!w.text("Text8").isEmpty());
  } else {
    // A refused run raises only its one message and fills no output.
    QCOMPARE(w.texts(), std::vector<std::string>{message.toStdString()});
    QVERIFY(w.text("Text7").isEmpty());
  }
}

void KeyboardTest::entryChecks_data() {
  QTest::addColumn<QStringList>("choices");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<QString>("height");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");  // entry box shown again for correction

  // planeIn makes Text1 and Text2 take north and east; geoIn keeps geographic input with plane
  // output.
  const QStringList planeIn{"Combo2=Piane", "Combo6=ETRF89", "Combo7=Geografiche"};
  const QStringList geoIn{"Combo6=ETRF89", "Combo7=Piane"};
  QTest::newRow("nothing typed") << geoIn << "" << "12" << ""
                                 << "INSERIRE LE COORDINATE  \nDEL PUNTO DA CALCOLARE" << "Text1";
  // The rows sit just past each bound: north 2 999 999.999, east 99 999 (with north at 3 000 000),
  // latitude 49.00001 (just past 49° 00' 00''), longitude 4.5959 (4° 59' 59'', under 5°) and
  // height 20 000.5.
  QTest::newRow("North below 3 000 000") << planeIn << "2999999.999" << "500000" << ""
                                         << "VALORE DELLA COORD. NORD\nNON CONSENTITO" << "Text1";
  QTest::newRow("East below 100 000") << planeIn << "3000000" << "99999" << ""
                                      << "VALORE DELLA COORD. EST\nNON CONSENTITO" << "Text2";
  QTest::newRow("latitude past 49") << geoIn << "49.00001" << "12" << ""
                                    << "VALORE DI LATITUDINE\nNON CONSENTITO" << "Text1";
  QTest::newRow("longitude before 5") << geoIn << "45" << "4.5959" << ""
                                      << "VALORE DI LONGITUDINE\nNON CONSENTITO" << "Text2";
  // This row uses the default choices. Its height reaches the check only because entryChecks ticks
  // Check1 for any non-empty height.
  QTest::newRow("height past 20 000") << QStringList{} << "42.06" << "12.36" << "20000.5"
                                      << "VALORE DI QUOTA\nNON CONSENTITO" << "Text3";
}

void KeyboardTest::entryChecks() {
  QFETCH(QStringList, choices);
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(QString, height);
  QFETCH(QString, message);
  QFETCH(QString, focus);

  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  Choose(w, choices);
  if (!height.isEmpty()) w.child<QCheckBox>("Check1")->setChecked(true);
  w.type("Text1", first);
  w.type("Text2", second);
  w.type("Text3", height);
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(w.texts(), std::vector<std::string>{message.toStdString()});
  QCOMPARE(w.messages.messages.front().icon, MessageIcon::Warning);
  // The focus column only names a box that must be visible after the refusal; keyboard focus
  // itself is not compared.
  QVERIFY(w.visible(focus.toLatin1().constData()));
  QVERIFY(w.text("Text7").isEmpty());
  QVERIFY(w.text("Text8").isEmpty());
}

// Input and output in one system, so that lonOut is the typed longitude: the
// thresholds 12.000000000028 and 18.000000000028 keep a point typed on 12° or
// 18° from being warned.
void KeyboardTest::outputZoneWarnings_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("zone");  // output projection item
  QTest::addColumn<QString>("lat");
  QTest::addColumn<QString>("lon");
  QTest::addColumn<bool>("warned");
  QTest::addColumn<QString>("fuso");  // "Fuso" box, when shown

  // Longitudes are in degrees.minutesseconds: 12.00000001 is 12° 00' 00.0001'', 12.30 is 12° 30'
  // and 18.30 is 18° 30'.
  QTest::newRow("12° in UTM 32") << "ETRF89" << "ETRF89" << "UTM 32" << "45" << "12" << false << "";
  QTest::newRow("0.0001\" east of 12° in UTM 32") << "ETRF89" << "ETRF89" << "UTM 32" << "45" << "12.00000001"
                                                   << true << "";
  QTest::newRow("12.5° in UTM 32") << "ETRF89" << "ETRF89" << "UTM 32" << "45" << "12.30" << true << "";
  QTest::newRow("11.5° in UTM 32") << "ETRF89" << "ETRF89" << "UTM 32" << "45" << "11.30" << false << "";
  QTest::newRow("11.5° in UTM 33") << "ETRF89" << "ETRF89" << "UTM 33" << "45" << "11.30" << true << "";
  QTest::newRow("11.5° in UTM 34") << "ETRF2000" << "ETRF2000" << "UTM 34" << "45" << "11.30" << true << "";
  QTest::newRow("12.5° in UTM 34") << "ED50" << "ED50" << "UTM 34" << "45" << "12.30" << true << "";
  QTest::newRow("18° in UTM 33") << "ETRF89" << "ETRF89" << "UTM 33" << "40" << "18" << false << "";
  QTest::newRow("0.0001\" east of 18° in UTM 33") << "ETRF89" << "ETRF89" << "UTM 33" << "40" << "18.00000001"
                                                   << true << "";
  QTest::newRow("18.5° in UTM 32") << "ETRF89" << "ETRF89" << "UTM 32" << "40" << "18.30" << true << "";
  QTest::newRow("18.5° in UTM 34") << "ETRF89" << "ETRF89" << "UTM 34" << "40" << "18.30" << false << "";
  // Automatic choices never warn. Instead they show the chosen zone in Text13: "33" for 12° 30' E
  // here, and "Ovest" below for a ROMA40 point 1° west of the Rome meridian.
  QTest::newRow("12.5° automatic") << "ETRF89" << "ETRF89" << "UTM Automatico" << "45" << "12.30" << false << "33";
  QTest::newRow("18.5° Fuso Italia") << "ETRF89" << "ETRF89" << "Fuso Italia" << "40" << "18.30" << false << "";
  QTest::newRow("Ovest point in Gauss-Boaga Est") << "ROMA40" << "ROMA40" << "Gauss-Boaga Est" << "45" << "-1"
                                                  << true << "";
  QTest::newRow("Est point in Gauss-Boaga Ovest") << "ROMA40" << "ROMA40" << "Gauss-Boaga Ovest" << "45" << "1"
                                                  << true << "";
  QTest::newRow("Ovest point automatic") << "ROMA40" << "ROMA40" << "Gauss-Boaga Autom." << "45" << "-1" << false
                                         << "Ovest";
  // Between systems the warning follows the input system: a ROMA40 Est point
  // is not warned in UTM 34, an Ovest one is in UTM 33.
  QTest::newRow("ROMA40 Est point in ED50 UTM 34") << "ROMA40" << "ED50" << "UTM 34" << "42.06" << "0.085" << false
                                                   << "";
  QTest::newRow("ROMA40 Est point in ED50 UTM 32") << "ROMA40" << "ED50" << "UTM 32" << "42.06" << "0.085" << true
                                                   << "";
  // A point east of 12° E of Greenwich in ROMA40 Gauss-Boaga Ovest: the
  // threshold is tested on the longitude from Greenwich, as the batch marks it.
  QTest::newRow("ETRF89 point east of 12° in Gauss-Boaga Ovest") << "ETRF89" << "ROMA40" << "Gauss-Boaga Ovest"
                                                                  << "42.06" << "12.36" << true << "";
}

void KeyboardTest::outputZoneWarnings() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QString, zone);
  QFETCH(QString, lat);
  QFETCH(QString, lon);
  QFETCH(bool, warned);
  QFETCH(QString, fuso);

  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  w.choose("Combo1", from);
  w.choose("Combo6", to);
  w.choose("Combo7", QStringLiteral("Piane"));
  // Each output system has its own projection list: Combo8 for ROMA40, Combo9 for ED50 and Combo10
  // for the others.
  const char* list = to == QLatin1String("ROMA40") ? "Combo8" : to == QLatin1String("ED50") ? "Combo9" : "Combo10";
  w.choose(list, zone);
  w.type("Text1", lat);
  w.type("Text2", lon);
  w.child<QPushButton>("Command1")->click();

  // Other messages may sit beside the zone warning, so only its presence and title are checked. A
  // row with no warning must raise nothing at all.
  QCOMPARE(Has(w, kOtherZone), warned);
  if (warned) {
    for (const Message& m : w.messages.messages)
      if (m.Text() == kOtherZone) QCOMPARE(m.title, std::string("ATTENZIONE:"));
  } else {
    QCOMPARE(w.texts(), std::vector<std::string>{});
  }
  // The conversion goes on after the warning.
  QVERIFY(!w.text("Text7").isEmpty());
  QVERIFY(!w.text("Text8").isEmpty());
  // In these rows Text13 is shown only for the automatic choices, whose fuso column is non-empty.
  QCOMPARE(w.visible("Text13"), !fuso.isEmpty());
  if (!fuso.isEmpty()) QCOMPARE(w.text("Text13"), fuso);
}

void KeyboardTest::planeInputZoneWarning_data() {
  QTest::addColumn<QString>("zone");
  QTest::addColumn<QString>("east");
  QTest::addColumn<bool>("warned");
  // 900 km in UTM 32 lies east of 12°, in zone 33.
  QTest::newRow("UTM 32, point of zone 33") << "UTM 32" << "900000" << true;
  // 500 000 is zone 32's central easting, so the point stays in its own zone.
  QTest::newRow("UTM 32, point of zone 32") << "UTM 32" << "500000" << false;
  QTest::newRow("Fuso Italia is never warned") << "Fuso Italia" << "7500000" << false;
}

void KeyboardTest::planeInputZoneWarning() {
  QFETCH(QString, zone);
  QFETCH(QString, east);
  QFETCH(bool, warned);
  ConversionWindow w;
  // Both ends are ETRF89, so no grid is picked, which agrees with nothingToDo.
  Choose(w, {"Combo2=Piane", "Combo5=" + zone, "Combo6=ETRF89"});
  w.type("Text1", QStringLiteral("4650000"));
  w.type("Text2", east);
  w.child<QPushButton>("Command1")->click();
  QCOMPARE(Has(w, kPlaneZone), warned);
  // The warning, when due, is the only message, and the run still fills Text7.
  QCOMPARE(w.texts().size(), std::size_t{warned ? 1u : 0u});
  QVERIFY(!w.text("Text7").isEmpty());
}

void KeyboardTest::displayClickEmptiesOutputs() {
  ConversionWindow w;
  // Shown so that the mouse click reaches Text4.
  w.window->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
  Choose(w, {"Combo6=ETRF89", "Combo7=Piane"});
  w.type("Text1", QStringLiteral("45"));
  w.type("Text2", QStringLiteral("12.30"));
  w.child<QPushButton>("Command1")->click();
  QVERIFY(!w.text("Text7").isEmpty());
  // After a run, Text1 gives way to Text4, its display. A click on Text4 brings the entry back and
  // empties every output box.
  QVERIFY(!w.visible("Text1"));
  QVERIFY(w.visible("Text4"));
  QTest::mouseClick(w.child("Text4"), Qt::LeftButton);
  QVERIFY(w.visible("Text1"));
  QVERIFY(!w.visible("Text4"));
  for (const char* box : {"Text7", "Text8", "Text9", "Text13"}) QVERIFY2(w.text(box).isEmpty(), box);
}

void KeyboardTest::enterMovesThroughTheEntries() {
  ConversionWindow w;
  QVERIFY(w.pickGrid(FixtureDir(), QStringLiteral("123456.GK1")));
  w.window->show();
  // An active window is waited for, not just an exposed one, because the key events below go to
  // QApplication::focusWidget.
  QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
  auto* first = w.child<QLineEdit>("Text1");
  first->setFocus();
  // A typed comma reaches the box as a point.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42,06"));
  QCOMPARE(first->text(), QStringLiteral("42.06"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), w.child("Text2"));
  QCOMPARE(w.text("Text4"), Dec(w, "42° 06' 00.0000''"));  // the first box left shows its value
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12.36"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // Without heights, Return on the longitude skips Text3 and lands on Command1.
  QCOMPARE(QApplication::focusWidget(), w.child("Command1"));
  // With heights ticked the longitude leads to the height, and the height to "Esegui".
  w.child<QCheckBox>("Check1")->setChecked(true);
  // Text5 is the longitude's display; clicking it reopens Text2 for editing.
  QTest::mouseClick(w.child("Text5"), Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), w.child("Text2"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), w.child("Text3"));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("145,2"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(QApplication::focusWidget(), w.child("Command1"));
  // Space on the focused button clicks it. The point 42.06, 12.36, 145.2 gives 42° 05' 57.65'' and
  // 145.2 - 45.2 = 100.000, as in the first conversion row.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCOMPARE(w.texts(), std::vector<std::string>{});
  QCOMPARE(w.text("Text7"), Dec(w, "42° 05' 57.6500''"));
  QCOMPARE(w.text("Text9").trimmed(), Dec(w, "100.000"));
}

QTEST_MAIN(KeyboardTest)
#include "prisk3k_keyboard_test.moc"
