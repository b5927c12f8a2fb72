/*
 * Builds the estimation window: the user picks a number of parameters, the departure and arrival
 * ellipsoids (typing a and 1/f for a user-defined one) and three files, and Run estimates the
 * transformation. Radio groups drive ChooseVariant and ChooseEllipsoid, and both first empty the
 * results through AZZERA. Typed values pass through LeaveEntry into each panel's optional a and
 * invF, which Run hands to ChosenEllipsoid. Estimate stores result_ and lastRequest_ only when the
 * estimation succeeds; rerunWithSnooping reuses lastRequest_, and ShowRun fills the boxes and
 * diagnostics from result_.
 */
#include "spatial/ui/ca_spaz.hpp"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "adjustment/diagnostics_files.hpp"
#include "datafiles/formatting.hpp"
#include "datafiles/plain_text_reader.hpp"
#include "shell/ui/window_style.hpp"

namespace prisk {

namespace {

// No gisKind here, so this window offers two file kinds instead of the three of the application
// window.
ToolWindowSetup Setup() {
  return {
      .objectName = QStringLiteral("ca_spaz"),
      .caption = QStringLiteral("Calcolo Parametri Spaziali"),
      .heading = {QStringLiteral("Calcolo Parametri Spaziali")},
      .asciiExample = QStringLiteral("es_ca_spaz_as"),
      .excelExample = QStringLiteral("es_ca_spaz_ex"),
  };
}

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Result boxes are read-only and take no focus, so Tab never stops on them.
QLineEdit* ResultBox(QWidget* parent, const QString& name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setAlignment(Qt::AlignRight);
  box->setFocusPolicy(Qt::NoFocus);
  box->setMinimumWidth(140);
  return box;
}

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Indexed by parameter position kTx..kS; BuildParameterFrame reads entry p for parameter p.
const char* const kParameterNames[kParameterCount] = {"Tx=", "Ty=", "Tz=", "Rx=", "Ry=", "Rz=", "S="};
const char* const kParameterLabelNames[kParameterCount] = {"LabelTx", "LabelTy", "LabelTz", "LabelRx",
                                                           "LabelRy", "LabelRz", "LabelS"};

const char kAngleBoxMask[] = "#0\u00B0 #0' #0.0000''";

}  // namespace

// The base handling runs first so the press behaves as in any line edit; clicked then lets the
// display box reopen its entry box.
void ClickableLineEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  emit clicked();
}

// Here the parameter file has the Output role, as the estimation writes it; in the application
// window it is an input.
ca_spaz::ca_spaz(QWidget* parent) : EstimationWindow(Setup(), parent) {
  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"), QStringLiteral("Text10"),
                         FileRole::InputData, "DEI DATI"});
  report_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File di report"), QStringLiteral("Text11"),
                           FileRole::Output, "DEI RISULTATI"});
  parameters_ = addFileButton({QStringLiteral("Command6"), QStringLiteral("File dei parametri"),
                               QStringLiteral("Text12"), FileRole::Output, "DEI PARAMETRI"});

  // The flag picks the departure or arrival caption column of the ellipsoid table in
  // BuildEllipsoidFrame.
  departure_.departure = true;
  arrival_.departure = false;
  auto* ellipsoids = new QWidget(this);
  auto* ellipsoidRow = new QHBoxLayout(ellipsoids);
  ellipsoidRow->setContentsMargins(0, 0, 0, 0);
  // optionGroup 2 and 3 give Option2/Option3 and LabelA2/LabelA3. firstBox 13 and 17 give
  // Text13..Text16 and Text17..Text20, each as a, 1/f, then their two display boxes.
  ellipsoidRow->addWidget(BuildEllipsoidFrame(departure_, QStringLiteral("Ellissoide di partenza"), 2, 13), 1);
  ellipsoidRow->addWidget(BuildEllipsoidFrame(arrival_, QStringLiteral("Ellissoide di arrivo"), 3, 17), 1);
  auto* footnote = new QLabel(Q(std::string(kGrs80Footnote)), this);
  footnote->setObjectName(QStringLiteral("LabelNota"));
  footnote->setStyleSheet(QStringLiteral("color: red;"));

  // Two columns, so that the window fits a laptop's screen: the choices
  // (parameters, ellipsoids) on the left; the files and the results on the
  // right.
  auto* choices = new QVBoxLayout;
  choices->addWidget(BuildVariantFrame());
  choices->addWidget(ellipsoids);
  choices->addWidget(footnote);
  choices->addStretch(1);
  auto* results = new QVBoxLayout;
  // The base's files frame is taken out of the body layout so it can sit at the top of the right
  // column.
  bodyLayout()->removeWidget(filesFrame());
  results->addWidget(filesFrame());
  results->addWidget(BuildParameterFrame());
  results->addWidget(BuildSigmaFrame());
  results->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(choices);
  columns->addLayout(results, 1);
  bodyLayout()->addLayout(columns);

  auto* note = new QPushButton(QStringLiteral("Nota sulla significatività degli e.q.m."), this);
  note->setObjectName(QStringLiteral("Command7"));
  buttonColumn()->addWidget(note);
  connect(note, &QPushButton::clicked, this, &EstimationWindow::ShowNote);
  addDiagnosticsButton();
  connect(runButton(), &QPushButton::clicked, this, &ca_spaz::Run);

  // The window opens on 7 parameters, GRS80 -> Hayford, "MS-Excel".
  variants_[4]->setChecked(true);
  ChooseVariant(4);
  departure_.options[kGrs80Index]->setChecked(true);
  ChooseEllipsoid(departure_, kGrs80Index);
  arrival_.options[kHayfordIndex]->setChecked(true);
  ChooseEllipsoid(arrival_, kHayfordIndex);
  finishSetup();
  // Called after finishSetup, so the output files start unchosen, as they are after every run.
  forgetOutputChoices();
  runButton()->setEnabled(true);
}

// Button ids 0..4 equal the option index given to SpatialVariantByOption. idToggled also fires for
// the button being unchecked, so the checked test makes ChooseVariant run once per change.
// ReserveTextRoom sizes the caption for all five transformation names, so the layout stays fixed
// when the variant changes.
QWidget* ca_spaz::BuildVariantFrame() {
  auto* frame = new QGroupBox(QStringLiteral("Numero dei parametri"), this);
  auto* layout = new QHBoxLayout(frame);
  auto* options = new QVBoxLayout;
  auto* group = new QButtonGroup(frame);
  for (int i = 0; i < 5; ++i) {
    auto* option = new QRadioButton(QString::fromUtf8(SpatialVariantByOption(i).caption), frame);
    option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
    group->addButton(option, i);
    options->addWidget(option);
    variants_[i] = option;
  }
  connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) ChooseVariant(id);
  });
  layout->addLayout(options);
  auto* right = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Trasformazione"), frame);
  title->setAlignment(Qt::AlignCenter);
  transformation_ = BoldLabel(QString(), frame);
  transformation_->setObjectName(QStringLiteral("LabelTrasformazione"));
  transformation_->setAlignment(Qt::AlignCenter);
  QStringList kinds;
  for (int i = 0; i < 5; ++i) kinds << QString::fromUtf8(SpatialVariantByOption(i).transformation);
  ReserveTextRoom(transformation_, kinds);
  right->addStretch();
  right->addWidget(title);
  right->addWidget(transformation_);
  right->addStretch();
  layout->addLayout(right);
  return frame;
}

// One radio per table row, with button id equal to the table index that ChooseEllipsoid stores.
// GRS80 is red to match the red footnote. The panel is a member of the window, so the captured
// pointer p stays valid for as long as the connections do.
QWidget* ca_spaz::BuildEllipsoidFrame(EllipsoidPanel& panel, const QString& title, int optionGroup,
                                      int firstBox) {
  auto* frame = new QGroupBox(title, this);
  auto* layout = new QGridLayout(frame);
  auto* group = new QButtonGroup(frame);
  const auto& table = EllipsoidTable();
  for (int i = 0; i < kEllipsoidTableSize; ++i) {
    const std::string_view caption = panel.departure ? table[i].departureCaption : table[i].arrivalCaption;
    auto* option = new QRadioButton(Q(std::string(caption)), frame);
    option->setObjectName(QStringLiteral("Option%1(%2)").arg(optionGroup).arg(i));
    if (i == kGrs80Index) option->setStyleSheet(QStringLiteral("color: red;"));
    group->addButton(option, i);
    layout->addWidget(option, i, 0, 1, 3);
    panel.options[i] = option;
  }
  EllipsoidPanel* p = &panel;
  connect(group, &QButtonGroup::idToggled, this, [this, p](int id, bool checked) {
    if (checked) ChooseEllipsoid(*p, id);
  });

  panel.aLabel = new QLabel(QStringLiteral("a ="), frame);
  panel.aLabel->setObjectName(QStringLiteral("LabelA%1").arg(optionGroup));
  panel.invFLabel = new QLabel(QStringLiteral("1/f ="), frame);
  panel.invFLabel->setObjectName(QStringLiteral("LabelInvF%1").arg(optionGroup));
  panel.aEntry = new QLineEdit(frame);
  panel.aEntry->setObjectName(QStringLiteral("Text%1").arg(firstBox));
  panel.invFEntry = new QLineEdit(frame);
  panel.invFEntry->setObjectName(QStringLiteral("Text%1").arg(firstBox + 1));
  panel.aDisplay = new ClickableLineEdit(frame);
  panel.aDisplay->setObjectName(QStringLiteral("Text%1").arg(firstBox + 2));
  panel.invFDisplay = new ClickableLineEdit(frame);
  panel.invFDisplay->setObjectName(QStringLiteral("Text%1").arg(firstBox + 3));
  // The display boxes only show the taken value; a click on one reopens the entry box
  // (ReopenEntry).
  for (QLineEdit* display : {static_cast<QLineEdit*>(panel.aDisplay), static_cast<QLineEdit*>(panel.invFDisplay)}) {
    display->setReadOnly(true);
    display->setAlignment(Qt::AlignRight);
  }
  // Each value's entry box and display box share one place (one of them is
  // shown at a time), kept while the ellipsoid is a named one.
  layout->addWidget(panel.aLabel, kEllipsoidTableSize, 0);
  layout->addWidget(panel.aEntry, kEllipsoidTableSize, 1);
  layout->addWidget(panel.aDisplay, kEllipsoidTableSize, 1);
  layout->addWidget(panel.invFLabel, kEllipsoidTableSize + 1, 0);
  layout->addWidget(panel.invFEntry, kEllipsoidTableSize + 1, 1);
  layout->addWidget(panel.invFDisplay, kEllipsoidTableSize + 1, 1);
  layout->setColumnStretch(1, 1);
  // Keeps each hidden box's place, so switching between entry and display boxes, or to a named
  // ellipsoid, leaves the rows where they are.
  for (QWidget* w : {static_cast<QWidget*>(panel.aLabel), static_cast<QWidget*>(panel.invFLabel),
                     static_cast<QWidget*>(panel.aEntry), static_cast<QWidget*>(panel.invFEntry),
                     static_cast<QWidget*>(panel.aDisplay), static_cast<QWidget*>(panel.invFDisplay)})
    RetainPlaceWhenHidden(w);
  // Room for the longest value the display boxes show.
  const QFontMetrics metrics(panel.aDisplay->font());
  for (QLineEdit* box : {panel.aEntry, panel.invFEntry, static_cast<QLineEdit*>(panel.aDisplay),
                         static_cast<QLineEdit*>(panel.invFDisplay)})
    box->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("-0 000 000 000.000")) + 16);

  // Enter moves on: a -> 1/f -> "Esegui". Leaving a box takes its value.
  connect(panel.aEntry, &QLineEdit::returnPressed, this, [p] { p->invFEntry->setFocus(); });
  // Enter in the 1/f box moves the focus to the run button; that focus move then takes the 1/f
  // value.
  connect(panel.invFEntry, &QLineEdit::returnPressed, this, [this] { runButton()->setFocus(); });
  // Focus leaving a box counts too, even when nothing was typed into it
  // (an empty box gives 0): eventFilter.
  panel.aEntry->installEventFilter(this);
  panel.invFEntry->installEventFilter(this);
  // editingFinished and FocusOut can both reach LeaveEntry for one leave. The first call hides the
  // entry box, so the second stops at its guard.
  connect(panel.aEntry, &QLineEdit::editingFinished, this, [this, p] { LeaveEntry(*p, true); });
  connect(panel.invFEntry, &QLineEdit::editingFinished, this, [this, p] { LeaveEntry(*p, false); });
  connect(panel.aDisplay, &ClickableLineEdit::clicked, this, [this, p] { ReopenEntry(*p, true); });
  connect(panel.invFDisplay, &ClickableLineEdit::clicked, this, [this, p] { ReopenEntry(*p, false); });
  // Every panel starts with its user boxes hidden and its values absent.
  HideUserEntry(panel);
  return frame;
}

QWidget* ca_spaz::BuildParameterFrame() {
  auto* frame = new QGroupBox(QStringLiteral("Parametri"), this);
  auto* layout = new QGridLayout(frame);
  layout->addWidget(BoldLabel(QStringLiteral("e. q. m."), frame), 0, 4, Qt::AlignCenter);
  for (int p = kTx; p <= kS; ++p) {
    const int row = p + 1;
    names_[p] = BoldLabel(QString::fromUtf8(kParameterNames[p]), frame);
    names_[p]->setObjectName(QString::fromUtf8(kParameterLabelNames[p]));
    values_[p] = ResultBox(frame, QStringLiteral("Text%1").arg(p + 1));
    plusMinus_[p] = new QLabel(QStringLiteral("+/-"), frame);
    plusMinus_[p]->setObjectName(QStringLiteral("LabelPm%1").arg(p + 1));
    eqm_[p] = ResultBox(frame, QStringLiteral("Text%1").arg(p + 21));
    for (QWidget* w : {static_cast<QWidget*>(values_[p]), static_cast<QWidget*>(plusMinus_[p]),
                       static_cast<QWidget*>(eqm_[p])})
      RetainPlaceWhenHidden(w);
    layout->addWidget(names_[p], row, 0);
    layout->addWidget(values_[p], row, 1);
    layout->addWidget(plusMinus_[p], row, 3);
    layout->addWidget(eqm_[p], row, 4);
    if (p <= kTz || p == kS) {
      units_[p] = new QLabel(p == kS ? QStringLiteral("ppm") : QStringLiteral("m"), frame);
      units_[p]->setObjectName(QStringLiteral("LabelUnit%1").arg(p + 1));
      RetainPlaceWhenHidden(units_[p]);
      layout->addWidget(units_[p], row, 2);
    }
  }
  return frame;
}

QWidget* ca_spaz::BuildSigmaFrame() {
  auto* frame = new QGroupBox(this);
  auto* layout = new QHBoxLayout(frame);
  auto* label = new QLabel(QStringLiteral("Errore medio dell'unità di peso della trasformaz."), frame);
  label->setStyleSheet(QStringLiteral("color: blue;"));
  sigma0_ = ResultBox(frame, QStringLiteral("Text8"));
  QFont font = sigma0_->font();
  font.setBold(true);
  sigma0_->setFont(font);
  layout->addWidget(label);
  layout->addWidget(sigma0_);
  layout->addWidget(new QLabel(QStringLiteral("metri"), frame));
  return frame;
}

// Empties every value, e.q.m. and sigma0 box and the diagnostics. It is called on every choice
// change, so results never sit beside choices they were not computed from.
void ca_spaz::AZZERA() {
  for (int p = kTx; p <= kS; ++p) {
    values_[p]->clear();
    eqm_[p]->clear();
  }
  sigma0_->clear();
  clearDiagnostics();
}

// The loop starts at kRx, so the translation rows are never hidden here. Name labels of unused
// parameters stay in place but greyed, while their boxes are hidden. n_ goes into the next
// request.
void ca_spaz::ChooseVariant(int option) {
  AZZERA();
  const SpatialVariant& variant = SpatialVariantByOption(option);
  n_ = variant.n;
  for (int p = kRx; p <= kS; ++p) {
    const bool shown = variant.Estimates(p);
    names_[p]->setEnabled(shown);
    values_[p]->setVisible(shown);
    plusMinus_[p]->setVisible(shown);
    eqm_[p]->setVisible(shown);
  }
  // Only units_[kS] is touched, one of the four non-null unit labels.
  units_[kS]->setVisible(variant.Estimates(kS));
  transformation_->setText(QString::fromUtf8(variant.transformation));
}

// Resets a and invF too, so choosing the user ellipsoid again starts with no values instead of the
// last ones typed.
void ca_spaz::HideUserEntry(EllipsoidPanel& panel) {
  for (QWidget* w : {static_cast<QWidget*>(panel.aLabel), static_cast<QWidget*>(panel.invFLabel),
                     static_cast<QWidget*>(panel.aEntry), static_cast<QWidget*>(panel.invFEntry),
                     static_cast<QWidget*>(panel.aDisplay), static_cast<QWidget*>(panel.invFDisplay)})
    w->hide();
  panel.aEntry->clear();
  panel.invFEntry->clear();
  panel.aDisplay->clear();
  panel.invFDisplay->clear();
  panel.a.reset();
  panel.invF.reset();
}

// Only the user-defined index shows the entry boxes, with the focus on a. The display boxes stay
// hidden until LeaveEntry takes a value.
void ca_spaz::ChooseEllipsoid(EllipsoidPanel& panel, int index) {
  AZZERA();
  HideUserEntry(panel);
  panel.index = index;
  if (index != kUserEllipsoidIndex) return;
  panel.aLabel->show();
  panel.invFLabel->show();
  panel.aEntry->show();
  panel.invFEntry->show();
  panel.aEntry->setFocus();
}

// Stores the parsed value into the panel and swaps the entry box for its display box. The guard
// returns when the value was already taken (the entry box is hidden) or when a named ellipsoid is
// chosen.
void ca_spaz::LeaveEntry(EllipsoidPanel& panel, bool isA) {
  QLineEdit* entry = isA ? panel.aEntry : panel.invFEntry;
  ClickableLineEdit* display = isA ? panel.aDisplay : panel.invFDisplay;
  // An empty box is still parsed and stored, so leaving it gives 0, as the header notes.
  if (entry->isHidden() || panel.index != kUserEllipsoidIndex) return;  // already taken
  // A decimal comma reads as a point, as in every data file: "298,257"
  // must not silently become 298.
  const double value = ParseNumber(entry->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
  // A value beyond the range of a double stays out of the display box, as
  // a value not entered (the run then refuses the ellipsoid).
  const auto shown = [&](const char* mask) {
    // A non-finite value is still stored in the panel; only its display text is left empty.
    return std::isfinite(value) ? Q(FormatMask(value, mask, decimalSeparator())) : QString();
  };
  if (isA) {
    panel.a = value;
    display->setText(shown("# ### ##0.000"));
  } else {
    panel.invF = value;
    display->setText(shown("##0.000 000 000"));
  }
  entry->hide();
  display->show();
}

// Only a real leave counts: losing focus to another application or to a popup does not. The event
// always goes on to the base filter, so it is never swallowed.
bool ca_spaz::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Switching to another application or opening a context menu is no
    // leaving of the box.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      for (EllipsoidPanel* panel : {&departure_, &arrival_}) {
        if (watched == panel->aEntry) LeaveEntry(*panel, true);
        if (watched == panel->invFEntry) LeaveEntry(*panel, false);
      }
    }
  }
  return ToolWindow::eventFilter(watched, event);
}

// The entry box keeps its last text, and the panel keeps its value until the box is left again.
void ca_spaz::ReopenEntry(EllipsoidPanel& panel, bool isA) {
  QLineEdit* entry = isA ? panel.aEntry : panel.invFEntry;
  ClickableLineEdit* display = isA ? panel.aDisplay : panel.invFDisplay;
  display->hide();
  entry->show();
  entry->setFocus();
}

// The ClearFlags destructor runs on every exit, including the early returns when an ellipsoid is
// refused, so both output files must be chosen again after any attempt.
void ca_spaz::Run() {
  // Whatever the outcome, both output files must be chosen anew.
  struct ClearFlags {
    ca_spaz* w;
    ~ClearFlags() { w->forgetOutputChoices(); }
  } clearFlags{this};

  // ChosenEllipsoid gets the index and the typed values, absent if never taken, and reports
  // through sink() when it returns nothing.
  const std::optional<Ellipsoid> departure =
      ChosenEllipsoid(true, departure_.index, departure_.a, departure_.invF, sink());
  if (!departure) return;
  const std::optional<Ellipsoid> arrival = ChosenEllipsoid(false, arrival_.index, arrival_.a, arrival_.invF, sink());
  if (!arrival) return;

  SpatialEstimationRequest request;
  request.dataPath = data_->path;
  request.reportPath = report_->path;
  request.parameterPath = parameters_->path;
  request.kind = fileKind();
  request.n = n_;
  request.departure = *departure;
  request.arrival = *arrival;
  request.decimalSeparator = decimalSeparator();
  request.capacity = kDoublePointCapacity;
  Estimate(request);
}

// Repeats the last successful request with snoop set. If that run succeeds, lastRequest_ becomes
// the snooping request, so ShowRun adds the snoop message.
void ca_spaz::rerunWithSnooping() {
  SpatialEstimationRequest request = lastRequest_;
  request.snoop = true;
  Estimate(request);
}

// The result goes into a local first and is moved into result_ only on success. A failed run
// leaves result_ and lastRequest_ as they were. The wait cursor covers only the estimation, not
// the messages shown after it.
void ca_spaz::Estimate(const SpatialEstimationRequest& request) {
  bool ok = false;
  {
    WaitCursor wait;
    SpatialEstimationResult result;
    ok = RunSpatialEstimation(request, sink(), result);
    if (ok) result_ = std::move(result);
  }
  if (!ok) return;
  lastRequest_ = request;
  ShowRun();
}

// ShowResults calls AZZERA, which clears the diagnostics, so setDiagnostics must come after it or
// the new diagnostics would be wiped.
void ca_spaz::ShowRun() {
  // The results in their boxes first, then the closing messages over them.
  ShowResults();
  sink().Show(SpatialEstimationSummary(result_));
  if (lastRequest_.snoop) sink().Show(SnoopMessage(result_.diagnostics, lastRequest_.decimalSeparator));
  setDiagnostics(result_.diagnostics);
  runButton()->setEnabled(false);
}

// The variant comes from the estimate's own count e.n, not from the current n_. When the estimate
// is isodetermined, only the values are filled and the e.q.m. and sigma0 boxes stay empty.
void ca_spaz::ShowResults() {
  const SpatialEstimate& e = result_.estimate;
  const char sep = decimalSeparator();
  const SpatialVariant& variant = SpatialVariantByCount(e.n);
  AZZERA();
  for (int p = kTx; p <= kS; ++p) {
    if (!variant.Estimates(p)) continue;
    if (p <= kTz) {
      values_[p]->setText(Q(FormatMask(e.parameters[p], "### ##0.000", sep)));
      if (!e.isodetermined) eqm_[p]->setText(Q(FormatMask(e.eqm[p], "### ##0.000", sep)));
    } else if (p == kS) {
      // The scale and its e.q.m. are multiplied by 1e6 for ppm: 2.5e-6 shows 2.5000.
      values_[p]->setText(Q(FormatMask(e.parameters[p] * 1e6, "###0.0000", sep)));
      if (!e.isodetermined) eqm_[p]->setText(Q(FormatMask(e.eqm[p] * 1e6, "###0.0000", sep)));
    } else {
      values_[p]->setText(Q(AngleText(e.parameters[p], kAngleBoxMask, sep)));
      if (!e.isodetermined) eqm_[p]->setText(Q(AngleText(e.eqm[p], kAngleBoxMask, sep)));
    }
  }
  if (!e.isodetermined) sigma0_->setText(Q(FormatMask(e.sigma0, "### ##0.000", sep)));
}

}  // namespace prisk
