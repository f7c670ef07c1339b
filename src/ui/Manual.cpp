#include "ui/Manual.h"

#include "core/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

void openManual(Prompts &prompts)
{
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Gildora Pro - Handbuch.pdf"));
    if (!QFileInfo::exists(path)) {
        prompts.error(QStringLiteral("Das Handbuch „%1“ wurde nicht gefunden.").arg(QDir::toNativeSeparators(path)));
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
    QObject::connect(button, &QPushButton::clicked, button, [&prompts]() { openManual(prompts); });
    return button;
}
