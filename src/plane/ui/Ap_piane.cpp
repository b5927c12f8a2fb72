#include "plane/ui/Ap_piane.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "gisruns/gis_module.hpp"
#include "plane/plane_runs.hpp"
#include "shell/ui/pictures.hpp"

namespace prisk {

namespace {
ToolWindowSetup Setup() {
  return {
      .objectName = QStringLiteral("Ap_piane"),
      .caption = QStringLiteral("Applicazione Parametri Piani"),
      .heading = {QStringLiteral("Applicazione Parametri Piani")},
      .asciiExample = QStringLiteral("es_ap_piane_as"),
      .excelExample = QStringLiteral("es_ap_piane_ex"),
      .resizable = true,
      .gisKind = true,
  };
}

// The value rows: parameter name of the set, label, grid position.
struct RowDefinition {
  const char* parameter;
  const char* label;
  int row, column;
};
constexpr RowDefinition kRows[6] = {
    {"TN", "TN=", 0, 0}, {"TE", "TE=", 1, 0}, {"R", "R =", 2, 0},
    {"S", "S =", 0, 4},  {"SN", "SN=", 1, 4}, {"SE", "SE=", 2, 4},
};
}  // namespace

Ap_piane::Ap_piane(QWidget* parent) : ToolWindow(Setup(), parent) {
  parameters_ = addFileButton({QStringLiteral("Command6"), QStringLiteral("File dei parametri"),
                               QStringLiteral("Text12"), FileRole::InputParameters, "DEI PARAMETRI"});
  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"), QStringLiteral("Text10"),
                         FileRole::InputData, "DEI DATI"});
  results_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File dei risultati"),
                            QStringLiteral("Text11"), FileRole::Output, "DEI RISULTATI"});

  // "Parametri selezionati": TN, TE, R on the left, S, SN, SE on the right.
  auto* frame = new QGroupBox(QStringLiteral("Parametri selezionati"), this);
  frame->setObjectName(QStringLiteral("FrameParameters"));
  auto* grid = new QGridLayout(frame);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const RowDefinition& def = kRows[i];
    ValueRow& row = rows_[i];
    row.name = new QLabel(QString::fromUtf8(def.label), frame);
    row.name->setObjectName(QStringLiteral("Label%1").arg(QString::fromUtf8(def.parameter)));
    row.value = new QLineEdit(frame);
    row.value->setObjectName(QStringLiteral("Text%1").arg(QString::fromUtf8(def.parameter)));
    row.value->setReadOnly(true);
    row.value->setAlignment(Qt::AlignRight);
    row.value->setFocusPolicy(Qt::ClickFocus);
    row.value->setMinimumWidth(150);
    grid->addWidget(row.name, def.row, def.column);
    grid->addWidget(row.value, def.row, def.column + 1);
    if (i < 2) {
      units_[i] = new QLabel(QStringLiteral("m"), frame);
      units_[i]->setObjectName(QStringLiteral("LabelUnit%1").arg(QString::fromUtf8(def.parameter)));
      grid->addWidget(units_[i], def.row, def.column + 2);
    }
  }
  grid->setColumnMinimumWidth(3, 24);
  // The window may be resized: the path boxes take the width it gains (a
  // longer path shows whole), the parameters keep their size at the top and
  // the height it gains stays below them.
  grid->setColumnStretch(6, 1);
  bodyLayout()->addWidget(frame);
  bodyLayout()->addStretch(1);

  // The emblem under "Esegui" and "Esci".
  auto* emblem = new QLabel(this);
  emblem->setObjectName(QStringLiteral("ImageEmblem"));
  emblem->setPixmap(EmblemPicture(64));
  emblem->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  buttonColumn()->insertWidget(buttonColumn()->indexOf(exitButton()) + 1, emblem);

  connect(runButton(), &QPushButton::clicked, this, &Ap_piane::Run);
  finishSetup();
  set_ = PlaneParameterSet{};
  runButton()->setEnabled(true);
}

void Ap_piane::clearValues() {
  for (ValueRow& row : rows_) {
    row.value->clear();
    row.value->setEnabled(true);
    row.name->setEnabled(true);
  }
  for (QLabel* unit : units_) unit->setEnabled(true);
}

void Ap_piane::fileKindChanged(FileKind) { clearValues(); }

void Ap_piane::fileButtonClicked(FileSlot& slot) {
  if (&slot == parameters_) {
    readParameterFile(slot);
  } else {
    ToolWindow::fileButtonClicked(slot);
  }
}

void Ap_piane::fileChosen(FileSlot& slot) {
  if (&slot == results_) runButton()->setEnabled(true);
}

std::vector<std::string> Ap_piane::sameFileLines(const FileSlot& input, const FileSlot& output) const {
  if (&input == parameters_) return {"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "};
  return ToolWindow::sameFileLines(input, output);
}

void Ap_piane::readParameterFile(FileSlot& slot) {
  clearValues();
  if (!chooseInputFile(slot)) return;
  WaitCursor wait;  // while reading; the dialog keeps the normal pointer
  // A read replaces the whole set: the new parameters, or none after an error.
  const FileKind kind = ParameterFileKind(fileKind(), slot.path);
  setFromText_ = kind == FileKind::Ascii;
  if (!ReadPlaneParameters(slot.path, kind, decimalSeparator(), sink(), set_)) {
    set_ = PlaneParameterSet{};
    return;
  }
  showParameters();
  runButton()->setEnabled(true);
}

void Ap_piane::showParameters() {
  const std::vector<std::string> names = PlaneParameterNames(set_.variant);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::string parameter = kRows[i].parameter;
    const bool used = std::find(names.begin(), names.end(), parameter) != names.end();
    rows_[i].name->setEnabled(used);
    rows_[i].value->setEnabled(used);
    if (used) {
      rows_[i].value->setText(QString::fromStdString(PlaneParameterDisplay(set_, parameter, decimalSeparator())));
    } else {
      rows_[i].value->clear();
    }
  }
  for (QLabel* unit : units_) unit->setEnabled(set_.variant != PlaneVariant::Rotation);
}

void Ap_piane::Run() {
  PlaneApplicationRequest rq;
  rq.parameterPath = parameters_->path;
  rq.dataPath = data_->path;
  rq.resultsPath = results_->path;
  rq.kind = fileKind();
  rq.decimalSeparator = decimalSeparator();
  rq.capacity = kPlaneApplicationCapacity;
  long count = 0;
  bool done = false;
  {
    WaitCursor wait;
    int shownStep = -1;
    const auto progress = [&](long i, long total) {
      // The bar runs over the points; it is redrawn once per percent. A
      // dataset's size may be unknown: the bar grows with it (setProgress).
      if (i == 1) beginProgress(static_cast<int>(total));
      const int step = static_cast<int>(i * 100 / std::max(total, i));
      if (step != shownStep || i == total) {
        shownStep = step;
        setProgress(static_cast<int>(i));
      }
    };
    if (fileKind() == FileKind::Gis) {
      // The summary is the run's own; a dataset streams through whatever its size.
      rq.capacity = SIZE_MAX;
      if (const GisRunsTable* runs = GisRuns(sink())) runs->plane(rq, set_, setFromText_, GisOptions{}, sink(), progress);
    } else {
      done = RunPlaneApplication(rq, set_, sink(), count, progress);
    }
  }
  if (done) sink().Show(PlaneApplicationSummary(set_, count, setFromText_));
  endProgress();
  runButton()->setEnabled(false);
}

}  // namespace prisk
