/*
 * Starts the Qt application with German locale and German Qt texts, builds the program around a
 * settings store and Qt prompts, and shows the main form. The event loop ends only through the
 * main form's endProgram signal. Afterwards a data folder error exits with 1, and otherwise
 * program.finish runs and any failure it reports is shown.
 */
#include "core/SettingsStore.h"
#include "ui/FontWarmUp.h"
#include "ui/Program.h"
#include "ui/QtPrompts.h"
#include "ui/TMainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    FontWarmUp fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gildora 2022 Profi"));
    QApplication::setApplicationVersion(QStringLiteral(GILDORA_VERSION));
    // Closing the last window does not end the loop; only endProgram, connected to quit below,
    // does.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt's own buttons and dialogs in German ("Ja", "Nein", "Abbrechen")
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    SettingsStore settings;
    QtPrompts prompts;
    Program program(settings, prompts);
    QObject::connect(program.mainForm.get(), &TMainForm::endProgram, &app, &QCoreApplication::quit);
    program.mainForm->setBookingsAfterShowing(true);
    program.mainForm->show();
    // finish runs only after the loop has returned, so saving happens once the windows are done.
    const int status = app.exec();
    if (!program.mainForm->dataFolderError().isEmpty())
        return 1; // already said

    QString error;
    if (!program.finish(&error)) {
        prompts.error(error);
        return 1;
    }
    return status;
}
