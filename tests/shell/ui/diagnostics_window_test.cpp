// The diagnostics window: the table sorted by |w| as numbers, the plot's
// points, colours and residual scale bar, PNG and SVG saved through the
// dialog provider (and a save that fails), and when data snooping is offered.

#include "shell/ui/diagnostics_window.hpp"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "../../common/qt_find.hpp"
#include "../../plane/synthetic_points.hpp"
#include "plane/plane_diagnostics.hpp"
#include "shell/ui/tool_window.hpp"
#include "window_fixture.hpp"

using namespace prisk;
using prisk::testing::Find;

namespace {

// Twenty double points of a similarity with 2 cm of noise; P8 is 0.5 m off
// in north, P20 a check point 0.3 m off in east.
EstimationDiagnostics Diagnostics(bool blunders, std::optional<double> sigma) {
  // Built fresh on each call, so a test can hold a blundered copy and a clean copy independently.
  auto table = testing::SyntheticPoints({-3812.4, 4021.7, 0.00083, 1.00004, 1.00004}, 20, 0.02, 5);
  if (blunders) {
    // Index 7 is the point reported as P8 and index 19 the one reported as P20; the table and plot
    // tests rely on this mapping.
    table[7].arrivalNorth += 0.5;
    table[19].arrivalEast += 0.3;
  }
  // The flag is cleared whether or not blunders are added, so P20 is a check point in the clean
  // copy too.
  table[19].flag = 0;
  PlaneEstimate e;
  RecordingSink sink;
  // A failed estimate stops the whole run, since there would be nothing to diagnose.
  if (!EstimatePlaneParameters(table, PlaneVariant::Similarity, '.', sink, e)) qFatal("no estimate");
  TestSettings settings;
  // An empty sigma (std::nullopt) is passed through unchanged; the save test uses this case.
  settings.sigmaApriori = sigma;
  return PlaneDiagnostics(table, e, settings, false);
}

// Pixels clearly red in the plot drawn on an image.
int RedPixels(const ResidualPlot& plot) {
  // Fixed 640 by 480 target; the pixel count depends on this size.
  QImage image(640, 480, QImage::Format_RGB32);
  QPainter painter(&image);
  plot.paint(painter, QRectF(0, 0, 640, 480));
  painter.end();
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts as red only when red exceeds 150 while green and blue stay below 80, so
      // grey lines and pale edges are not counted.
      if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++red;
    }
  return red;
}

}  // namespace

// Each test opens its own window; init clears the shared sink and the dialog answers and requests
// before every test.
class DiagnosticsWindowTest : public QObject {
  Q_OBJECT

 private:
  RecordingSink sink_;
  testing::DialogStandIn dialogs_;
  // Holds the saved files for the whole run, so any file written here by an earlier test would
  // also be counted.
  QTemporaryDir dir_;

  std::unique_ptr<DiagnosticsWindow> Open() {
    // The window gets its sink through a callback that returns sink_, so every message it reports
    // lands in sink_.
    return std::make_unique<DiagnosticsWindow>([this]() -> MessageSink& { return sink_; });
  }
  // Joins a name to the temporary folder; for example, residui.png becomes <folder>/residui.png.
  QString P(const QString& name) const { return QDir(dir_.path()).filePath(name); }

 private slots:
  void init() {
    sink_.messages.clear();
    dialogs_.answers.clear();
    dialogs_.requests.clear();
    // Reinstalled before each test because cleanup empties the provider after every test.
    dialogs_.install();
  }
  void cleanup() { ToolWindow::setFileDialogProvider({}); }

  void theTableIsSortedByTheLargestW() {
    auto w = Open();
    const EstimationDiagnostics d = Diagnostics(true, 0.02);
    // With a comma as decimal separator, the cell texts use commas (checked below), while the
    // ordering has to come from numbers rather than text.
    w->setDiagnostics(&d, ',');
    QTableWidget* table = Find<QTableWidget>(w.get(), "TabellaPunti");
    QCOMPARE(table->rowCount(), 20);
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("|w| max"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("P8"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("Nord"));
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("SOSPETTO"));
    QVERIFY(table->item(0, 2)->text().contains(QLatin1Char(',')));
    // Descending as numbers all the way down ("10,2" above "9,8").
    for (int row = 1; row < table->rowCount(); ++row)
      QVERIFY(table->item(row - 1, 4)->data(Qt::UserRole).toDouble() >= table->item(row, 4)->data(Qt::UserRole).toDouble());
    // The check point is marked as such: suspect, yet only a check.
    bool found = false;
    for (int row = 0; row < table->rowCount(); ++row)
      if (table->item(row, 0)->text() == QLatin1String("P20")) {
        found = true;
        QCOMPARE(table->item(row, 6)->text(), QStringLiteral("CONTROLLO SOSPETTO"));
      }
    QVERIFY(found);
    // Sorted the other way, P8 comes last.
    table->sortItems(4, Qt::AscendingOrder);
    // With 20 rows, ascending order puts the largest |w|, P8's, at row 19.
    QVERIFY(table->item(19, 0)->text() == QLatin1String("P8"));
    QVERIFY(Find<QLabel>(w.get(), "LabelSintesi")->text().startsWith(QStringLiteral("Test w di Baarda")));
  }

  void thePlotShowsEveryPointAndItsSuspectsInRed() {
    auto w = Open();
    const EstimationDiagnostics withBlunders = Diagnostics(true, 0.02);
    w->setDiagnostics(&withBlunders, '.');
    ResidualPlot* plot = Find<ResidualPlot>(w.get(), "GraficoResidui");
    // One plot point per table point, check point included, in table order.
    QCOMPARE(plot->points().size(), std::size_t{20});
    QVERIFY(plot->points()[7].suspect);
    QVERIFY(!plot->points()[7].check);
    QVERIFY(plot->points()[19].check);
    // The first point carries no height residual.
    QVERIFY(!plot->points()[0].hasUp);
    // More than 20 red pixels shows that the suspects are actually drawn in red, not just flagged.
    QVERIFY(RedPixels(*plot) > 20);
    // The residual scale bar: 1, 2 or 5 times a power of ten.
    const double bar = plot->scaleBarMetres(QRectF(0, 0, 640, 480));
    QVERIFY(bar > 0);
    // The 1e-9 keeps an exact power such as 100 from flooring one decade low. Example: a bar of
    // 0.05 gives log10 of about -1.301, floor -2, so the mantissa is 0.05 / 0.01 = 5.
    const double mantissa = bar / std::pow(10.0, std::floor(std::log10(bar) + 1e-9));
    QVERIFY(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9);

    const EstimationDiagnostics clean = Diagnostics(false, 0.02);
    w->setDiagnostics(&clean, '.');
    // The same plot, fed the clean copy, must show no red, so suspects from the previous data are
    // not kept.
    QCOMPARE(RedPixels(*plot), 0);
  }

  void thePlotIsSavedAsPngAndSvg() {
    auto w = Open();
    const EstimationDiagnostics d = Diagnostics(true, std::nullopt);
    w->setDiagnostics(&d, '.');
    // One answer per click, taken in order: the PNG click gets the first path and the SVG click
    // the second.
    dialogs_.answers = {P("residui.png"), P("residui.svg")};
    Find<QPushButton>(w.get(), "CommandSalvaPng")->click();
    Find<QPushButton>(w.get(), "CommandSalvaSvg")->click();
    // Each click records one dialog request, with its mode, filters, default suffix and the name
    // of the button that asked.
    QCOMPARE(dialogs_.requests.size(), std::size_t{2});
    QVERIFY(dialogs_.requests[0].save);
    QCOMPARE(dialogs_.requests[0].filters, QStringList{QStringLiteral("PNG (*.png)")});
    QCOMPARE(dialogs_.requests[1].defaultSuffix, QStringLiteral("svg"));
    QCOMPARE(dialogs_.requests[1].buttonName, QStringLiteral("CommandSalvaSvg"));
    const QImage png(P("residui.png"));
    QVERIFY(!png.isNull());
    // The saved PNG is rendered at least 1200 pixels wide.
    QVERIFY(png.width() >= 1200);
    QFile svg(P("residui.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains("<svg"));
    // The SVG carries the plot title as text.
    QVERIFY(text.contains("Residui dei punti doppi"));
    // Successful saves report nothing to the sink.
    QVERIFY(sink_.messages.empty());
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left

    // A cancelled dialog saves nothing; a folder that does not exist ends
    // with the file warning.
    Find<QPushButton>(w.get(), "CommandSalvaPng")->click();
    QVERIFY(sink_.messages.empty());
    // The folder manca was never created inside the temporary folder, so writing there fails.
    dialogs_.answers = {P("manca/residui.png")};
    Find<QPushButton>(w.get(), "CommandSalvaPng")->click();
    QCOMPARE(sink_.messages.size(), std::size_t{1});
    QCOMPARE(sink_.messages[0].icon, MessageIcon::Warning);
    // The warning names the file that could not be written.
    QVERIFY(sink_.messages[0].Text().find("residui.png") != std::string::npos);
  }

  void snoopingIsOfferedOnlyForSuspectsNotYetSearched() {
    auto w = Open();
    QPushButton* snoop = Find<QPushButton>(w.get(), "CommandRicerca");
    // Snooping is off before any diagnostics are set.
    QVERIFY(!snoop->isEnabled());
    EstimationDiagnostics d = Diagnostics(true, 0.02);
    w->setDiagnostics(&d, '.');
    QVERIFY(snoop->isEnabled());
    int asked = 0;
    connect(w.get(), &DiagnosticsWindow::snoopRequested, this, [&asked] { ++asked; });
    snoop->click();
    QCOMPARE(asked, 1);
    // Marking the search as ended with no suspect turns the offer off, although the same points
    // are still suspect.
    d.snoopEnd = SnoopEnd::NoSuspect;
    w->setDiagnostics(&d, '.');
    QVERIFY(!snoop->isEnabled());
    const EstimationDiagnostics clean = Diagnostics(false, 0.02);
    w->setDiagnostics(&clean, '.');
    // Without blunders there is no suspect to search for.
    QVERIFY(!snoop->isEnabled());
    // A null pointer empties the table and also disables saving.
    w->setDiagnostics(nullptr, '.');
    QCOMPARE(Find<QTableWidget>(w.get(), "TabellaPunti")->rowCount(), 0);
    QVERIFY(!Find<QPushButton>(w.get(), "CommandSalvaPng")->isEnabled());
  }
};

QTEST_MAIN(DiagnosticsWindowTest)
#include "diagnostics_window_test.moc"
