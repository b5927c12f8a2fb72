#include "gridconv/ui/Prisk3k.hpp"

namespace prisk {

namespace {
ToolWindowSetup Setup() {
  ToolWindowSetup setup;
  setup.objectName = QStringLiteral("Prisk3k");
  setup.caption = QStringLiteral("Prisk3k");
  setup.heading = {QStringLiteral("Conversione"), QStringLiteral("Sistemi")};
  setup.pathLimit = 55;
  setup.asciiExample = QStringLiteral("es_prisk_as");
  setup.excelExample = QStringLiteral("es_prisk_ex");
  setup.prepareOutputs = false;
  setup.resizable = false;
  setup.endsProgram = true;
  setup.commaBecomesPoint = true;
  return setup;
}
}  // namespace

Prisk3k::Prisk3k(QWidget* parent) : ToolWindow(Setup(), parent) {
  data_ = addFileButton({QStringLiteral("Command4"), QStringLiteral("File dei dati"),
                          QStringLiteral("Text10"), FileRole::InputData, "DI INPUT"});
  results_ = addFileButton({QStringLiteral("Command5"), QStringLiteral("File dei risultati"),
                          QStringLiteral("Text11"), FileRole::Output, "DI OUTPUT"});
  finishSetup();
}

}  // namespace prisk
