#pragma once
// Qt's own texts in the user's language: the file dialogs, their buttons and
// the question before an existing file is replaced, the buttons of the
// message boxes. The program's own texts are Italian already; these come
// from Qt's translation catalogues (Debian: qt6-translations-l10n).

#include <QLocale>

class QTranslator;

namespace prisk {

// Installs on the application Qt's catalogue for the first language of
// `locale` that has one (qtbase_it.qm for an Italian system), from the folder
// Qt keeps its translations in. Returns the translator, owned by the
// application, or nullptr when no catalogue fits (an English system, or the
// catalogues not installed): Qt's texts then stay in English.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale::system());

}  // namespace prisk
