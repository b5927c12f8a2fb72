/*
 * Turns the diagnostics of an estimation run into a summary line, a residual vector plot and a
 * sortable table of points, and saves the plot as PNG or SVG. PlotPoints flattens each diagnostics
 * point into a ResidualPlotPoint, reading residuals and flags from the equation tests that its
 * components index. ResidualPlot keeps those points and draws them through paint, which serves the
 * widget, an image and an SVG generator alike. DiagnosticsWindow::setDiagnostics rebuilds summary,
 * plot and table together and enables the buttons to match, or empties all of them on nullptr.
 * Saving renders into memory first and hands the bytes to WriteWhole.
 */
#include "shell/ui/diagnostics_window.hpp"

#include <QBuffer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "adjustment/diagnostics_files.hpp"
#include "datafiles/formatting.hpp"
#include "geodesy/angles.hpp"
#include "shell/paths.hpp"
#include "shell/platform_files.hpp"
#include "shell/ui/tool_window.hpp"

namespace prisk {
namespace {

// Converts the UTF-8 strings of the adjustment and formatting code into QStrings.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Used and check points share this colour; a suspect point takes kSuspectColour whether used or
// not, and kHeightColour draws only the height bars.
const QColor kUsedColour(0, 0, 128);
const QColor kSuspectColour(200, 0, 0);
const QColor kHeightColour(0, 140, 0);

// Margins of the plot: the legend above, the scale bar below.
constexpr double kSide = 16, kTop = 34, kBottom = 40;

// The largest residual drawn, as a share of the smaller side of the plot.
constexpr double kLongestArrow = 0.12;
// The residual scale bar is about this long.
constexpr double kScaleBarPixels = 80;

// 1, 2 or 5 times a power of ten, the largest not above v.
double NiceBelow(double v) {
  // Zero, negative, NaN and infinite inputs give 0, which scaleBarMetres passes on as no scale
  // bar. Example: v = 37 gives power 10; 5·10 = 50 is above 37, 2·10 = 20 is not, so the result is
  // 20.
  if (!(v > 0) || !std::isfinite(v)) return 0;
  const double power = std::pow(10.0, std::floor(std::log10(v)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= v) return step * power;
  return power;
}

// Pixels per metre of residual for the points in `data` (the part of the
// plot that holds the points).
double ResidualPixels(const std::vector<ResidualPlotPoint>& points, const QRectF& data) {
  // The longest planimetric vector and the longest height bar compete for the same maximum, so
  // both kinds of residual are drawn at one scale.
  double largest = 0;
  for (const ResidualPlotPoint& p : points) {
    largest = std::max(largest, std::hypot(p.north, p.east));
    if (p.hasUp) largest = std::max(largest, std::fabs(p.up));
  }
  const double side = std::min(data.width(), data.height());
  // Example: a 400×300 data area and a largest residual of 0.05 m give 0.12·300/0.05 = 720 pixels
  // per metre. When every residual is zero the result is 0, arrows shrink to nothing and no scale
  // bar is drawn.
  return largest > 0 ? kLongestArrow * side / largest : 0;
}

// Both paint and scaleBarMetres derive their scale from this rectangle, so the scale bar always
// matches the arrows drawn.
QRectF DataArea(const QRectF& area) {
  return area.adjusted(kSide, kTop, -kSide, -kBottom);
}

// A table item that sorts by the number in its user data (a blank cell by
// -1, below every |w|), not by its text.
class NumberItem : public QTableWidgetItem {
 public:
  // The sort key is kept apart from the text, so formatted or blank text still sorts by its
  // number.
  NumberItem(const QString& text, double value) : QTableWidgetItem(text) {
    setData(Qt::UserRole, value);
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Compares user data only; an item that has none converts to 0.
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
  }
};

// Builds the summary in a fixed order: test, redundancy, critical value, global test, suspect
// count, excluded points. It stops early when no test can be made: without sigma0 (redundancy 0)
// and when the thresholds are not possible. Baarda's test quotes the a priori sigma, Pope's the
// estimated sigma0.
QString SummaryText(const EstimationDiagnostics& d, char sep) {
  const AdjustmentStatistics& s = d.statistics;
  if (!s.sigma0) return QStringLiteral("Sistema isodeterminato (ridondanza 0): nessun test è possibile.");
  const bool baarda = s.thresholds.test == OutlierTest::BaardaW;
  QString text = baarda ? QStringLiteral("Test w di Baarda (sigma a priori %1 m)")
                              .arg(Q(FormatMask(*s.settings.sigmaApriori, "#####0.000", sep)))
                        : QStringLiteral("Test tau di Pope (sigma0 %1 m)").arg(Q(FormatMask(*s.sigma0, "#####0.000", sep)));
  text += QStringLiteral(", ridondanza %1").arg(s.redundancy);
  if (!s.thresholds.possible) return text + QStringLiteral(": il test tau non è possibile.");
  text += QStringLiteral(", valore critico %1").arg(Q(FormatMask(s.thresholds.critical, "##0.00", sep)));
  if (s.global)
    text += QStringLiteral(", test globale %1").arg(s.global->passed ? QStringLiteral("superato")
                                                                       : QStringLiteral("non superato"));
  // Counts suspect equations, not points: a point with two suspect components adds two.
  int suspects = 0;
  for (const EquationTest& t : s.equations)
    if (t.suspect) ++suspects;
  text += QStringLiteral(", componenti sospette: %1").arg(suspects);
  if (!d.excluded.empty()) {
    QStringList ids;
    // Excluded points are listed by displayed id, in the order of d.excluded.
    for (const Exclusion& x : d.excluded) ids << Q(DisplayedId(d, x.id));
    text += QStringLiteral(", punti esclusi: %1").arg(ids.join(QStringLiteral(", ")));
  }
  return text + QLatin1Char('.');
}

}  // namespace

// Without sigma0 (an isodetermined system) the list is empty, so the plot shows its empty message
// and setDiagnostics disables saving.
std::vector<ResidualPlotPoint> PlotPoints(const EstimationDiagnostics& d) {
  std::vector<ResidualPlotPoint> out;
  if (!d.statistics.sigma0) return out;
  out.reserve(d.points.size());
  // Geographic positions as degrees, the longitude shortened by the cosine
  // of the mean latitude so that both axes are degrees of the meridian.
  double shrink = 1.0;
  // Example: a mean latitude of 45° gives shrink = cos 45° ≈ 0.707, so a degree of longitude spans
  // about 0.707 of a degree of latitude on the plot.
  if (d.geographic && !d.points.empty()) {
    double meanLat = 0.0;
    // In geographic runs y is the latitude, in sexagesimal degrees like x.
    for (const DiagnosticsPoint& p : d.points) meanLat += SexagesimalToDecimal(p.y);
    meanLat /= static_cast<double>(d.points.size());
    shrink = std::cos(meanLat * 3.14159265358979323846 / 180.0);
  }
  for (const DiagnosticsPoint& p : d.points) {
    ResidualPlotPoint q;
    q.id = Q(DisplayedId(d, p.id));
    q.x = d.geographic ? SexagesimalToDecimal(p.x) * shrink : p.x;
    q.y = d.geographic ? SexagesimalToDecimal(p.y) : p.y;
    // Each point starts as a check point and becomes used as soon as any of its components'
    // equations is used; suspect likewise turns on with any suspect component.
    q.check = true;
    for (const DiagnosticsComponent& c : p.components) {
      // c.equation indexes d.statistics.equations and must lie within it.
      const EquationTest& t = d.statistics.equations[c.equation];
      // A missing residual is drawn as zero.
      const double v = t.residual.value_or(0.0);
      if (c.axis == 'N') q.north = v;
      if (c.axis == 'E') q.east = v;
      if (c.axis == 'U') {
        q.up = v;
        q.hasUp = true;
      }
      if (t.used) q.check = false;
      if (t.suspect) q.suspect = true;
    }
    out.push_back(q);
  }
  return out;
}

// --- the plot ------------------------------------------------------------------

ResidualPlot::ResidualPlot(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GraficoResidui"));
  // paint fills its whole area white, so Qt need not clear the background before each paint event.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Takes the points by value and repaints; the separator only affects the number on the scale bar.
void ResidualPlot::setPoints(std::vector<ResidualPlotPoint> points, char decimalSeparator) {
  points_ = std::move(points);
  separator_ = decimalSeparator;
  update();
}

double ResidualPlot::scaleBarMetres(const QRectF& area) const {
  const double pixels = ResidualPixels(points_, DataArea(area));
  // Example: 720 pixels per metre gives 80/720 ≈ 0.111 m, NiceBelow picks 0.1 m, and the bar is
  // drawn 72 pixels long.
  return pixels > 0 ? NiceBelow(kScaleBarPixels / pixels) : 0;
}

void ResidualPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The widget draws exactly what the exports draw, over its whole rectangle.
  paint(painter, QRectF(rect()));
}

void ResidualPlot::paint(QPainter& painter, const QRectF& area) const {
  // Every return path restores the painter, so pen, brush, font and hints set here do not leak to
  // the caller.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(area, Qt::white);
  painter.setPen(Qt::black);
  QFont font = painter.font();
  font.setPointSizeF(8);
  painter.setFont(font);
  // The legend sits in the kTop margin above the data area, wrapping if the plot is narrow.
  painter.drawText(area.adjusted(kSide, 4, -kSide, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Residui dei punti doppi - pieno: usato, vuoto: di controllo, rosso: sospetto; "
                                  "freccia: residuo planimetrico, barra verde: residuo in quota"));
  if (points_.empty()) {
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("Nessun residuo da mostrare"));
    painter.restore();
    return;
  }

  // Positions: one scale for both axes, the points centred.
  const QRectF data = DataArea(area);
  // Starts from the extremes so the first point sets all four bounds.
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
  for (const ResidualPlotPoint& p : points_) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const double spanX = maxX - minX, spanY = maxY - minY;
  double scale = 1.0;
  // The smaller of the two fits keeps east and north in proportion; an axis with zero span does
  // not constrain the scale, and a single point keeps scale 1 and sits at the centre.
  if (spanX > 0 || spanY > 0)
    scale = std::min(spanX > 0 ? data.width() / spanX : std::numeric_limits<double>::max(),
                     spanY > 0 ? data.height() / spanY : std::numeric_limits<double>::max());
  const double midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
  auto at = [&](const ResidualPlotPoint& p) {
    // Screen y grows downward, so the northing is subtracted to put north up.
    return QPointF(data.center().x() + (p.x - midX) * scale, data.center().y() - (p.y - midY) * scale);
  };

  const double k = ResidualPixels(points_, data);
  // Point ids are drawn only for up to 150 points.
  const bool labels = points_.size() <= 150;
  for (const ResidualPlotPoint& p : points_) {
    const QPointF centre = at(p);
    const QColor colour = p.suspect ? kSuspectColour : kUsedColour;
    // The height bar stands 5 pixels right of the point, upward for a positive residual; a zero
    // height residual draws nothing.
    if (p.hasUp && p.up != 0) {
      painter.setPen(QPen(kHeightColour, 2));
      painter.drawLine(centre + QPointF(5, 0), centre + QPointF(5, -p.up * k));
    }
    // East residual to the right, north residual up, both in pixels through k.
    const QPointF tip = centre + QPointF(p.east * k, -p.north * k);
    painter.setPen(QPen(colour, 1.2));
    painter.drawLine(centre, tip);
    const QLineF shaft(tip, centre);
    // An arrowhead is drawn only on shafts longer than 4 pixels; it is at most 6 pixels, and at
    // most half the shaft, with two barbs 25° either side of the line back toward the point.
    if (shaft.length() > 4) {
      QLineF head(tip, centre);
      head.setLength(std::min(6.0, shaft.length() / 2));
      for (double turn : {25.0, -25.0}) {
        QLineF side = head;
        side.setAngle(head.angle() + turn);
        painter.drawLine(side);
      }
    }
    // Check points are white inside, outlined in their colour; used points are filled.
    painter.setBrush(p.check ? QBrush(Qt::white) : QBrush(colour));
    painter.drawEllipse(centre, 3.5, 3.5);
    if (labels) {
      painter.setPen(colour);
      painter.drawText(centre + QPointF(7, -5), p.id);
    }
  }

  // The residual scale bar.
  const double metres = scaleBarMetres(area);
  // The same area gives scaleBarMetres the same k as the arrows, so metres·k is at most
  // kScaleBarPixels.
  if (metres > 0) {
    const double length = metres * k;
    // The bar starts at the left margin, halfway down the bottom margin.
    const QPointF start(area.left() + kSide, area.bottom() - kBottom / 2);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(start, start + QPointF(length, 0));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(start + QPointF(0, -4), start + QPointF(0, 4));
    painter.drawLine(start + QPointF(length, -4), start + QPointF(length, 4));
    painter.drawText(start + QPointF(length + 8, 4),
                     QStringLiteral("%1 m (scala dei residui)").arg(Q(GeneralNumberText(metres, separator_))));
  }
  painter.restore();
}

// --- the window ----------------------------------------------------------------

DiagnosticsWindow::DiagnosticsWindow(std::function<MessageSink&()> sink, QWidget* parent)
    : QWidget(parent, Qt::Window), sink_(std::move(sink)) {
  setObjectName(QStringLiteral("diagnostica"));
  setWindowTitle(QStringLiteral("Diagnostica della stima"));
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("LabelSintesi"));
  summary_->setWordWrap(true);
  layout->addWidget(summary_);

  // The plot takes three parts of the height to the table's two.
  auto* split = new QSplitter(Qt::Vertical, this);
  plot_ = new ResidualPlot(split);
  table_ = new QTableWidget(split);
  table_->setObjectName(QStringLiteral("TabellaPunti"));
  // The table only shows results: no editing, whole rows selected.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  split->addWidget(plot_);
  split->addWidget(table_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);

  auto* buttons = new QHBoxLayout;
  savePng_ = new QPushButton(QStringLiteral("Salva grafico PNG…"), this);
  savePng_->setObjectName(QStringLiteral("CommandSalvaPng"));
  saveSvg_ = new QPushButton(QStringLiteral("Salva grafico SVG…"), this);
  saveSvg_->setObjectName(QStringLiteral("CommandSalvaSvg"));
  snoop_ = new QPushButton(QStringLiteral("Escludi i punti anomali e ricalcola…"), this);
  snoop_->setObjectName(QStringLiteral("CommandRicerca"));
  buttons->addWidget(savePng_);
  buttons->addWidget(saveSvg_);
  buttons->addStretch(1);
  buttons->addWidget(snoop_);
  layout->addLayout(buttons);
  connect(savePng_, &QPushButton::clicked, this, [this] { saveAs(false); });
  connect(saveSvg_, &QPushButton::clicked, this, [this] { saveAs(true); });
  // The window only forwards the request; its owner asks the question and re-runs.
  connect(snoop_, &QPushButton::clicked, this, &DiagnosticsWindow::snoopRequested);
  resize(720, 560);
  // Starts empty, with every button disabled, until diagnostics arrive.
  setDiagnostics(nullptr, '.');
}

void DiagnosticsWindow::setDiagnostics(const EstimationDiagnostics* d, char sep) {
  if (d == nullptr) {
    summary_->setText(QStringLiteral("Nessun risultato: eseguire il calcolo."));
    plot_->setPoints({}, sep);
    // Sorting is turned off before clearing, as fillTable does before filling.
    table_->setSortingEnabled(false);
    table_->clear();
    table_->setRowCount(0);
    table_->setColumnCount(0);
    savePng_->setEnabled(false);
    saveSvg_->setEnabled(false);
    snoop_->setEnabled(false);
    return;
  }
  summary_->setText(SummaryText(*d, sep));
  plot_->setPoints(PlotPoints(*d), sep);
  fillTable(*d, sep);
  // Saving follows whether the plot has points, so an isodetermined run cannot save an empty plot.
  const bool drawn = !plot_->points().empty();
  savePng_->setEnabled(drawn);
  saveSvg_->setEnabled(drawn);
  // Snooping is offered only when the run has not snooped yet and a used equation is suspect.
  snoop_->setEnabled(d->snoopEnd == SnoopEnd::NotAsked && HasSuspectUsedEquation(d->statistics));
}

void DiagnosticsWindow::fillTable(const EstimationDiagnostics& d, char sep) {
  const bool baarda = d.statistics.thresholds.test == OutlierTest::BaardaW;
  QStringList heads = {QStringLiteral("Punto"), QStringLiteral("Cod."), QStringLiteral("Res. Nord"),
                       QStringLiteral("Res. Est")};
  if (d.spatial) heads << QStringLiteral("Res. Quota");
  // The |w| column comes right after the residual heads: index 4 for plane runs, 5 for spatial
  // ones.
  const int wColumn = static_cast<int>(heads.size());
  heads << (baarda ? QStringLiteral("|w| max") : QStringLiteral("|tau| max")) << QStringLiteral("Comp.")
        << QStringLiteral("Esito");
  // With sorting on, each setItem could move rows and the row index below would land in the wrong
  // place.
  table_->setSortingEnabled(false);
  table_->clear();
  table_->setColumnCount(static_cast<int>(heads.size()));
  table_->setHorizontalHeaderLabels(heads);
  table_->setRowCount(static_cast<int>(d.points.size()));
  int row = 0;
  for (const DiagnosticsPoint& p : d.points) {
    int column = 0;
    table_->setItem(row, column++, new QTableWidgetItem(Q(DisplayedId(d, p.id))));
    table_->setItem(row, column++, new NumberItem(QString::number(p.code), p.code));
    // -1 marks no test value; in a NumberItem the blank cell then sorts below every |w|.
    double largest = -1;
    QString axisOfLargest;
    bool used = false, suspect = false, uncontrolled = false;
    // Residual cells fill consecutive columns in the order of p.components, under the Nord, Est
    // and Quota heads.
    for (const DiagnosticsComponent& c : p.components) {
      const EquationTest& t = d.statistics.equations[c.equation];
      const QString residual = t.residual ? Q(FormatMask(*t.residual, "#####0.000", sep)) : QString();
      table_->setItem(row, column++, new NumberItem(residual, t.residual.value_or(0.0)));
      // Keeps the largest |w| and its axis; on a tie the first component wins.
      if (t.w && std::fabs(*t.w) > largest) {
        largest = std::fabs(*t.w);
        axisOfLargest = Q(AxisName(c.axis));
      }
      used = used || t.used;
      suspect = suspect || t.suspect;
      uncontrolled = uncontrolled || t.uncontrolled;
    }
    table_->setItem(row, wColumn, new NumberItem(largest >= 0 ? Q(FormatMask(largest, "###0.00", sep)) : QString(),
                                                 largest));
    table_->setItem(row, wColumn + 1, new QTableWidgetItem(axisOfLargest));
    QString outcome;
    // Suspect outranks everything; then an unused point is a check point; a used point is marked
    // only if a component is uncontrolled, and left blank otherwise.
    if (suspect) {
      outcome = used ? QStringLiteral("SOSPETTO") : QStringLiteral("CONTROLLO SOSPETTO");
    } else if (!used) {
      outcome = QStringLiteral("CONTROLLO");
    } else if (uncontrolled) {
      outcome = QStringLiteral("NON CONTROLLATO");
    }
    auto* outcomeItem = new QTableWidgetItem(outcome);
    if (suspect) outcomeItem->setForeground(kSuspectColour);
    table_->setItem(row, wColumn + 2, outcomeItem);
    ++row;
  }
  table_->setSortingEnabled(true);
  // Descending by |w| puts the worst points first.
  table_->sortItems(wColumn, Qt::DescendingOrder);
  // After the sort, so that the headers leave room for its arrow.
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
}

void DiagnosticsWindow::saveAs(bool svg) {
  FileDialogRequest request;
  request.save = true;
  request.role = FileRole::Output;
  request.title = QStringLiteral("Salva il grafico dei residui");
  request.filters = {svg ? QStringLiteral("SVG (*.svg)") : QStringLiteral("PNG (*.png)")};
  request.defaultSuffix = svg ? QStringLiteral("svg") : QStringLiteral("png");
  // The dialog receives the objectName of the button that asked for it.
  request.buttonName = svg ? saveSvg_->objectName() : savePng_->objectName();
  const QString path = ToolWindow::askFile(this, request);
  // An empty path returns without saving.
  if (path.isEmpty()) return;
  if (svg) {
    saveSvg(path);
  } else {
    savePng(path);
  }
}

namespace {

// Bytes made in memory, put in place whole through a temporary file.
bool WriteWhole(const QString& path, const QByteArray& bytes, MessageSink& sink) {
  // Any failure in creating, writing or committing the temporary file shows one write-error
  // message with the file's error and returns false.
  const std::string target = path.toStdString();
  TemporaryFile file(target);
  if (!file.ok() || !file.Write({std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))}) ||
      !file.Commit()) {
    sink.Show(FileErrorMessage(FileAction::Write, target, ErrorText(file.error())));
    return false;
  }
  return true;
}

}  // namespace

bool DiagnosticsWindow::savePng(const QString& path) {
  // Example: a 500×400 plot expands to 600×450 (the larger of each side), then doubles to 1200×900
  // pixels.
  const QSize size = plot_->size().expandedTo(QSize(600, 450)) * 2;
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // Painting at scale 2 into half the image size keeps the layout of a 600×450 plot at twice the
    // resolution.
    painter.scale(2, 2);
    plot_->paint(painter, QRectF(0, 0, size.width() / 2.0, size.height() / 2.0));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return WriteWhole(path, bytes, sink_());
}

bool DiagnosticsWindow::saveSvg(const QString& path) {
  const QSize size = plot_->size().expandedTo(QSize(600, 450));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  // The view box equals the size, so one SVG unit is one pixel of the plot.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("Residui dei punti doppi"));
  {
    QPainter painter(&svg);
    plot_->paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return WriteWhole(path, bytes, sink_());
}

}  // namespace prisk
