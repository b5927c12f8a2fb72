#pragma once
// ca_piane, "Calcolo Parametri Piani": estimation of a plane transformation
// (1 to 5 parameters) from a file of double points, with its report and
// parameter file. A thin window over RunPlaneEstimation; the frame (file
// kind, file buttons, example window, "Esegui"/"Esci") comes from ToolWindow,
// "Diagnostica…" (Command8) from EstimationWindow.

#include <array>
#include <vector>

#include "plane/plane_adjustment.hpp"
#include "plane/plane_runs.hpp"
#include "shell/ui/estimation_window.hpp"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace prisk {

class ca_piane : public EstimationWindow {
  Q_OBJECT

 public:
  explicit ca_piane(QWidget* parent = nullptr);

  PlaneVariant variant() const { return variant_; }
  // Presses the option button Option1(variant).
  void selectVariant(PlaneVariant variant);

  // The double points and the results of the last successful run.
  const std::vector<PlaneDoublePoint>& table() const { return table_; }
  const PlaneEstimate& estimate() const { return estimate_; }

 public slots:
  void Run();        // "Esegui" (Command1)

 protected:

 private:
  // One row of the "Parametri" frame: Tn, Te, R, S, Sn, Se.
  struct ParameterRow {
    QLabel* name = nullptr;
    QLineEdit* value = nullptr;
    QLabel* unit = nullptr;  // "m" of Tn and Te
    QLabel* plusMinus = nullptr;
    QLineEdit* error = nullptr;
  };

  void AZZERA() override;
  void rerunWithSnooping() override;
  // Runs the estimation of `request`; when it ends well, its double points
  // are kept and its results shown (showRun).
  void estimate(const PlaneEstimationRequest& request);
  // Shows the results of a successful run and its messages.
  void showRun(const PlaneEstimationRequest& request, PlaneEstimate estimate, EstimationDiagnostics diagnostics);
  void variantChosen(int index);
  void showRows();

  FileSlot* data_ = nullptr;        // "File dei dati" (Command4, path box Text10)

  std::array<QRadioButton*, kPlaneVariantCount> options_{};
  QLabel* variantKind_ = nullptr;
  std::array<ParameterRow, 6> rows_{};
  QLineEdit* sigma0_ = nullptr;  // Text8

  PlaneVariant variant_ = PlaneVariant::Similarity;
  std::vector<PlaneDoublePoint> table_;
  PlaneEstimate estimate_;
  PlaneEstimationRequest lastRequest_;  // of estimate_
};

}  // namespace prisk
