/*
 * Implements what the estimation windows share: enabling the run button once both output files are
 * chosen, clearing results on every file action, the note on the e.q.m. and the diagnostics of the
 * last run. diagnostics_ holds those diagnostics, and setDiagnostics and clearDiagnostics keep the
 * Diagnostica button and any open DiagnosticsWindow in step with it. The diagnostics window is
 * created on the first ShowDiagnostics and deletes itself on close; the QPointer then reads null
 * and it is rebuilt next time. Its snooping request comes back to AskSnooping, which asks through
 * the installed provider or a message box and, on yes, calls rerunWithSnooping.
 */
#include "shell/ui/estimation_window.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/diagnostics_window.hpp"

namespace prisk {

namespace {

// Process-wide; while empty, AskWithABox asks the question.
QuestionProvider g_questions;

bool AskWithABox(QWidget* parent, const Message& question) {
  std::unique_ptr<QMessageBox> box = MakeMessageBox(question, parent);
  box->setIcon(QMessageBox::Question);
  box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box->button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
  // No is the default, so Enter does not replace the output files.
  box->setDefaultButton(QMessageBox::No);
  // An overridden (busy) cursor is replaced by an arrow while the box waits, then restored, so the
  // user can answer.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const bool yes = box->exec() == QMessageBox::Yes;
  if (busy) QApplication::restoreOverrideCursor();
  return yes;
}

}  // namespace

// The diagnostics window is a child of this one and goes with it.
EstimationWindow::~EstimationWindow() = default;

// Null before the first ShowDiagnostics and after the window closes.
DiagnosticsWindow* EstimationWindow::diagnosticsWindow() const { return diagnosticsWindow_.data(); }

void EstimationWindow::setQuestionProvider(QuestionProvider provider) { g_questions = std::move(provider); }

void EstimationWindow::fileKindChanged(FileKind) { AZZERA(); }

void EstimationWindow::fileButtonClicked(FileSlot& slot) {
  // Results are cleared before the base class handles the click.
  AZZERA();
  ToolWindow::fileButtonClicked(slot);
}

void EstimationWindow::fileChosen(FileSlot& slot) {
  // The run button is enabled when the second of the two outputs is chosen, in either order;
  // choosing the same one twice does not enable it.
  if (&slot == report_) {
    if (parametersChosen_) runButton()->setEnabled(true);
    reportChosen_ = true;
  } else if (&slot == parameters_) {
    if (reportChosen_) runButton()->setEnabled(true);
    parametersChosen_ = true;
  }
}

void EstimationWindow::ShowNote() {
  sink().Information({"Nella valutazione dell'affidabilità del risultato è opportuno tener",
                      "presente che il valore dell'errore quadratico dell'unità di peso e",
                      "l'entità dei residui delle equazioni (questi ultimi riportati nel file",
                      "dei risultati) assumono maggiore importanza rispetto ai valori",
                      "degli e.q.m. dei parametri che possono essere negativamente",
                      "influenzati dalla geometria del problema."},
                     "NOTA SUGLI ERRORI QUADRATICI MEDI");
}

void EstimationWindow::addDiagnosticsButton() {
  diagnosticsButton_ = new QPushButton(QStringLiteral("Diagnostica…"), this);
  diagnosticsButton_->setObjectName(QStringLiteral("Command8"));
  diagnosticsButton_->setToolTip(
      QStringLiteral("Residui, test dei punti, affidabilità e covarianza dell'ultimo calcolo"));
  diagnosticsButton_->setEnabled(false);
  // Under the note button, or under "Esci" when there is none.
  QPushButton* note = findChild<QPushButton*>(QStringLiteral("Command7"));
  // Inserts after the note button, or after the exit button when there is no note.
  const int at = note != nullptr ? buttonColumn()->indexOf(note) : buttonColumn()->indexOf(exitButton());
  buttonColumn()->insertWidget(at + 1, diagnosticsButton_);
  connect(diagnosticsButton_, &QPushButton::clicked, this, &EstimationWindow::ShowDiagnostics);
}

void EstimationWindow::setDiagnostics(EstimationDiagnostics diagnostics) {
  diagnostics_ = std::move(diagnostics);
  if (diagnosticsButton_ != nullptr) diagnosticsButton_->setEnabled(true);
  // Refreshes the diagnostics window only if it is open.
  if (diagnosticsWindow_) diagnosticsWindow_->setDiagnostics(&*diagnostics_, decimalSeparator());
}

void EstimationWindow::clearDiagnostics() {
  diagnostics_.reset();
  if (diagnosticsButton_ != nullptr) diagnosticsButton_->setEnabled(false);
  if (diagnosticsWindow_) diagnosticsWindow_->setDiagnostics(nullptr, decimalSeparator());
}

void EstimationWindow::ShowDiagnostics() {
  if (!diagnosticsWindow_) {
    // The sink is fetched through this window at each use; the diagnostics window is its child.
    diagnosticsWindow_ = new DiagnosticsWindow([this]() -> MessageSink& { return sink(); }, this);
    diagnosticsWindow_->setAttribute(Qt::WA_DeleteOnClose);
    connect(diagnosticsWindow_, &DiagnosticsWindow::snoopRequested, this, &EstimationWindow::AskSnooping);
  }
  diagnosticsWindow_->setDiagnostics(diagnostics_ ? &*diagnostics_ : nullptr, decimalSeparator());
  diagnosticsWindow_->show();
  diagnosticsWindow_->raise();
  diagnosticsWindow_->activateWindow();
}

void EstimationWindow::AskSnooping() {
  // Ignores the request unless diagnostics still exist and still hold a suspect used equation.
  if (!diagnostics_ || !HasSuspectUsedEquation(diagnostics_->statistics)) return;
  Message question;
  question.icon = MessageIcon::Plain;
  question.lines = {"RIPETERE IL CALCOLO ESCLUDENDO UNO ALLA VOLTA",
                    "I PUNTI CON IL TEST OLTRE IL VALORE CRITICO?",
                    "I FILE DI REPORT, DEI PARAMETRI E DELLA DIAGNOSTICA",
                    "SARANNO SOSTITUITI"};
  // The question sits over the diagnostics window when it is open.
  QWidget* parent = diagnosticsWindow_ ? static_cast<QWidget*>(diagnosticsWindow_.data()) : this;
  const bool yes = g_questions ? g_questions(parent, question) : AskWithABox(parent, question);
  if (yes) rerunWithSnooping();
}

}  // namespace prisk
