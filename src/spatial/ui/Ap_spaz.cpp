/*
 * Builds the window that applies a stored set of spatial parameters to a data file. The
 * constructor adds three file slots (parameters, data, results), two ellipsoid frames and a
 * parameter frame. The parameter file button goes to LoadParameters instead of the base handling,
 * so the file is read at once into loaded_ and shown by ShowParameters. Run puts the three paths,
 * the file kind and the decimal separator into a request and passes it, with loaded_, to the GIS
 * runs table or to RunSpatialApplication. Each run disables the run button; loading parameters or
 * choosing a results file enables it again.
 */
#include "spatial/ui/Ap_spaz.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "datafiles/formatting.hpp"
#include "datafiles/text_encoding.hpp"
#include "gisruns/gis_module.hpp"
#include "spatial/spatial_runs.hpp"

namespace prisk {

namespace {

// Fixed identity handed to the base ToolWindow. gisKind is set here and not in the estimation
// window, whose file kind has only two choices (Option4(0/1)) against three here.
ToolWindowSetup Setup() {
  return {
      .objectName = QStringLiteral("Ap_spaz"),
      .caption = QStringLiteral("Applicazione  Parametri Spaziali"),
      .heading = {QStringLiteral("Applicazione Parametri Spaziali")},
      .asciiExample = QStringLiteral("es_ap_spaz_as"),
      .excelExample = QStringLiteral("es_ap_spaz_ex"),
      .gisKind = true,
  };
}

// Turns the UTF-8 text that the formatting helpers return into a QString.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Both tables are indexed by parameter position kTx..kS, so their order must match those
// constants: BuildParameterFrame reads entry p for row p.
const char* const kNames[kParameterCount] = {"Tx=", "Ty=", "Tz=", "Rx=", "Ry=", "Rz=", "S="};
const char* const kKeys[kParameterCount] = {"Tx", "Ty", "Tz", "Rx", "Ry", "Rz", "S"};
// Mask for the rotations Rx..Rz: degrees, minutes, and seconds with four decimals.
const char kAngleMask[] = "#0\u00B0 #0' #0.0000''";

}  // namespace

// The order of the three addFileButton calls fixes the slot pointers used by fileButtonClicked,
// fileChosen and sameFileLines to tell the slots apart. The run button is enabled at the start,
// even with no parameters loaded.
Ap_spaz::Ap_spaz(QWidget* parent) : ToolWindow(Setup(), parent) {
  parameters_ = addFileButton({QStringLiteral("Command6"), QStringLiteral("File dei parametri"),
                               QStringLiteral("Text12"), FileRole::InputParameters, "DEI PARAMETRI"});
  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"), QStringLiteral("Text10"),
                         FileRole::InputData, "DEI DATI"});
  results_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File dei risultati"),
                            QStringLiteral("Text11"), FileRole::Output, "DEI RISULTATI"});

  auto* ellipsoids = new QWidget(this);
  auto* row = new QHBoxLayout(ellipsoids);
  row->setContentsMargins(0, 0, 0, 0);
  // The numbers 1 and 2 become the suffixes of LabelNome, LabelA and LabelInvF.
  row->addWidget(BuildEllipsoidFrame(QStringLiteral("Ellissoide di partenza"), 1, departure_));
  row->addWidget(BuildEllipsoidFrame(QStringLiteral("Ellissoide di arrivo"), 2, arrival_));
  bodyLayout()->addWidget(ellipsoids);
  bodyLayout()->addWidget(BuildParameterFrame());

  connect(runButton(), &QPushButton::clicked, this, &Ap_spaz::Run);
  finishSetup();
  runButton()->setEnabled(true);
}

// Fills labels with [0] the name across both columns, [1] a and [2] 1/f. ShowParameters relies on
// this order.
QWidget* Ap_spaz::BuildEllipsoidFrame(const QString& title, int number, std::array<QLabel*, 3>& labels) {
  auto* frame = new QGroupBox(title, this);
  auto* layout = new QGridLayout(frame);
  labels[0] = new QLabel(frame);
  labels[0]->setObjectName(QStringLiteral("LabelNome%1").arg(number));
  labels[0]->setAlignment(Qt::AlignCenter);
  labels[1] = new QLabel(frame);
  labels[1]->setObjectName(QStringLiteral("LabelA%1").arg(number));
  labels[2] = new QLabel(frame);
  labels[2]->setObjectName(QStringLiteral("LabelInvF%1").arg(number));
  layout->addWidget(labels[0], 0, 0, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("a ="), frame), 1, 0);
  layout->addWidget(labels[1], 1, 1, Qt::AlignRight);
  layout->addWidget(new QLabel(QStringLiteral("1/f ="), frame), 2, 0);
  layout->addWidget(labels[2], 2, 1, Qt::AlignRight);
  return frame;
}

// Grid row p holds parameter p. Only the translations (m) and the scale (ppm) get a unit label, so
// units_[kRx..kRz] stay null and every use checks for null.
QWidget* Ap_spaz::BuildParameterFrame() {
  auto* frame = new QGroupBox(QStringLiteral("Parametri selezionati"), this);
  auto* layout = new QGridLayout(frame);
  for (int p = kTx; p <= kS; ++p) {
    names_[p] = BoldLabel(QString::fromUtf8(kNames[p]), frame);
    names_[p]->setObjectName(QStringLiteral("Label") + QString::fromUtf8(kKeys[p]));
    values_[p] = new QLabel(frame);
    values_[p]->setObjectName(QStringLiteral("Value") + QString::fromUtf8(kKeys[p]));
    values_[p]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    values_[p]->setMinimumWidth(140);
    layout->addWidget(names_[p], p, 0);
    layout->addWidget(values_[p], p, 1);
    if (p <= kTz || p == kS) {
      units_[p] = new QLabel(p == kS ? QStringLiteral("ppm") : QStringLiteral("m"), frame);
      units_[p]->setObjectName(QStringLiteral("Unit") + QString::fromUtf8(kKeys[p]));
      layout->addWidget(units_[p], p, 2);
    }
  }
  return frame;
}

// Re-enables every row and empties all values and ellipsoid labels, so a new file choice or kind
// never shows the previous parameters. loaded_ is left as it is.
void Ap_spaz::ClearShown() {
  for (int p = kTx; p <= kS; ++p) {
    names_[p]->setEnabled(true);
    values_[p]->clear();
    if (units_[p] != nullptr) units_[p]->setEnabled(true);
  }
  for (auto* labels : {&departure_, &arrival_})
    for (QLabel* label : *labels) label->clear();
}

void Ap_spaz::fileKindChanged(FileKind) { ClearShown(); }

// When the clashing input is the parameter file, its own two message lines replace the base text.
std::vector<std::string> Ap_spaz::sameFileLines(const FileSlot& input, const FileSlot& output) const {
  if (&input == parameters_) return {"IL FILE DEI RISULTATI HA  ", "LO STESSO DEL FILE PARAMETRI  "};
  return ToolWindow::sameFileLines(input, output);
}

// The parameter button reads the file as soon as it is chosen, instead of only storing the path.
void Ap_spaz::fileButtonClicked(FileSlot& slot) {
  if (&slot == parameters_) {
    LoadParameters();
    return;
  }
  ToolWindow::fileButtonClicked(slot);
}

// Choosing a results file is one of the two ways to enable the run button again after a run.
void Ap_spaz::fileChosen(FileSlot& slot) {
  if (&slot == results_) runButton()->setEnabled(true);
}

void Ap_spaz::LoadParameters() {
  ClearShown();
  if (!chooseInputFile(*parameters_)) return;
  WaitCursor wait;  // over the read, not over the dialog
  // A read that fails leaves no parameters loaded, so that a run stops at
  // its validity check until a good file is read.
  parameterKind_ = ParameterFileKind(fileKind(), parameters_->path);
  // The kind is worked out from the window's kind and the path, and it is kept so that
  // ShowParameters knows whether the ellipsoid names need decoding.
  loaded_ = ReadSpatialParameterFile(parameterKind_, parameters_->path, decimalSeparator(), sink());
  if (!loaded_) return;
  ShowParameters(*loaded_);
  runButton()->setEnabled(true);
}

// Ellipsoid names are converted from CP1252 only for ASCII files. f is stored as a flattening and
// shown inverted: f = 1/298.257 shows 298.257, and f = 0 leaves the box empty. The variant found
// by set.n decides which rows are present. Absent rows are greyed and stay empty because
// LoadParameters cleared them first.
void Ap_spaz::ShowParameters(const SpatialParameterSet& set) {
  const char sep = decimalSeparator();
  auto text = [&](const std::string& read) { return Q(parameterKind_ == FileKind::Ascii ? Cp1252ToUtf8(read) : read); };
  auto inverse = [&](double f) { return f != 0.0 ? Q(FormatMask(1.0 / f, "0.000000000", sep)) : QString(); };
  departure_[0]->setText(text(set.departureName));
  arrival_[0]->setText(text(set.arrivalName));
  departure_[1]->setText(Q(FormatMask(set.departureA, "0000000.000", sep)));
  departure_[2]->setText(inverse(set.departureF));
  arrival_[1]->setText(Q(FormatMask(set.arrivalA, "0000000.000", sep)));
  arrival_[2]->setText(inverse(set.arrivalF));
  const SpatialVariant& variant = SpatialVariantByCount(set.n);
  for (int p = kTx; p <= kS; ++p) {
    const bool present = variant.Estimates(p);
    names_[p]->setEnabled(present);
    if (units_[p] != nullptr) units_[p]->setEnabled(present);
    if (!present) continue;
    const double x = set.parameters[p];
    if (p <= kTz) {
      values_[p]->setText(Q(FormatMask(x, "### ##0.000", sep)));
    } else if (p == kS) {
      // The scale is stored without units, so it is multiplied by 1e6 for ppm: 1.5e-6 shows
      // 1.5000.
      values_[p]->setText(Q(FormatMask(x * 1e6, "###0.0000", sep)));
    } else {
      values_[p]->setText(Q(AngleText(x, kAngleMask, sep)));
    }
  }
}

void Ap_spaz::Run() {
  SpatialApplicationRequest request;
  request.parameterPath = parameters_->path;
  request.dataPath = data_->path;
  request.resultsPath = results_->path;
  request.kind = fileKind();
  request.decimalSeparator = decimalSeparator();
  request.capacity = kSpatialPointCapacity;
  // The bar is started when the first point is reported, with the total then known. A run that
  // reports no point never starts it.
  request.progress = [this](long done, long total) {
    if (done == 1) beginProgress(static_cast<int>(total));
    setProgress(static_cast<int>(done));
  };
  {
    WaitCursor wait;
    // The GIS path runs only when GisRuns returns a table; otherwise nothing is run.
    if (fileKind() == FileKind::Gis) {
      // A dataset streams through whatever its size; its size may be unknown.
      request.capacity = kNoCapacity;
      if (const GisRunsTable* runs = GisRuns(sink())) runs->spatial(request, loaded_, GisOptions{}, sink());
    } else {
      // The applied points are collected into this local vector and are not kept after the call.
      std::vector<SpatialPoint> points;
      RunSpatialApplication(request, loaded_, sink(), points);
    }
  }
  // After every run the user loads parameters or chooses a results file again.
  endProgress();
  runButton()->setEnabled(false);
}

}  // namespace prisk
