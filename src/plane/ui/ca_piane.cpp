/*
 * Builds the "Calcolo Parametri Piani" window and turns its choices into a plane estimation run.
 * Six radio buttons pick a PlaneVariant. Each variant has a bit mask in kRowsOfVariant that
 * decides which of the six parameter rows show, and kRows maps each row to the indices of its
 * value and e.q.m. in the estimate's texts. Run packs the file paths and settings into a
 * PlaneEstimationRequest, estimate runs it under a wait cursor, and showRun fills the visible rows
 * and keeps the request so rerunWithSnooping can repeat it. The constructor relies on the click
 * signal of its first selectVariant to set variant_ and draw the rows.
 */
#include "plane/ui/ca_piane.hpp"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "adjustment/diagnostics_files.hpp"
#include "plane/plane_runs.hpp"
#include "shell/ui/window_style.hpp"

namespace prisk {

namespace {
ToolWindowSetup Setup() {
  return {
      .objectName = QStringLiteral("ca_piane"),
      .caption = QStringLiteral("Calcolo Parametri Piani"),
      .heading = {QStringLiteral("Calcolo Parametri Piani")},
      .asciiExample = QStringLiteral("es_ca_piane_as"),
      .excelExample = QStringLiteral("es_ca_piane_ex"),
  };
}

// The rows of the "Parametri" frame, top to bottom, and their result texts.
struct RowDefinition {
  const char* label;
  int valueText;   // index of the value's ResultTexts entry
  int errorText;   // index of the e.q.m.'s entry
  // Whether the row gets an "m" label in grid column 2; only Tn and Te do, and the other rows
  // leave that cell empty and their unit pointer null.
  bool metres;
};
// Indexed by row, in the order of rows_ and of the bits of kRowsOfVariant; for example the S row
// (index 3) takes its value from texts[4] and its e.q.m. from texts[14].
constexpr RowDefinition kRows[6] = {
    {"Tn=", 2, 12, true}, {"Te=", 1, 11, true}, {"R =", 3, 13, false},
    {"S =", 4, 14, false}, {"Sn=", 6, 16, false}, {"Se=", 5, 15, false},
};

// Rows of each variant (bits 0..5: Tn, Te, R, S, Sn, Se).
constexpr unsigned kRowsOfVariant[kPlaneVariantCount] = {
    0b000100, 0b000011, 0b001011, 0b000111, 0b001111, 0b110111};

// Results are read-only and right-aligned; Qt::ClickFocus keeps them out of the tab order while a
// click can still focus them.
QLineEdit* ResultBox(const QString& name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setAlignment(Qt::AlignRight);
  box->setFocusPolicy(Qt::ClickFocus);
  box->setMinimumWidth(150);
  return box;
}

QLabel* Label(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}
}  // namespace

ca_piane::ca_piane(QWidget* parent) : EstimationWindow(Setup(), parent) {
  // "Numero dei parametri": the six variants and the kind of transformation.
  auto* variants = new QGroupBox(QStringLiteral("Numero dei parametri"), this);
  variants->setObjectName(QStringLiteral("FrameVariant"));
  auto* variantsLayout = new QHBoxLayout(variants);
  auto* optionColumn = new QVBoxLayout;
  // The button ids are the variant numbers 0..kPlaneVariantCount-1, so idClicked hands
  // variantChosen the number it turns back into a PlaneVariant.
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < kPlaneVariantCount; ++i) {
    auto* option = new QRadioButton(QString::fromUtf8(PlaneVariantCaption(static_cast<PlaneVariant>(i))), variants);
    option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
    group->addButton(option, i);
    optionColumn->addWidget(option);
    options_[static_cast<std::size_t>(i)] = option;
  }
  variantsLayout->addLayout(optionColumn);
  auto* kindColumn = new QVBoxLayout;
  kindColumn->addWidget(Label(QStringLiteral("Trasformazione"), QStringLiteral("LabelTrasformazione"), variants));
  variantKind_ = Label(QString(), QStringLiteral("LabelTipoTrasformazione"), variants);
  QStringList kinds;
  for (int i = 0; i < kPlaneVariantCount; ++i) kinds << QString::fromUtf8(PlaneVariantKind(static_cast<PlaneVariant>(i)));
  // ReserveTextRoom is given the kind text of every variant, not only the one shown at start.
  ReserveTextRoom(variantKind_, kinds);
  kindColumn->addWidget(variantKind_);
  kindColumn->addStretch(1);
  variantsLayout->addLayout(kindColumn);
  connect(group, &QButtonGroup::idClicked, this, &ca_piane::variantChosen);

  // "Parametri": one row per parameter, value and e.q.m.
  auto* params = new QGroupBox(QStringLiteral("Parametri"), this);
  params->setObjectName(QStringLiteral("FrameParameters"));
  auto* grid = new QGridLayout(params);
  grid->addWidget(Label(QStringLiteral("e. q. m."), QStringLiteral("LabelEqm"), params), 0, 4, Qt::AlignHCenter);
  // Grid row 0 holds the e.q.m. heading, so parameter i goes on grid row i + 1; value boxes are
  // named Text1..Text6 and e.q.m. boxes Text21..Text26.
  for (int i = 0; i < 6; ++i) {
    ParameterRow& row = rows_[static_cast<std::size_t>(i)];
    const RowDefinition& def = kRows[i];
    row.name = Label(QString::fromUtf8(def.label), QStringLiteral("LabelParameter%1").arg(i + 1), params);
    row.value = ResultBox(QStringLiteral("Text%1").arg(i + 1), params);
    row.plusMinus = Label(QStringLiteral("+/-"), QStringLiteral("LabelPlusMinus%1").arg(i + 1), params);
    row.error = ResultBox(QStringLiteral("Text%1").arg(i + 21), params);
    grid->addWidget(row.name, i + 1, 0);
    grid->addWidget(row.value, i + 1, 1);
    if (def.metres) {
      row.unit = Label(QStringLiteral("m"), QStringLiteral("LabelUnit%1").arg(i + 1), params);
      grid->addWidget(row.unit, i + 1, 2);
    }
    grid->addWidget(row.plusMinus, i + 1, 3);
    grid->addWidget(row.error, i + 1, 4);
    // The rows of every variant have their places from the start.
    for (QWidget* w : {static_cast<QWidget*>(row.value), static_cast<QWidget*>(row.plusMinus),
                       static_cast<QWidget*>(row.error), static_cast<QWidget*>(row.unit)})
      if (w != nullptr) RetainPlaceWhenHidden(w);
  }
  auto* sigmaRow = new QHBoxLayout;
  sigmaRow->addWidget(Label(QStringLiteral("Errore medio dell'unità di peso della trasformazione"),
                            QStringLiteral("LabelSigma0"), params));
  sigma0_ = ResultBox(QStringLiteral("Text8"), params);
  sigmaRow->addWidget(sigma0_);
  sigmaRow->addWidget(Label(QStringLiteral("m"), QStringLiteral("LabelUnitSigma0"), params));
  // Grid row 7, under the six parameter rows, spanning all five columns.
  grid->addLayout(sigmaRow, 7, 0, 1, 5);

  // The variants beside the parameters, under the files: the window is wide
  // rather than tall.
  auto* columns = new QHBoxLayout;
  columns->addWidget(variants);
  columns->addWidget(params, 1);
  bodyLayout()->addLayout(columns);
  bodyLayout()->addStretch(1);

  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"), QStringLiteral("Text10"),
                         FileRole::InputData, "DEI DATI"});
  report_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File di report"), QStringLiteral("Text11"),
                           FileRole::Output, "DEI RISULTATI"});
  parameters_ = addFileButton({QStringLiteral("Command6"), QStringLiteral("File dei parametri"),
                               QStringLiteral("Text12"), FileRole::Output, "DEI PARAMETRI"});

  auto* note = new QPushButton(QStringLiteral("Nota sulla significatività degli e.q.m."), this);
  note->setObjectName(QStringLiteral("Command7"));
  // Placed at position 2 of the shared button column rather than appended at its end.
  buttonColumn()->insertWidget(2, note);
  connect(note, &QPushButton::clicked, this, &EstimationWindow::ShowNote);
  addDiagnosticsButton();
  connect(runButton(), &QPushButton::clicked, this, &ca_piane::Run);

  // selectVariant must follow the idClicked connection: it works through the button's click, which
  // is what sets variant_, clears the boxes and shows that variant's rows.
  finishSetup();
  selectVariant(PlaneVariant::Similarity);
  forgetOutputChoices();
  // The constructor is the only place in this file that enables Run; showRun disables it after
  // each successful run.
  runButton()->setEnabled(true);
}

// Clicking, rather than assigning variant_, takes the same path as a user's choice, so the results
// are cleared and the rows redrawn too.
void ca_piane::selectVariant(PlaneVariant variant) {
  options_[static_cast<std::size_t>(variant)]->click();
}

// Empties every value, e.q.m. and sigma0 box, hidden rows included, and drops the diagnostics of
// the last run.
void ca_piane::AZZERA() {
  for (ParameterRow& row : rows_) {
    row.value->clear();
    row.error->clear();
  }
  sigma0_->clear();
  clearDiagnostics();
}

// A change of variant discards the shown results, which belong to the previous variant's rows.
void ca_piane::variantChosen(int index) {
  AZZERA();
  PlaneVariantFromNumber(index, variant_);
  options_[static_cast<std::size_t>(index)]->setChecked(true);
  showRows();
}

void ca_piane::showRows() {
  // Bit i of the mask is row i of kRows; for 0b001011 bits 0, 1 and 3 are set, so Tn, Te and S
  // show while R, Sn and Se are hidden.
  const unsigned shown = kRowsOfVariant[static_cast<int>(variant_)];
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const bool on = (shown >> i) & 1u;
    ParameterRow& row = rows_[i];
    // The name stays visible but greyed, while the boxes and "+/-" are hidden;
    // RetainPlaceWhenHidden from the constructor keeps the grid from shifting.
    row.name->setEnabled(on);
    row.value->setVisible(on);
    row.plusMinus->setVisible(on);
    row.error->setVisible(on);
    // The "m" labels follow the variant as a whole, not the row's bit: they show for every variant
    // except Rotation, even on a row whose boxes are hidden.
    if (row.unit != nullptr) row.unit->setVisible(variant_ != PlaneVariant::Rotation);
  }
  variantKind_->setText(QString::fromUtf8(PlaneVariantKind(variant_)));
}

void ca_piane::Run() {
  // A fresh request from the current file slots, file kind, variant and decimal separator; snoop
  // is not set here, only rerunWithSnooping sets it.
  PlaneEstimationRequest rq;
  rq.dataPath = data_->path;
  rq.reportPath = report_->path;
  rq.parameterPath = parameters_->path;
  rq.kind = fileKind();
  rq.variant = variant_;
  rq.decimalSeparator = decimalSeparator();
  rq.capacity = kPlaneEstimationCapacity;
  estimate(rq);
  // Called whether or not the estimation succeeded.
  forgetOutputChoices();
}

void ca_piane::rerunWithSnooping() {
  // Repeats the last shown run with the same files and settings, adding the snoop message to what
  // showRun shows.
  PlaneEstimationRequest rq = lastRequest_;
  rq.snoop = true;
  estimate(rq);
}

void ca_piane::estimate(const PlaneEstimationRequest& rq) {
  bool done = false;
  PlaneEstimate result;
  EstimationDiagnostics diagnostics;
  std::vector<PlaneDoublePoint> table;
  {
    // The inner block ends the wait cursor before any result or message is shown.
    WaitCursor wait;
    done = RunPlaneEstimation(rq, table, result, diagnostics, sink());
  }
  // Results are built in locals, so a failed run leaves table_, estimate_ and the shown values of
  // the last successful run as they were.
  if (!done) return;
  table_ = std::move(table);
  showRun(rq, std::move(result), std::move(diagnostics));
}

void ca_piane::showRun(const PlaneEstimationRequest& rq, PlaneEstimate estimate, EstimationDiagnostics diagnostics) {
  // Kept so that rerunWithSnooping repeats exactly this request.
  lastRequest_ = rq;
  estimate_ = std::move(estimate);
  // Clearing first leaves no text from an earlier run in rows the current variant hides; it also
  // clears diagnostics, which is why setDiagnostics comes last.
  AZZERA();
  // Rows follow variant_, the variant selected now, rather than rq.variant.
  const unsigned shown = kRowsOfVariant[static_cast<int>(variant_)];
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!((shown >> i) & 1u)) continue;
    rows_[i].value->setText(QString::fromStdString(estimate_.texts[kRows[i].valueText]));
    rows_[i].error->setText(QString::fromStdString(estimate_.texts[kRows[i].errorText]));
  }
  sigma0_->setText(QString::fromStdString(estimate_.texts[10]));
  sink().Show(PlaneEstimationSummary(estimate_));
  if (rq.snoop) sink().Show(SnoopMessage(diagnostics, rq.decimalSeparator));
  setDiagnostics(std::move(diagnostics));
  runButton()->setEnabled(false);
}

}  // namespace prisk
