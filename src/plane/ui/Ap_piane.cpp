#include "plane/ui/Ap_piane.hpp"

namespace prisk {

namespace {
ToolWindowSetup Setup() {
  ToolWindowSetup setup;
  setup.objectName = QStringLiteral("Ap_piane");
  setup.caption = QStringLiteral("Applicazione Parametri Piani");
  setup.heading = {QStringLiteral("Applicazione Parametri Piani")};
  setup.pathLimit = 70;
  setup.asciiExample = QStringLiteral("es_ap_piane_as");
  setup.excelExample = QStringLiteral("es_ap_piane_ex");
  setup.prepareOutputs = true;
  setup.resizable = true;
  setup.endsProgram = false;
  setup.commaBecomesPoint = false;
  return setup;
}
}  // namespace

Ap_piane::Ap_piane(QWidget* parent) : ToolWindow(Setup(), parent) {
  parameters_ = addFileButton({QStringLiteral("Command6"), QStringLiteral("File dei parametri"),
                          QStringLiteral("Text12"), FileRole::InputParameters, "DEI PARAMETRI"});
  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"),
                          QStringLiteral("Text10"), FileRole::InputData, "DEI DATI"});
  results_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File dei risultati"),
                          QStringLiteral("Text11"), FileRole::Output, "DEI RISULTATI"});
  finishSetup();
}

}  // namespace prisk
