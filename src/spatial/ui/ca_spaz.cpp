#include "spatial/ui/ca_spaz.hpp"

namespace prisk {

namespace {
ToolWindowSetup Setup() {
  ToolWindowSetup setup;
  setup.objectName = QStringLiteral("ca_spaz");
  setup.caption = QStringLiteral("Calcolo Parametri Spaziali");
  setup.heading = {QStringLiteral("Calcolo Parametri Spaziali")};
  setup.pathLimit = 70;
  setup.asciiExample = QStringLiteral("es_ca_spaz_as");
  setup.excelExample = QStringLiteral("es_ca_spaz_ex");
  setup.prepareOutputs = true;
  setup.resizable = false;
  setup.endsProgram = false;
  setup.commaBecomesPoint = false;
  return setup;
}
}  // namespace

ca_spaz::ca_spaz(QWidget* parent) : ToolWindow(Setup(), parent) {
  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"),
                          QStringLiteral("Text10"), FileRole::InputData, "DEI DATI"});
  report_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File di report"),
                          QStringLiteral("Text11"), FileRole::Output, "DEI RISULTATI"});
  parameters_ = addFileButton({QStringLiteral("Command6"), QStringLiteral("File dei parametri"),
                          QStringLiteral("Text12"), FileRole::Output, "DEI PARAMETRI"});
  finishSetup();
}

}  // namespace prisk
