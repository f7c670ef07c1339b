/*
 * Asks for a second confirmation and then resets all program data through Reset::run. Cancelling
 * the question leaves the window open; a failed reset shows the error, adds that nothing was
 * deleted and also keeps the window open. Only a successful reset accepts the dialog and then
 * calls endProgram if it is set. Enter triggers "Abbrechen", never the reset.
 */
#include "ui/TZuruecksetzenF.h"

#include "core/Prompts.h"
#include "maintenance/Reset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TZuruecksetzenF::TZuruecksetzenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts)
{
    setObjectName(QStringLiteral("ZuruecksetzenF"));
    setWindowTitle(QStringLiteral("Gildora zurücksetzen"));
    auto *layout = new QVBoxLayout(this);
    const char *lines[] = {
        "Es werden alle Einstellungen, Kontostände, und Datenbankdateien",
        "gelöscht!",
        "Wenn Sie sicher sind, dass Sie alle Daten zurücksetzen wollen,",
        "drücken Sie bitte auf \"Zurücksetzen\"",
        "Bitte starten Sie das Programm danach neu!",
    };
    // Labels are named Label1 to Label5 in the order of the lines.
    int n = 1;
    for (const char *line : lines) {
        auto *l = new QLabel(QString::fromUtf8(line), this);
        l->setObjectName(QStringLiteral("Label%1").arg(n++));
        layout->addWidget(l);
    }
    auto *zuruecksetzen = new QPushButton(QStringLiteral("Zurücksetzen"), this);
    zuruecksetzen->setObjectName(QStringLiteral("BZuruecksetzen"));
    auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setObjectName(QStringLiteral("BAbbrechen"));
    // nothing irreversible on Enter
    zuruecksetzen->setAutoDefault(false);
    abbrechen->setDefault(true);
    connect(zuruecksetzen, &QPushButton::clicked, this, &TZuruecksetzenF::onZuruecksetzen);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(zuruecksetzen);
    buttons->addWidget(abbrechen);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window takes the size of its text and buttons and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TZuruecksetzenF::onZuruecksetzen()
{
    if (!m_prompts.confirm(QStringLiteral("Sind Sie sicher, dass Sie ALLE Daten löschen möchten? Betroffen ist die "
                                          "gesamte Datenbank und ALLE Eingaben!!")))
        return; // the window stays open
    QString error;
    if (!Reset::run(m_dm, m_settings, nullptr, &error)) {
        // without a copy of the current data nothing is deleted
        m_prompts.error(error + QStringLiteral("\nEs wurde nichts gelöscht."));
        return;
    }
    // The dialog is closed as accepted before the program is ended, so exec() has its result
    // first.
    accept();
    if (endProgram)
        endProgram();
}
