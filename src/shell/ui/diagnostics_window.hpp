#pragma once
// The diagnostics of an estimation run as the two estimation windows show
// them, in a window of its own beside the estimation window (non-modal): the
// residual vector plot, the table of the points sortable by their largest
// |w|, the saving of the plot as PNG or SVG, and the button that asks for
// data snooping.
//
// Controls by objectName: "diagnostica" the window, LabelSintesi the line
// of the tests and their outcome, GraficoResidui the plot, TabellaPunti the
// table, CommandSalvaPng and CommandSalvaSvg the saving of the plot,
// CommandRicerca the data snooping (enabled when a used equation is suspect
// and the run did not snoop yet).
//
// The plot: every point at its position (east to the right, north up, one
// scale for both), its planimetric residual as an arrow and its height
// residual as a vertical green bar, both to the scale of the residual scale
// bar; a used point filled, a check point hollow, a suspect one red.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "adjustment/estimation_diagnostics.hpp"
#include "shell/messages.hpp"

class QLabel;
class QPainter;
class QPushButton;
class QTableWidget;

namespace prisk {

// One point of the plot.
struct ResidualPlotPoint {
  QString id;
  double x = 0, y = 0;           // position (east, north), one unit on both axes
  double north = 0, east = 0;    // residual, metres
  double up = 0;
  bool hasUp = false;            // a height residual (spatial tools)
  bool check = false;            // no component used
  bool suspect = false;
};

// The points of the plot from the diagnostics of a run (none when the
// system was isodetermined: it has no residuals).
std::vector<ResidualPlotPoint> PlotPoints(const EstimationDiagnostics& diagnostics);

class ResidualPlot : public QWidget {
  Q_OBJECT

 public:
  explicit ResidualPlot(QWidget* parent = nullptr);

  void setPoints(std::vector<ResidualPlotPoint> points, char decimalSeparator);
  const std::vector<ResidualPlotPoint>& points() const { return points_; }

  // Draws the plot into `area` of any paint device (the widget, an image,
  // an SVG file).
  void paint(QPainter& painter, const QRectF& area) const;
  // The length of the residual scale bar in metres, for the current points
  // and a plot of `area` (0 without points).
  double scaleBarMetres(const QRectF& area) const;

  QSize sizeHint() const override { return {480, 360}; }
  QSize minimumSizeHint() const override { return {240, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<ResidualPlotPoint> points_;
  char separator_ = '.';
};

class DiagnosticsWindow : public QWidget {
  Q_OBJECT

 public:
  // `sink` gives the message sink of the window that owns this one (the
  // warnings of a plot that cannot be saved).
  DiagnosticsWindow(std::function<MessageSink&()> sink, QWidget* parent = nullptr);

  // Shows the diagnostics of a run; nullptr empties the window.
  void setDiagnostics(const EstimationDiagnostics* diagnostics, char decimalSeparator);

  ResidualPlot* plot() const { return plot_; }
  QTableWidget* table() const { return table_; }

  // Saves the plot as PNG (raster, twice the window's size) or SVG, written
  // whole under a temporary name first; a failure shows the standard file
  // warning. True when saved.
  bool savePng(const QString& path);
  bool saveSvg(const QString& path);

 signals:
  // CommandRicerca: the owner asks the user, then re-runs with snooping.
  void snoopRequested();

 private:
  void fillTable(const EstimationDiagnostics& d, char sep);
  void saveAs(bool svg);

  std::function<MessageSink&()> sink_;
  QLabel* summary_ = nullptr;
  ResidualPlot* plot_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* savePng_ = nullptr;
  QPushButton* saveSvg_ = nullptr;
  QPushButton* snoop_ = nullptr;
};

}  // namespace prisk
