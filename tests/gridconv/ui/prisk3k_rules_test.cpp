// The conversion window's choices: which lists, boxes and options appear or
// are enabled for each combination of systems, kinds and zones, and the
// captions that follow them.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "conversion_fixture.hpp"

using prisk::testing::ConversionWindow;

// Every test slot builds its own ConversionWindow, so no choice or tick carries from one case to
// the next. QtTest runs the slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name.
class RulesTest : public QObject {
  Q_OBJECT

 private slots:
  void windowStart();
  void pairRules_data();
  void pairRules();
  void checkBoxAloneDecidesAfterwards();
  void projectionLists_data();
  void projectionLists();
  void captions_data();
  void captions();
  void inputKindEmptiesTypedValues();
  void modes();
  void zoneBoxFollowsOutputZone_data();
  void zoneBoxFollowsOutputZone();
};

// A fresh window has ETRF89 geographic input and ROMA40 geographic output. All six projection
// lists are hidden, the height check box is enabled but clear, and the first mode option is
// selected with Frame4 shown and the file frame hidden.
void RulesTest::windowStart() {
  ConversionWindow w;
  QCOMPARE(w.child<QComboBox>("Combo1")->currentText(), QStringLiteral("ETRF89"));
  QCOMPARE(w.child<QComboBox>("Combo2")->currentText(), QStringLiteral("Geografiche"));
  QCOMPARE(w.child<QComboBox>("Combo6")->currentText(), QStringLiteral("ROMA40"));
  QCOMPARE(w.child<QComboBox>("Combo7")->currentText(), QStringLiteral("Geografiche"));
  QCOMPARE(w.child<QLabel>("Label5")->text(), QStringLiteral("Input  ETRF89"));
  QCOMPARE(w.child<QLabel>("Label10")->text(), QStringLiteral("Output  ROMA40"));
  QCOMPARE(w.child<QLabel>("Label8")->text(), QStringLiteral("Da quote ellissoidiche"));
  QCOMPARE(w.child<QLabel>("Label13")->text(), QStringLiteral("A quote geoidiche"));
  // The six lists are hidden while both kinds are geographic, yet each must already sit at index
  // 0. A later switch to plane coordinates therefore shows the first item.
  for (const char* list : {"Combo3", "Combo4", "Combo5", "Combo8", "Combo9", "Combo10"}) {
    QVERIFY2(!w.visible(list), list);
    QCOMPARE(w.child<QComboBox>(list)->currentIndex(), 0);
  }
  auto* heights = w.child<QCheckBox>("Check1");
  QVERIFY(heights->isEnabled());
  QVERIFY(!heights->isChecked());
  // Text3 and Text9 are the height boxes, shown only by the height rules in pairRules. Text13 and
  // Label15 are the output zone box, shown only for plane output on an automatic zone, so all four
  // start hidden.
  for (const char* box : {"Text3", "Text9", "Text13", "Label15"}) QVERIFY2(!w.visible(box), box);
  QVERIFY(w.child<QRadioButton>("Option1(0)")->isChecked());
  QVERIFY(w.visible("Frame4"));
  QVERIFY(!w.visible("FrameFiles"));
  QVERIFY(!w.visible("Command3"));
  QVERIFY(w.child<QPushButton>("Command1")->isEnabled());
  QVERIFY(!w.visible("ProgressBar1"));
  QCOMPARE(w.child<QLabel>("Label20")->text(), QStringLiteral("Zona:"));
  QCOMPARE(w.child<QLabel>("Label21")->text(), QStringLiteral("non selezionata"));
  QVERIFY(!w.visible("Shape1"));
  QVERIFY(w.window->setup().endsProgram);
}

// Systems are chosen in the order the row gives; `tick` ticks the check box
// (when it is enabled) between the first and the last choice.
void RulesTest::pairRules_data() {
  // In every row, first and last name opposite lists (Combo1 and Combo6). The last choice
  // therefore overwrites whatever the tick step put on that side.
  QTest::addColumn<QString>("first");      // list chosen first: Combo1 or Combo6
  QTest::addColumn<QString>("firstSystem");
  QTest::addColumn<bool>("tick");
  QTest::addColumn<QString>("last");       // list chosen last
  QTest::addColumn<QString>("lastSystem");
  // checkEnabled is also expected of Label8 and Label13. checked is also expected of
  // selection().convertHeights, and heightBoxes of both Text3 and Text9.
  QTest::addColumn<bool>("panelVisible");
  QTest::addColumn<bool>("checkEnabled");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<bool>("heightBoxes");

  // With the same system on both sides, Frame6 hides and the check box is disabled and cleared.
  // The next row shows that a tick made earlier, while the box was enabled, is dropped.
  QTest::newRow("ROMA40 to ROMA40") << "Combo6" << "ROMA40" << false << "Combo1" << "ROMA40" << false << false
                                    << false << false;
  QTest::newRow("ETRF2000 to ETRF2000, ticked before")
      << "Combo6" << "ETRF2000" << true << "Combo1" << "ETRF2000" << false << false << false << false;
  // A ROMA40–ED50 pair shows the panel but still disables and clears the check box, even after a
  // tick.
  QTest::newRow("ROMA40 to ED50, ticked before")
      << "Combo1" << "ROMA40" << true << "Combo6" << "ED50" << true << false << false << false;
  QTest::newRow("ED50 to ROMA40, ticked before")
      << "Combo6" << "ROMA40" << true << "Combo1" << "ED50" << true << false << false << false;
  // Input ROMA40 or ED50 chosen last: ETRF2000 output shows the boxes even unticked.
  QTest::newRow("in ROMA40 last, out ETRF2000, clear")
      << "Combo6" << "ETRF2000" << false << "Combo1" << "ROMA40" << true << true << false << true;
  QTest::newRow("in ED50 last, out ETRF2000, clear")
      << "Combo6" << "ETRF2000" << false << "Combo1" << "ED50" << true << true << false << true;
  // Unlike the ETRF2000 row above it, an ETRF89 output with ROMA40 input chosen last hides the
  // boxes while clear. Only the tick in the next row shows them.
  QTest::newRow("in ROMA40 last, out ETRF89, clear")
      << "Combo6" << "ETRF89" << false << "Combo1" << "ROMA40" << true << true << false << false;
  QTest::newRow("in ROMA40 last, out ETRF89, ticked")
      << "Combo6" << "ETRF89" << true << "Combo1" << "ROMA40" << true << true << true << true;
  // Output ETRF chosen last: only the check box decides.
  QTest::newRow("out ETRF2000 last, in ROMA40, clear")
      << "Combo1" << "ROMA40" << false << "Combo6" << "ETRF2000" << true << true << false << false;
  QTest::newRow("out ETRF2000 last, in ROMA40, ticked")
      << "Combo1" << "ROMA40" << true << "Combo6" << "ETRF2000" << true << true << true << true;
  QTest::newRow("in ETRF89 last, out ETRF2000, ticked")
      << "Combo6" << "ETRF2000" << true << "Combo1" << "ETRF89" << true << true << true << true;
  QTest::newRow("in ETRF2000 last, out ETRF89, clear")
      << "Combo6" << "ETRF89" << false << "Combo1" << "ETRF2000" << true << true << false << false;
  // Output ROMA40 or ED50 chosen last: ETRF2000 input shows them unticked.
  QTest::newRow("out ED50 last, in ETRF2000, clear")
      << "Combo1" << "ETRF2000" << false << "Combo6" << "ED50" << true << true << false << true;
  // The unticked rule for output chosen last applies to an ETRF2000 input only. With ED50 out and
  // ETRF2000 in the boxes show, while ROMA40 out with ETRF89 in hides them.
  QTest::newRow("out ROMA40 last, in ETRF89, clear")
      << "Combo1" << "ETRF89" << false << "Combo6" << "ROMA40" << true << true << false << false;
  QTest::newRow("out ED50 last, in ETRF89, ticked")
      << "Combo1" << "ETRF89" << true << "Combo6" << "ED50" << true << true << true << true;
}

void RulesTest::pairRules() {
  QFETCH(QString, first);
  QFETCH(QString, firstSystem);
  QFETCH(bool, tick);
  QFETCH(QString, last);
  QFETCH(QString, lastSystem);
  QFETCH(bool, panelVisible);
  QFETCH(bool, checkEnabled);
  QFETCH(bool, checked);
  QFETCH(bool, heightBoxes);

  ConversionWindow w;
  auto* heights = w.child<QCheckBox>("Check1");
  // The QByteArray from toLatin1 lives to the end of the full expression, so the char pointer is
  // valid throughout the choose call.
  w.choose(first.toLatin1().constData(), firstSystem);
  // When the first choice left the box disabled, the other list is moved first to ETRF89, then to
  // ROMA40. The ROMA40 step covers a first system that ETRF89 would pair with itself. For example,
  // with "ROMA40 to ED50", Combo1=ROMA40 against the default ROMA40 output disables the box, and
  // Combo6=ETRF89 enables it for the tick. The last choice then replaces that helper system.
  if (tick) {
    // Tick it while it can be ticked: an ETRF pair enables it.
    if (!heights->isEnabled()) w.choose(first == QLatin1String("Combo1") ? "Combo6" : "Combo1", "ETRF89");
    if (!heights->isEnabled()) w.choose(first == QLatin1String("Combo1") ? "Combo6" : "Combo1", "ROMA40");
    heights->setChecked(true);
  }
  w.choose(last.toLatin1().constData(), lastSystem);

  QCOMPARE(w.visible("Frame6"), panelVisible);
  QCOMPARE(heights->isEnabled(), checkEnabled);
  QCOMPARE(heights->isChecked(), checked);
  // The window's selection must agree with the widget, so the height conversion really follows the
  // box and not just its look.
  QCOMPARE(w.window->selection().convertHeights, checked);
  QCOMPARE(w.child<QLabel>("Label8")->isEnabled(), checkEnabled);
  QCOMPARE(w.child<QLabel>("Label13")->isEnabled(), checkEnabled);
  QCOMPARE(w.visible("Text3"), heightBoxes);
  QCOMPARE(w.visible("Text9"), heightBoxes);
}

// Starting from the "in ROMA40 last, out ETRF2000, clear" state, ticking and then clearing the box
// hides both height boxes. From then on the tick alone rules, and the input rule is not reapplied.
void RulesTest::checkBoxAloneDecidesAfterwards() {
  ConversionWindow w;
  w.choose("Combo6", "ETRF2000");
  w.choose("Combo1", "ROMA40");
  QVERIFY(w.visible("Text9"));  // shown unticked by the input rule
  auto* heights = w.child<QCheckBox>("Check1");
  heights->setChecked(true);
  QVERIFY(w.visible("Text3"));
  QVERIFY(w.visible("Text9"));
  heights->setChecked(false);
  QVERIFY(!w.visible("Text3"));
  QVERIFY(!w.visible("Text9"));
  // With ROMA40 in and ETRF2000 out, the height captions are the reverse of the start window:
  // geoidal H on input, ellipsoidal h on output.
  QCOMPARE(w.child<QLabel>("Label8")->text(), QStringLiteral("Da quote geoidiche"));
  QCOMPARE(w.child<QLabel>("Label9")->text(), QStringLiteral("H"));
  QCOMPARE(w.child<QLabel>("Label13")->text(), QStringLiteral("A quote ellissoidiche"));
  QCOMPARE(w.child<QLabel>("Label14")->text(), QStringLiteral("h"));
}

void RulesTest::projectionLists_data() {
  QTest::addColumn<bool>("input");
  QTest::addColumn<QString>("system");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("visibleList");  // empty: none
  QTest::addColumn<QStringList>("items");
  QTest::addColumn<int>("zone");             // zone code after the choice

  // Input families start on a fixed zone, while the output UTM families start with an automatic
  // entry. Both ETRF lists add Fuso Italia after the three UTM zones.
  const QStringList gbIn{"Gauss-Boaga", "Gauss-Boaga Ovest", "Gauss-Boaga Est"};
  const QStringList utmIn{"UTM 32", "UTM 33", "UTM 34"};
  const QStringList etrfIn{"UTM 32", "UTM 33", "UTM 34", "Fuso Italia"};
  const QStringList gbOut{"Gauss-Boaga Autom.", "Gauss-Boaga Ovest", "Gauss-Boaga Est"};
  const QStringList utmOut{"UTM Automatico", "UTM 32", "UTM 33", "UTM 34"};
  const QStringList etrfOut{"UTM Automatico", "UTM 32", "UTM 33", "UTM 34", "Fuso Italia"};
  QTest::newRow("in ROMA40 plane") << true << "ROMA40" << "Piane" << "Combo3" << gbIn << 0;
  QTest::newRow("in ED50 plane") << true << "ED50" << "Piane" << "Combo4" << utmIn << 1;
  QTest::newRow("in ETRF89 plane") << true << "ETRF89" << "Piane" << "Combo5" << etrfIn << 1;
  QTest::newRow("in ETRF2000 plane") << true << "ETRF2000" << "Piane" << "Combo5" << etrfIn << 1;
  // Geographic rows expect no visible list. The zone value is only compared inside the loop for
  // the expected list, so their -1 is never checked.
  QTest::newRow("in ROMA40 geographic") << true << "ROMA40" << "Geografiche" << "" << QStringList() << -1;
  QTest::newRow("out ROMA40 plane") << false << "ROMA40" << "Piane" << "Combo8" << gbOut << 0;
  QTest::newRow("out ED50 plane") << false << "ED50" << "Piane" << "Combo9" << utmOut << 0;
  QTest::newRow("out ETRF2000 plane") << false << "ETRF2000" << "Piane" << "Combo10" << etrfOut << 0;
  QTest::newRow("out ETRF89 geographic") << false << "ETRF89" << "Geografiche" << "" << QStringList() << -1;
}

void RulesTest::projectionLists() {
  QFETCH(bool, input);
  QFETCH(QString, system);
  QFETCH(QString, kind);
  QFETCH(QString, visibleList);
  QFETCH(QStringList, items);
  QFETCH(int, zone);

  ConversionWindow w;
  const char* systemList = input ? "Combo1" : "Combo6";
  const char* kindList = input ? "Combo2" : "Combo7";
  // Kind first, then a system change away and back: both paths must land on
  // the family's list reset to its first item.
  w.choose(kindList, QStringLiteral("Piane"));
  // The three lists per side follow the family order of the item lists: Gauss-Boaga, UTM, then
  // ETRF.
  const char* lists[3] = {input ? "Combo3" : "Combo8", input ? "Combo4" : "Combo9", input ? "Combo5" : "Combo10"};
  // setCurrentIndex alone does not emit activated, so the signal is emitted by hand. This makes
  // the window treat the move as a user pick. For ETRF89 input, Combo5 goes to "Fuso Italia", and
  // the "in ETRF89 plane" row must still find index 0 after the system and kind choices.
  for (const char* list : lists) {
    auto* combo = w.child<QComboBox>(list);
    if (w.visible(list)) {
      combo->setCurrentIndex(combo->count() - 1);
      emit combo->activated(combo->count() - 1);
    }
  }
  w.choose(systemList, system);
  w.choose(kindList, kind);

  for (const char* list : lists) {
    // An empty visibleList matches no name, so every list must then be hidden.
    const bool expected = visibleList == QLatin1String(list);
    QCOMPARE(w.visible(list), expected);
    if (!expected) continue;
    auto* combo = w.child<QComboBox>(list);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(input ? w.window->selection().inputZone : w.window->selection().outputZone, zone);
  }
}

// Each row: a sequence of choices "List=Item", then the two captions.
void RulesTest::captions_data() {
  // The captions' exact spacing differs with the control changed last. A system choice gives
  // "Input ETRF2000" or "Input UTM(ETRF2000)", while a kind or zone choice gives two spaces and
  // "UTM (ETRF2000)". The rows pin each form.
  QTest::addColumn<QStringList>("choices");
  QTest::addColumn<QString>("inputCaption");
  QTest::addColumn<QString>("outputCaption");

  QTest::newRow("ETRF2000 geographic by system")
      << QStringList{"Combo1=ETRF2000"} << "Input ETRF2000" << "Output  ROMA40";
  QTest::newRow("ETRF2000 geographic by kind")
      << QStringList{"Combo1=ETRF2000", "Combo2=Geografiche"} << "Input  ETRF2000" << "Output  ROMA40";
  QTest::newRow("ETRF2000 plane by system")
      << QStringList{"Combo2=Piane", "Combo1=ETRF2000"} << "Input UTM(ETRF2000)" << "Output  ROMA40";
  QTest::newRow("ETRF2000 plane by kind")
      << QStringList{"Combo1=ETRF2000", "Combo2=Piane"} << "Input  UTM (ETRF2000)" << "Output  ROMA40";
  QTest::newRow("ETRF2000 plane by zone")
      << QStringList{"Combo2=Piane", "Combo1=ETRF2000", "Combo5=UTM 33"} << "Input  UTM (ETRF2000)"
      << "Output  ROMA40";
  QTest::newRow("ETRF2000 Fuso Italia")
      << QStringList{"Combo2=Piane", "Combo1=ETRF2000", "Combo5=Fuso Italia"}
      << "Input  Fuso Italia (ETRF2000)" << "Output  ROMA40";
  QTest::newRow("ETRF89 Fuso Italia")
      << QStringList{"Combo2=Piane", "Combo5=Fuso Italia"} << "Input  Fuso Italia (ETRF89)" << "Output  ROMA40";
  // Choosing ETRF89 again, though it is already the input, forgets Fuso Italia and brings the
  // caption back to UTM.
  QTest::newRow("Fuso Italia forgotten with the system")
      << QStringList{"Combo2=Piane", "Combo5=Fuso Italia", "Combo1=ETRF89"} << "Input  UTM (ETRF89)"
      << "Output  ROMA40";
  QTest::newRow("ROMA40 and ED50 plane")
      << QStringList{"Combo2=Piane", "Combo1=ROMA40", "Combo6=ED50", "Combo7=Piane"} << "Input  Gauss-Boaga"
      << "Output  UTM (ED50)";
  QTest::newRow("output Fuso Italia")
      << QStringList{"Combo6=ETRF2000", "Combo7=Piane", "Combo10=Fuso Italia"} << "Input  ETRF89"
      << "Output  Fuso Italia (ETRF2000)";
  // Going back from plane to geographic output returns the caption to the bare system name.
  QTest::newRow("output ETRF89 geographic")
      << QStringList{"Combo6=ETRF89", "Combo7=Piane", "Combo7=Geografiche"} << "Input  ETRF89"
      << "Output  ETRF89";
  QTest::newRow("output Gauss-Boaga")
      << QStringList{"Combo7=Piane"} << "Input  ETRF89" << "Output  Gauss-Boaga";
}

void RulesTest::captions() {
  QFETCH(QStringList, choices);
  QFETCH(QString, inputCaption);
  QFETCH(QString, outputCaption);
  ConversionWindow w;
  for (const QString& choice : choices) {
    // Item texts hold no '=', so parts[1] is the whole item. A text containing '=' would be cut at
    // its first one.
    const QStringList parts = choice.split('=');
    w.choose(parts[0].toLatin1().constData(), parts[1]);
  }
  QCOMPARE(w.child<QLabel>("Label5")->text(), inputCaption);
  QCOMPARE(w.child<QLabel>("Label10")->text(), outputCaption);
}

// Geographic input reads sexagesimal gg.ppss, so 45.3 is shown as 45° 30' 00.0000''. The expected
// dot is swapped for the window's decimal separator so the comparison holds under any locale.
void RulesTest::inputKindEmptiesTypedValues() {
  ConversionWindow w;
  w.type("Text1", QStringLiteral("45.3"));
  QCOMPARE(w.text("Text4"), QString::fromUtf8("45° 30' 00.0000''").replace('.', w.window->decimalSeparator()));
  QCOMPARE(w.child<QLabel>("Label6")->text(), QString::fromUtf8("φ ="));
  QCOMPARE(w.child<QLineEdit>("Text1")->toolTip(), QStringLiteral("Latitudine in sessagesimali [gg.ppssdddd]"));
  // Switching the input kind to plane empties both the typed and the shown value, and relabels the
  // fields and tooltips for North, East and height in metres.
  w.choose("Combo2", QStringLiteral("Piane"));
  QVERIFY(w.text("Text1").isEmpty());
  QVERIFY(w.text("Text4").isEmpty());
  QCOMPARE(w.child<QLabel>("Label6")->text(), QStringLiteral("N ="));
  QCOMPARE(w.child<QLabel>("Label7")->text(), QStringLiteral("E ="));
  QCOMPARE(w.child<QLineEdit>("Text2")->toolTip(), QStringLiteral("Coordinata Est in metri"));
  QCOMPARE(w.child<QLineEdit>("Text3")->toolTip(), QStringLiteral("Quota in metri"));
  // Plane values are shown with the metre mask.
  w.type("Text1", QStringLiteral("4650000.5"));
  // The metre mask groups digits by three with spaces and keeps three decimals: 4650000.5 becomes
  // "4 650 000.500".
  QCOMPARE(w.text("Text4"), QStringLiteral("4 650 000.500").replace('.', w.window->decimalSeparator()));
}

// The second mode option swaps the point frame for the file frame, and Esegui stays disabled until
// a results file is chosen.
void RulesTest::modes() {
  ConversionWindow w;
  auto* run = w.child<QPushButton>("Command1");
  w.child<QRadioButton>("Option1(1)")->setChecked(true);
  QVERIFY(!w.visible("Frame4"));
  QVERIFY(w.visible("FrameFiles"));
  QVERIFY(w.visible("Command3"));
  QCOMPARE(w.child<QGroupBox>("FrameFiles")->title(), QStringLiteral("Scelta dei file "));
  QVERIFY(!run->isEnabled());
  // A results file enables "Esegui".
  w.dialogAnswers.push_back(QStringLiteral("/tmp/risultati.txt"));
  w.child<QPushButton>("Command5")->click();
  QVERIFY(run->isEnabled());
  // The file kind empties both chosen names.
  w.dialogAnswers.push_back(QStringLiteral("/tmp/dati.txt"));
  w.child<QPushButton>("Command4")->click();
  QVERIFY(!w.text("Text10").isEmpty());
  // Changing the file kind empties both chosen names, Text10 as well as Text11.
  w.child<QPushButton>("Option4(1)")->click();
  QVERIFY(w.text("Text10").isEmpty());
  QVERIFY(w.text("Text11").isEmpty());
  w.child<QRadioButton>("Option1(0)")->setChecked(true);
  QVERIFY(w.visible("Frame4"));
  QVERIFY(!w.visible("FrameFiles"));
  // Back in the first mode, the point frame returns and Esegui is enabled again.
  QVERIFY(run->isEnabled());
}

// The zone box shows only for plane output on an automatic zone. A fixed zone, Fuso Italia or
// geographic output hides it, and a system change brings the zone back to automatic.
void RulesTest::zoneBoxFollowsOutputZone_data() {
  QTest::addColumn<QStringList>("choices");
  QTest::addColumn<bool>("visible");
  QTest::newRow("geographic output") << QStringList{} << false;
  QTest::newRow("plane, automatic") << QStringList{"Combo7=Piane"} << true;
  QTest::newRow("plane, fixed zone") << QStringList{"Combo7=Piane", "Combo8=Gauss-Boaga Est"} << false;
  QTest::newRow("back to automatic") << QStringList{"Combo7=Piane", "Combo8=Gauss-Boaga Est",
                                                    "Combo8=Gauss-Boaga Autom."}
                                     << true;
  QTest::newRow("system change resets the zone")
      << QStringList{"Combo7=Piane", "Combo8=Gauss-Boaga Est", "Combo6=ETRF2000"} << true;
  QTest::newRow("Fuso Italia") << QStringList{"Combo6=ETRF2000", "Combo7=Piane", "Combo10=Fuso Italia"} << false;
  QTest::newRow("plane then geographic") << QStringList{"Combo7=Piane", "Combo7=Geografiche"} << false;
}

// A row with no choices leaves the window as it starts, with geographic output and the box hidden.
void RulesTest::zoneBoxFollowsOutputZone() {
  QFETCH(QStringList, choices);
  QFETCH(bool, visible);
  ConversionWindow w;
  for (const QString& choice : choices) {
    const QStringList parts = choice.split('=');
    w.choose(parts[0].toLatin1().constData(), parts[1]);
  }
  QCOMPARE(w.visible("Text13"), visible);
  QCOMPARE(w.visible("Label15"), visible);
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(RulesTest)
#include "prisk3k_rules_test.moc"
