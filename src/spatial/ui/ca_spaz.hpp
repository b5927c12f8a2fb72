#pragma once
// The estimation window of the spatial parameters: the number of parameters,
// the departure and arrival ellipsoids (a user-defined one typed in), the
// three files, and the estimated parameters with their e.q.m. and sigma0.
//
// Controls by objectName: Option1(0..4) the variants, Option2(0..6) and
// Option3(0..6) the departure and arrival ellipsoids, Option4(0/1) the file
// kind, Command1 "Esegui", Command2 "Esci", Command3 "Esempio file dati",
// Command4/5/6 the data, report and parameter files with the path boxes
// Text10/11/12, Command7 the note on the e.q.m.; Text1..Text7 the values of
// Tx, Ty, Tz, Rx, Ry, Rz, S, Text21..Text27 their e.q.m., Text8 sigma0.
// The user-defined ellipsoids: entry boxes Text13 (a) and Text14 (1/f) with
// their display boxes Text15 and Text16 for the departure, Text17/Text18 and
// Text19/Text20 for the arrival; labels LabelA2/LabelInvF2 and
// LabelA3/LabelInvF3. The row labels LabelTx..LabelS, the "+/-" labels
// LabelPm1..LabelPm7, the units LabelUnit1..LabelUnit7, the variant caption
// LabelTrasformazione. Command8 "Diagnostica…" (EstimationWindow).

#include <QLineEdit>

#include <array>
#include <optional>
#include <vector>

#include "geodesy/ellipsoid.hpp"
#include "shell/ui/estimation_window.hpp"
#include "spatial/spatial_runs.hpp"

class QLabel;
class QRadioButton;

namespace prisk {

// A line edit that reports a click (the display boxes of the typed a and 1/f).
class ClickableLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class ca_spaz : public EstimationWindow {
  Q_OBJECT

 public:
  explicit ca_spaz(QWidget* parent = nullptr);

  int variantCount() const { return n_; }
  // The last successful run (points, estimate), empty before one.
  const SpatialEstimationResult& lastResult() const { return result_; }

 public slots:
  // "Esegui".
  void Run();

 protected:
  // Leaving an entry box of a or 1/f takes its value, typed or not.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One ellipsoid list with its user-entry boxes.
  struct EllipsoidPanel {
    bool departure = true;
    std::array<QRadioButton*, kEllipsoidTableSize> options{};
    QLabel* aLabel = nullptr;
    QLabel* invFLabel = nullptr;
    QLineEdit* aEntry = nullptr;
    QLineEdit* invFEntry = nullptr;
    ClickableLineEdit* aDisplay = nullptr;
    ClickableLineEdit* invFDisplay = nullptr;
    int index = 0;
    std::optional<double> a;     // typed and left, else absent
    std::optional<double> invF;
  };

  QWidget* BuildVariantFrame();
  QWidget* BuildEllipsoidFrame(EllipsoidPanel& panel, const QString& title, int optionGroup, int firstBox);
  QWidget* BuildParameterFrame();
  QWidget* BuildSigmaFrame();

  void AZZERA() override;
  void rerunWithSnooping() override;
  void ChooseVariant(int option);
  void ChooseEllipsoid(EllipsoidPanel& panel, int index);
  void HideUserEntry(EllipsoidPanel& panel);
  void LeaveEntry(EllipsoidPanel& panel, bool isA);
  void ReopenEntry(EllipsoidPanel& panel, bool isA);
  void ShowResults();
  // Runs the estimation of `request`; when it ends well, it becomes the
  // last request and its results are shown (ShowRun).
  void Estimate(const SpatialEstimationRequest& request);
  // The results shown, then the closing messages, then the diagnostics kept.
  void ShowRun();

  FileSlot* data_ = nullptr;        // "File dei dati" (Command4, path box Text10)

  int n_ = 7;
  std::array<QRadioButton*, 5> variants_{};
  QLabel* transformation_ = nullptr;
  EllipsoidPanel departure_;
  EllipsoidPanel arrival_;

  // Rows of the "Parametri" frame, by parameter position kTx..kS.
  std::array<QLabel*, kParameterCount> names_{};
  std::array<QLineEdit*, kParameterCount> values_{};
  std::array<QLabel*, kParameterCount> plusMinus_{};
  std::array<QLineEdit*, kParameterCount> eqm_{};
  std::array<QLabel*, kParameterCount> units_{};
  QLineEdit* sigma0_ = nullptr;

  SpatialEstimationResult result_;
  SpatialEstimationRequest lastRequest_;  // of result_
};

}  // namespace prisk
