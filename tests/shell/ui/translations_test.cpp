// Qt's own texts follow the locale: on an Italian system the file dialog's
// buttons and its question before replacing a file are in Italian; on an
// English one they stay as Qt writes them.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "shell/ui/tool_window.hpp"
#include "shell/ui/translations.hpp"

using namespace prisk;

namespace {

// The texts of the buttons of a save dialog made as the tool windows make it.
QStringList SaveDialogButtons() {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  FileDialogRequest request = FileDialogFor(FileRole::Output, FileKind::Ascii);
  request.title = QStringLiteral("File dei risultati");
  PrepareFileDialog(dialog, request);
  QStringList texts;
  for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
    texts << button->text().remove(QLatin1Char('&'));
  texts.sort();
  return texts;
}

const char kReplace[] = "%1 already exists.\nDo you want to replace it?";

}  // namespace

class TranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void italianSystem() {
    QTranslator* translator = InstallQtTranslations(QLocale(QLocale::Italian, QLocale::Italy));
    QVERIFY2(translator != nullptr, "qtbase_it.qm not found (Debian package qt6-translations-l10n)");
    QCOMPARE(SaveDialogButtons(), (QStringList{"Annulla", "Salva"}));
    const QString question = QCoreApplication::translate("QFileDialog", kReplace);
    QVERIFY2(question != QLatin1String(kReplace) && question.contains(QLatin1String("%1")), qPrintable(question));
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }

  void englishSystem() {
    QCOMPARE(InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates)), nullptr);
    QCOMPARE(SaveDialogButtons(), (QStringList{"Cancel", "Save"}));
    QCOMPARE(QCoreApplication::translate("QFileDialog", kReplace), QLatin1String(kReplace));
  }
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
