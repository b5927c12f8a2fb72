// The ten example windows: captions and the red layout texts as the users
// know them, and sample files that follow the layout the texts state (so the
// samples can be read by the tools they illustrate).

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <cmath>

#include "datafiles/workbook.hpp"
#include "shell/ui/example_window.hpp"
#include "shell/ui/pictures.hpp"

using namespace prisk;

namespace {

// A packed angle gg.ppssdddd with minutes and seconds below 60.
bool ValidPackedAngle(const QString& text) {
  // Rejects anything that does not parse as a number before the minutes and seconds are examined.
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) return false;
  const double a = std::fabs(value);
  // Negative angles are checked by their magnitude. The 1e-9 keeps 45.30 from flooring to 29
  // minutes when the product lands just below 30.
  const double minutes = std::floor((a - std::floor(a)) * 100 + 1e-9);
  // The digits after the minutes, times 100, give the seconds with their decimals. For example,
  // 45.3059 gives 4530.59, minus 4530, times 100, which is 59 seconds and valid; 12.6000 fails on
  // 60 minutes.
  const double seconds = (a * 100 - std::floor(a * 100 + 1e-9)) * 100;
  return minutes < 60 && seconds < 60;
}

// Columns after the identifier: 'a' packed angle, 'm' metres, 'c' use code
// (0 to `maxCode`).
struct Layout {
  QString kinds;
  // Highest allowed use code; it matters only when kinds contains 'c'.
  int maxCode = 0;
};

// Every value must parse as a number. Angles and codes then get their own checks, while metres
// only need to parse. The where argument names the row or line in failure messages.
void CheckValue(const QString& token, QChar kind, int maxCode, const QString& where) {
  bool ok = false;
  const double v = token.toDouble(&ok);
  QVERIFY2(ok, qPrintable(where + ": not a number: " + token));
  if (kind == 'a') QVERIFY2(ValidPackedAngle(token), qPrintable(where + ": bad angle " + token));
  if (kind == 'c') {
    // A code must be a whole number from 0 to maxCode, for example 0 to 3 in the spatial
    // estimation samples.
    QVERIFY2(v == std::round(v) && v >= 0 && v <= maxCode, qPrintable(where + ": bad code " + token));
  }
}

QStringList LabelTexts(const QWidget& w) {
  QStringList texts;
  // Labels are read from LabelText1 upward until the first missing number, so a gap in the
  // numbering hides every later label.
  for (int i = 1;; ++i) {
    auto* label = w.findChild<QLabel*>(QString("LabelText%1").arg(i));
    if (label == nullptr) break;
    texts << label->text();
  }
  return texts;
}

}  // namespace

// The tests are data-driven over the ten example names; each is looked up with FindExample and
// shown in an ExampleWindow built from its definition.
class ExampleWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void texts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("mustShow");
    // Some windows show this text with a full stop added, which is why their rows use comment +
    // ".".
    const QString comment =
        "Le righe che hanno come primo carattere  la barra (/) o l'apice (') sono considerate di "
        "commento e vengono ignorate dal programma";
    const QString onePoint =
        "Ogni riga contiene tutti e soli i dati relativi ad un punto; devono essere inseriti in "
        "sequenza:";
    const QString oneDouble =
        "Ogni riga contiene tutti e soli i dati relativi ad un punto doppio; devono essere "
        "inseriti in sequenza:";
    const QString identifier =
        "- identificativo del punto, anche alfanumerico, senza spazi, massimo 8 caratteri;";
    const QString separators =
        "I campi devono essere separati solo da spazi (in numero a piacere) o da tabulazione, il "
        "separatore dei decimali può essere il punto o la virgola.";
    const QString header = "Riga di intestazione ignorata dal programma.";
    const QString columnA =
        "In colonna \"A\" va inserito l'identificativo del punto (anche alfanumerico).";
    const QString limitConversion =
        "Il programma accetta al massimo 50000 punti da trasformare. Per quantità elevate di "
        "punti da trasformare è opportuno utilizzare il formato ASCII che offre tempi di "
        "elaborazione nettamente più brevi.";
    const QString limitEstimation =
        "Il programma accetta al massimo 10000 punti doppi. Per quantità elevate di punti da "
        "trattare è opportuno utilizzare il formato ASCII che offre tempi di elaborazione "
        "nettamente più brevi.";
    const QString limitApplication =
        "Il programma accetta al massimo 50000 punti a cui applicare i parametri. Per quantità "
        "elevate di punti da trattare è opportuno utilizzare il formato ASCII che offre tempi di "
        "elaborazione nettamente più brevi.";
    // Differs from limitApplication only in writing the limit as 50.000.
    const QString limitPlaneApplication =
        "Il programma accetta al massimo 50.000 punti a cui applicare i parametri. Per quantità "
        "elevate di punti da trattare è opportuno utilizzare il formato ASCII che offre tempi di "
        "elaborazione nettamente più brevi.";
    const QString spatialCodes =
        "1 = utilizza la quota;              2 = utilizza  lat. e long;          3 = utilizza "
        "lat. long. e quota.";

    // The conversion windows: every text, in order.
    QTest::newRow("es_prisk_as")
        << "es_prisk_as" << "esempio input  *.txt"
        << QStringList{comment, onePoint, identifier,
                       "- latitudine del punto in gradi sessagesimali (gg.ppssdddd), oppure "
                       "coordinata Nord espressa in metri;",
                       "- longitudine del punto in gradi sessagesimali (gg.ppssdddd), oppure "
                       "coordinata Est espressa in metri;",
                       "- quota del punto, se necessaria, espressa in metri.",
                       "Le coordinate planimetriche devono essere tutte geografiche o tutte piane.",
                       separators, limitConversion};
    QTest::newRow("es_prisk_ex")
        << "es_prisk_ex" << "esempio input Excel"
        << QStringList{header,
                       "In colonna \"A\" va inserito il numero distintivo del punto (anche "
                       "alfanumerico).",
                       "In colonna \"B\" va inserita la Latitudine del punto espressa in gradi "
                       "sessagesimali (gg.ppssdddd), oppure la coordinata NORD espressa in metri; "
                       "le coordinate devono essere tutte geografiche o tutte piane.",
                       "In colonna \"C\" va inserita la Longitudine del punto espressa in gradi "
                       "sessagesimali (gg.ppssdddd), oppure la coordinata EST espressa in metri; "
                       "le coordinate devono essere tutte geografiche o tutte piane.",
                       "In colonna \"D\" va inserita, se necessaria,  la quota espressa in metri.",
                       limitConversion};
    // The others: the texts they share and their own quoted ones.
    QTest::newRow("es_ca_spaz_as")
        << "es_ca_spaz_as" << "esempio input  *.txt"
        << QStringList{comment + ".", oneDouble, identifier, "0 = punto da non utilizzare;",
                       spatialCodes, separators, limitEstimation};
    QTest::newRow("es_ca_spaz_ex") << "es_ca_spaz_ex" << "esempio input Excel"
                                   << QStringList{header, columnA, "0 = punto da non utilizzare;",
                                                  spatialCodes, limitEstimation};
    QTest::newRow("es_ap_spaz_as") << "es_ap_spaz_as" << "esempio input  *.txt"
                                   << QStringList{comment, onePoint, identifier, separators,
                                                  limitApplication};
    QTest::newRow("es_ap_spaz_ex") << "es_ap_spaz_ex" << "esempio input Excel"
                                   << QStringList{header, columnA, limitApplication};
    QTest::newRow("es_ca_piane_as")
        << "es_ca_piane_as" << "Esempio imput *.txt"
        << QStringList{comment + ".", oneDouble, identifier, "0 = punto da non utilizzare;",
                       "1 = punto da utilizzare.", separators, limitEstimation};
    QTest::newRow("es_ca_piane_ex")
        << "es_ca_piane_ex" << "Esempio imput Excel"
        << QStringList{header, columnA, "0 = punto da non utilizzare  1 = punto da utilizzare",
                       limitEstimation};
    QTest::newRow("es_ap_piane_as") << "es_ap_piane_as" << "esempio input  *.txt"
                                    << QStringList{comment, onePoint, identifier, separators,
                                                   limitPlaneApplication};
    QTest::newRow("es_ap_piane_ex")
        << "es_ap_piane_ex" << "esempio input Excel"
        << QStringList{header, columnA,
                       "In colonna \"B\" va inserita la coordinata Nord del punto nel sistema di "
                       "partenza, espressa in metri.",
                       limitApplication};
  }
  void texts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QStringList, mustShow);
    // An unknown name gives null, so the row fails here instead of crashing.
    const ExampleDefinition* definition = FindExample(name);
    QVERIFY(definition != nullptr);
    ExampleWindow w(*definition);
    QCOMPARE(w.objectName(), name);
    QCOMPARE(w.windowTitle(), caption);
    const QStringList shown = LabelTexts(w);
    // In the order given, each exactly once.
    qsizetype from = 0;
    // Each expected text is searched from just past the previous match, so the texts must appear
    // in the given order; other texts between them are allowed.
    for (const QString& text : mustShow) {
      const qsizetype at = shown.indexOf(text, from);
      QVERIFY2(at >= 0, qPrintable("missing or out of order: " + text));
      // The count also rules out a second copy anywhere, before or after the match.
      QCOMPARE(shown.count(text), 1);
      from = at + 1;
    }
    // The two conversion windows must show exactly the listed texts and nothing more.
    if (name.startsWith("es_prisk")) QCOMPARE(shown, mustShow);
    // Every gathered label, listed or not, must be drawn in the explanation red.
    for (int i = 1; i <= shown.size(); ++i) {
      auto* label = w.findChild<QLabel*>(QString("LabelText%1").arg(i));
      QCOMPARE(label->palette().color(QPalette::WindowText), QColor::fromRgb(kExplanationRed));
    }
    auto* ok = w.findChild<QPushButton*>("Command1");
    QVERIFY(ok != nullptr);
    QCOMPARE(ok->text(), QString("OK"));
  }

  // The samples follow the layouts their windows describe.
  void samples_data() {
    // The kinds string has one letter per column after the identifier, using the letters described
    // on Layout; maxCode bounds the 'c' column.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("maxCode");
    QTest::newRow("es_prisk_as") << "es_prisk_as" << "aam" << 0;
    QTest::newRow("es_prisk_ex") << "es_prisk_ex" << "aam" << 0;
    QTest::newRow("es_ca_spaz_as") << "es_ca_spaz_as" << "aamaamc" << 3;
    QTest::newRow("es_ca_spaz_ex") << "es_ca_spaz_ex" << "aamaamc" << 3;
    QTest::newRow("es_ap_spaz_as") << "es_ap_spaz_as" << "aam" << 0;
    QTest::newRow("es_ap_spaz_ex") << "es_ap_spaz_ex" << "aam" << 0;
    QTest::newRow("es_ca_piane_as") << "es_ca_piane_as" << "mmmmc" << 1;
    QTest::newRow("es_ca_piane_ex") << "es_ca_piane_ex" << "mmmmc" << 1;
    QTest::newRow("es_ap_piane_as") << "es_ap_piane_as" << "mm" << 0;
    QTest::newRow("es_ap_piane_ex") << "es_ap_piane_ex" << "mm" << 0;
  }
  void samples() {
    QFETCH(QString, name);
    QFETCH(QString, kinds);
    QFETCH(int, maxCode);
    const ExampleDefinition* definition = FindExample(name);
    QVERIFY(definition != nullptr);
    ExampleWindow w(*definition);
    // The identifier column plus one column per kind letter; for example, "aamaamc" gives 8
    // columns.
    const int columns = 1 + int(kinds.size());
    int points = 0;

    // A workbook example shows a grid and no text view, and a text example the reverse.
    if (definition->workbook) {
      QTableWidget* grid = w.gridView();
      QVERIFY(grid != nullptr && w.textView() == nullptr);
      QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("A"));
      // Row 1: a header of texts.
      for (int c = 0; c < columns; ++c) {
        // Every header cell up to the last column must exist and hold something that is not a
        // number.
        QVERIFY(grid->item(0, c) != nullptr);
        bool number = false;
        grid->item(0, c)->text().toDouble(&number);
        QVERIFY2(!number, qPrintable(grid->item(0, c)->text()));
      }
      // From row 2: one point per row until column A is empty.
      for (int r = 1; r < grid->rowCount() && grid->item(r, 0) != nullptr; ++r, ++points) {
        // Grid row r is sheet row r + 1, the number used in failure messages. Column 0 holds the
        // identifier and is not value-checked.
        for (int c = 1; c < columns; ++c) {
          QVERIFY(grid->item(r, c) != nullptr);
          CheckValue(grid->item(r, c)->text(), kinds[c - 1], maxCode,
                     QString("row %1").arg(r + 1));
        }
        // The cell just right of the last column must be empty, for example column D for the "mm"
        // layout, so a sample carries no extra fields.
        QVERIFY(grid->item(r, columns) == nullptr);
      }
    } else {
      QPlainTextEdit* view = w.textView();
      QVERIFY(view != nullptr && w.gridView() == nullptr);
      QVERIFY(view->isReadOnly());
      // Blank lines are dropped, so line indices count only non-empty lines.
      const QStringList lines = view->toPlainText().split('\n', Qt::SkipEmptyParts);
      QVERIFY(lines.size() >= 4);
      // The first two lines show both comment markers the texts describe: an apostrophe first,
      // then a slash.
      QVERIFY(lines[0].startsWith('\''));
      QVERIFY(lines[1].startsWith('/'));
      // Right-aligned columns: every field of every point ends where the
      // same field of the first point ends.
      QList<qsizetype> ends;
      // Each match is one field; capturedEnd gives the position just past its last character.
      static const QRegularExpression field("\\S+");
      for (int i = 2; i < lines.size(); ++i, ++points) {
        QList<qsizetype> lineEnds;
        QStringList tokens;
        for (const auto& m : field.globalMatch(lines[i])) {
          lineEnds << m.capturedEnd();
          tokens << m.captured();
        }
        QCOMPARE(tokens.size(), columns);
        // The first data line sets the reference end positions, and every line, that one included,
        // is compared with them.
        if (ends.isEmpty()) ends = lineEnds;
        QCOMPARE(lineEnds, ends);
        // Identifiers may be at most 8 characters, as the texts state.
        QVERIFY(tokens[0].size() <= 8);
        for (int c = 1; c < columns; ++c)
          CheckValue(tokens[c], kinds[c - 1], maxCode, QString("line %1").arg(i + 1));
      }
    }
    // Both the grid branch and the text branch must yield at least three points.
    QVERIFY(points >= 3);
  }

  // Each sample is found in the resources and kept in data/examples.
  void samplesAreShippedFiles() {
    for (const ExampleDefinition& d : exampleTable()) {
      // PRISK_SOURCE_DIR is joined with the folder path at compile time; the shipped file must
      // exist and open.
      QFile shipped(QString(PRISK_SOURCE_DIR "/data/examples/") + d.sampleFile);
      QVERIFY2(shipped.open(QIODevice::ReadOnly), d.sampleFile);
      QString text = QString::fromUtf8(shipped.readAll());
      // Carriage returns are removed so a file checked out with CRLF line ends still matches the
      // built-in text.
      text.remove('\r');
      QCOMPARE(ExampleSampleText(d), text);
    }
  }

  // The workbooks shipped beside the samples for the users hold the same
  // cells as the grids show: texts in row 1 and column A, numbers elsewhere.
  void shippedWorkbooksMatchTheGrids() {
    int checked = 0;
    for (const ExampleDefinition& d : exampleTable()) {
      if (!d.workbook) continue;
      QString file = QString(PRISK_SOURCE_DIR "/data/examples/") + d.sampleFile;
      // Workbook samples are kept as .tsv text, and the workbook beside each has the same name
      // with .xlsx.
      file.replace(".tsv", ".xlsx");
      std::string error;
      // On failure Open returns null and fills error, which becomes the failure message.
      auto book = WorkbookReader::Open(file.toStdString(), error);
      QVERIFY2(book != nullptr, error.c_str());
      ExampleWindow w(d);
      QTableWidget* grid = w.gridView();
      // Grid indices are 0-based and workbook cells 1-based, hence c + 1 and r + 1.
      for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
          const QString where = QString("%1 %2").arg(file, QString::fromStdString(CellAddress(c + 1, r + 1)));
          QTableWidgetItem* item = grid->item(r, c);
          // A cell that is empty in the grid must be empty in the workbook too.
          if (item == nullptr) {
            QVERIFY2(book->CellText(c + 1, r + 1).empty(), qPrintable(where));
            continue;
          }
          // Row 1 and column A hold texts, compared as written. All other cells are read as
          // numbers with '.' as decimal separator and compared with the grid's value.
          if (r == 0 || c == 0) {
            QCOMPARE(QString::fromStdString(book->CellText(c + 1, r + 1)), item->text());
          } else {
            double value = 0;
            QVERIFY2(book->CellNumber(c + 1, r + 1, '.', value), qPrintable(where));
            QCOMPARE(value, item->text().toDouble());
          }
        }
      }
      ++checked;
    }
    // Exactly five of the definitions are workbook examples, and each was compared.
    QCOMPARE(checked, 5);
  }

  // Every column a workbook example's texts name ("In colonna \"H\"",
  // "Nelle colonne \"B\", \"C\" e \"D\"") is in view whole, with every row
  // of the sample, at the size the window opens with.
  void namedColumnsInView() {
    // Captures one capital letter between double quotes, the way the texts name columns.
    static const QRegularExpression quoted(QStringLiteral("\"([A-Z])\""));
    for (const ExampleDefinition& d : exampleTable()) {
      if (!d.workbook) continue;
      ExampleWindow w(d);
      w.show();
      // Waits until the window is on screen, so the grid has its final size and layout.
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QTableWidget* grid = w.gridView();
      // The visible area of the grid, without headers or scroll bars.
      const QRect view = grid->viewport()->rect();
      int last = 0;
      for (const QString& text : LabelTexts(w)) {
        for (auto m = quoted.globalMatch(text); m.hasNext();) {
          // Converts the letter to a zero-based column: A gives 0, H gives 7.
          const int column = m.next().captured(1).at(0).unicode() - u'A';
          last = std::max(last, column);
          QVERIFY2(!grid->isColumnHidden(column), qPrintable(QString("%1 %2").arg(d.name).arg(column)));
          const int left = grid->columnViewportPosition(column);
          // The column's left edge must lie inside the viewport, and its right edge no further out
          // than the viewport's width.
          QVERIFY2(left >= 0 && left + grid->columnWidth(column) <= view.width(),
                   qPrintable(QString("%1: column %2 out of view").arg(d.name).arg(QChar(u'A' + column))));
        }
      }
      // The texts must name at least column C, so the check covers more than the first two
      // columns.
      QVERIFY2(last >= 2, d.name);
      // Zero-based index of the last sample row, taken as the non-empty lines minus one; for
      // example, a header and five points give 6 lines and index 5.
      const int lastRow = int(ExampleSampleText(d).split('\n', Qt::SkipEmptyParts).size()) - 1;
      // The bottom of that row must lie within the viewport height, so every row is visible
      // without scrolling.
      QVERIFY2(grid->rowViewportPosition(lastRow) + grid->rowHeight(lastRow) <= view.height(), d.name);
    }
  }
};

QTEST_MAIN(ExampleWindowsTest)
#include "example_windows_test.moc"
