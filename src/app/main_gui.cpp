// prisk3k: the desktop program. Starts on the main window, which opens the
// tool windows through the factories given here. With a grid portion file it
// opens the conversion window with that file loaded: the desktop entry runs
// "prisk3k FILE" for a double click on a *.GK? file. The help below is also
// what the manual page prisk3k(1) is made from (help2man).

#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "gridconv/ui/Prisk3k.hpp"
#include "plane/ui/Ap_piane.hpp"
#include "plane/ui/ca_piane.hpp"
#include "shell/platform_files.hpp"
#include "shell/ui/avvio.hpp"
#include "shell/ui/translations.hpp"
#include "shell/version.hpp"
#include "spatial/ui/Ap_spaz.hpp"
#include "spatial/ui/ca_spaz.hpp"

namespace {

constexpr const char* kHelp =
    "Usage: prisk3k [FILE]\n"
    "  or:  prisk3k --screenshot PNG [FILE]\n"
    "  or:  prisk3k [--screenshot PNG] --window NAME\n"
    "  or:  prisk3k --help | --version\n"
    "\n"
    "Starts the desktop program of Prisk3k on its main window: conversion of\n"
    "coordinates between ROMA40, ED50, ETRF89 and ETRF2000 through grid portion\n"
    "files, estimation and application of spatial and plane transformations.\n"
    "prisk3k-cli runs the same computations from the command line.\n"
    "\n"
    "  FILE              a grid portion file (*.GK1 ... *.GK9): the conversion\n"
    "                    window opens with it loaded, as if picked in its file\n"
    "                    list; with any other file the window opens and shows\n"
    "                    the message of the grid loader\n"
    "  --screenshot PNG  saves a picture of the open window (the main window,\n"
    "                    the conversion window with FILE, or the window of\n"
    "                    --window) to PNG half a second after the start, and\n"
    "                    exits\n"
    "  --window NAME     opens the window NAME at the start, as its menu command\n"
    "                    or its button would: Prisk3k, ca_spaz, Ap_spaz,\n"
    "                    ca_piane, Ap_piane (the tool windows), Infofrm (the\n"
    "                    about window), es_prisk_as, es_prisk_ex, es_ca_spaz_as,\n"
    "                    es_ca_spaz_ex, es_ap_spaz_as, es_ap_spaz_ex,\n"
    "                    es_ca_piane_as, es_ca_piane_ex, es_ap_piane_as,\n"
    "                    es_ap_piane_ex (the example windows, over their tool\n"
    "                    window) or avvio (the main window)\n"
    "  --help            prints this help and exits\n"
    "  --version         prints the version and exits\n"
    "\n"
    "The options of Qt (-platform NAME, -style NAME, ...) are taken as well.\n"
    "Exit status: 0 the program ended, 1 the picture could not be saved,\n"
    "2 usage error.\n";

constexpr int kExitUsage = 2;

int UsageError(const char* problem, const QString& argument = QString()) {
  std::fprintf(stderr, "prisk3k: %s%s (see prisk3k --help)\n", problem, qPrintable(argument));
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version before Qt starts: they need no display (help2man runs
  // them while the program is built).
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("prisk3k %s\n", prisk::kProgramVersion);
      return 0;
    }
  }
  // Ctrl+C in the terminal, a kill or a closed terminal end the program as
  // before, leaving no temporary file of a run behind.
  prisk::InstallTemporaryFileCleanup();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Prisk3k"));
  QApplication::setApplicationVersion(QString::fromLatin1(prisk::kProgramVersion));
  // The desktop entry prisk3k.desktop: its icon and name for the windows.
  QGuiApplication::setDesktopFileName(QStringLiteral("prisk3k"));
  // The file dialogs and the buttons of the boxes in the user's language.
  prisk::InstallQtTranslations();

  // Qt has taken its own options out of the arguments.
  QString screenshot;
  QString window;
  QString file;
  const QStringList args = QApplication::arguments();
  bool optionsEnded = false;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!optionsEnded && arg == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && arg == QLatin1String("--screenshot")) {
      if (i + 1 >= args.size()) return UsageError("--screenshot needs a file name");
      screenshot = args[++i];
    } else if (!optionsEnded && arg == QLatin1String("--window")) {
      if (i + 1 >= args.size()) return UsageError("--window needs a window name");
      window = args[++i];
      if (!prisk::avvio::windowNames().contains(window)) return UsageError("unknown window: ", window);
    } else if (!optionsEnded && arg.startsWith('-') && arg.size() > 1) {
      return UsageError("unknown option ", arg);
    } else if (file.isEmpty()) {
      file = arg;
    } else {
      return UsageError("one file at most: ", arg);
    }
  }

  // A grid file is loaded into the conversion window only.
  if (!file.isEmpty() && !window.isEmpty() && window != QLatin1String("Prisk3k"))
    return UsageError("a grid file opens the conversion window, not ", window);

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

  if (!file.isEmpty()) {
    // Once the event loop runs, so that a message of the loader shows over
    // the conversion window, as after a pick in its file list.
    QTimer::singleShot(0, &main, [&main, file] {
      main.openConversion();
      if (auto* conversion = qobject_cast<prisk::Prisk3k*>(main.openWindow())) conversion->OpenGridFile(file);
    });
  }
  QPointer<QWidget> named;
  if (!window.isEmpty() && file.isEmpty()) named = main.openWindowNamed(window);
  if (!screenshot.isEmpty()) {
    QTimer::singleShot(500, &main, [&main, &named, screenshot] {
      QWidget* shown = named != nullptr                ? named.data()
                       : main.openWindow() != nullptr ? main.openWindow()
                                                      : &main;
      const bool saved = shown->grab().save(screenshot, "PNG");
      if (!saved) std::fprintf(stderr, "prisk3k: cannot save %s\n", qPrintable(screenshot));
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
