/*
 * Looks for the program's PDF manual, first beside the executable and then in the installed share
 * folder. It opens the manual with the desktop's viewer through Prompts and reports in German when
 * the file is missing or cannot be opened. helpButton ties a button to the same opening path.
 */
#include "ui/Manual.h"

#include "core/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

QString manualFileName()
{
    return QStringLiteral("Gildora Pro - Handbuch.pdf");
}

} // namespace

QString findManual(const QString &programDir)
{
    const QDir dir(programDir);
    const QString beside = dir.filePath(manualFileName());
    if (QFileInfo(beside).isFile())
        return beside;
    // For a program in /opt/x/bin this gives /opt/x/share/gildora/ plus the manual's name;
    // cleanPath removes the "..".
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral("../share/gildora/") + manualFileName()));
    if (QFileInfo(installed).isFile())
        return installed;
    return QString();
}

void openManual(Prompts &prompts)
{
    const QString path = findManual(QCoreApplication::applicationDirPath());
    if (path.isEmpty()) {
        // The message names only the location beside the program, though the share folder is
        // searched as well.
        const QString expected = QDir(QCoreApplication::applicationDirPath()).filePath(manualFileName());
        prompts.error(
            QStringLiteral("Das Handbuch „%1“ wurde nicht gefunden.").arg(QDir::toNativeSeparators(expected)));
        return;
    }
    if (!prompts.openWithDesktop(path))
        prompts.error(QStringLiteral("Das Handbuch „%1“ konnte nicht geöffnet werden: Es ist kein Programm zum "
                                     "Anzeigen von PDF-Dateien eingerichtet.")
                          .arg(QDir::toNativeSeparators(path)));
}

QPushButton *helpButton(Prompts &prompts, QWidget *parent, const QString &caption, const QString &toolTip)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QStringLiteral("BHilfe"));
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    // Prompts is captured by reference, so it must outlive the button.
    QObject::connect(button, &QPushButton::clicked, button, [&prompts]() { openManual(prompts); });
    return button;
}
