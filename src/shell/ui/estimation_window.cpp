#include "shell/ui/estimation_window.hpp"

#include <QPushButton>

namespace prisk {

void EstimationWindow::fileKindChanged(FileKind) { AZZERA(); }

void EstimationWindow::fileButtonClicked(FileSlot& slot) {
  AZZERA();
  ToolWindow::fileButtonClicked(slot);
}

void EstimationWindow::fileChosen(FileSlot& slot) {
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

}  // namespace prisk
