// prisk3k: the desktop program. Starts on the main window, which opens the
// tool windows through the factories given here.
//
//   prisk3k                      the program
//   prisk3k --screenshot FILE    shows the main window, saves a picture of it
//                                to FILE (PNG) after half a second and exits

#include <QApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "gridconv/ui/Prisk3k.hpp"
#include "plane/ui/Ap_piane.hpp"
#include "plane/ui/ca_piane.hpp"
#include "shell/platform_files.hpp"
#include "shell/ui/avvio.hpp"
#include "spatial/ui/Ap_spaz.hpp"
#include "spatial/ui/ca_spaz.hpp"

int main(int argc, char** argv) {
  // Ctrl+C in the terminal, a kill or a closed terminal end the program as
  // before, leaving no temporary file of a run behind.
  prisk::InstallTemporaryFileCleanup();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Prisk3k"));

  QString screenshot;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--screenshot")) {
      if (i + 1 >= args.size()) {
        std::fputs("prisk3k: --screenshot needs a file name\n", stderr);
        return 2;
      }
      screenshot = args[++i];
    }
  }

  prisk::ToolWindowFactories factories;
  factories.conversion = [](QWidget* parent) -> prisk::ToolWindow* { return new prisk::Prisk3k(parent); };
  factories.spatialEstimation = [](QWidget* parent) -> prisk::ToolWindow* { return new prisk::ca_spaz(parent); };
  factories.spatialApplication = [](QWidget* parent) -> prisk::ToolWindow* { return new prisk::Ap_spaz(parent); };
  factories.planeEstimation = [](QWidget* parent) -> prisk::ToolWindow* { return new prisk::ca_piane(parent); };
  factories.planeApplication = [](QWidget* parent) -> prisk::ToolWindow* { return new prisk::Ap_piane(parent); };

  prisk::avvio main(std::move(factories));
  QObject::connect(&main, &prisk::avvio::programEndRequested, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  main.show();

  if (!screenshot.isEmpty()) {
    QTimer::singleShot(500, &main, [&main, screenshot] {
      const bool saved = main.grab().save(screenshot, "PNG");
      if (!saved) std::fprintf(stderr, "prisk3k: cannot save %s\n", qPrintable(screenshot));
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
