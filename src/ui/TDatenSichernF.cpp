/*
 * Offers one folder field to back the database up into and one to restore it from, each with a
 * chooser button and an action button. The chooser slots replace a field's text only when a folder
 * was picked. The action slots pass the field's path through Backup::withSeparator, show the
 * result back in the field and hand it to Backup::write or Backup::restore together with the data
 * module and settings. Success closes the dialog with accept, and a restore first calls restored;
 * failures are reported through Prompts.
 */
#include "ui/TDatenSichernF.h"

#include "core/Prompts.h"
#include "maintenance/Backup.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both fields start at the user's home folder in the platform's separator style; the slots convert
// back with fromNativeSeparators before a path reaches Backup.
QLineEdit *folderField(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(QDir::toNativeSeparators(QDir::homePath()), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true); // changed through the folder chooser only
    e->setMinimumWidth(360);
    return e;
}

} // namespace

TDatenSichernF::TDatenSichernF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts)
{
    setObjectName(QStringLiteral("DatenSichernF"));
    setWindowTitle(QStringLiteral("Datenbank sichern"));

    auto *label1 = new QLabel(QStringLiteral("Datenbank sichern in folgendes Verzeichnis"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_sichern = folderField("Edit1", this);
    auto *ordner1 = new QPushButton(QStringLiteral("..."), this);
    ordner1->setObjectName(QStringLiteral("BOrdner1"));
    ordner1->setToolTip(QStringLiteral("Verzeichnis wählen"));
    auto *sichern = new QPushButton(QStringLiteral("Sichern"), this);
    sichern->setObjectName(QStringLiteral("BSichern"));

    auto *label2 = new QLabel(QStringLiteral("Datenbank aus folgendem Verzeichnis zurücklesen:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_zuruecklesen = folderField("Edit2", this);
    auto *ordner2 = new QPushButton(QStringLiteral("..."), this);
    ordner2->setObjectName(QStringLiteral("BOrdner2"));
    ordner2->setToolTip(QStringLiteral("Verzeichnis wählen"));
    auto *zuruecklesen = new QPushButton(QStringLiteral("Zurücklesen"), this);
    zuruecklesen->setObjectName(QStringLiteral("BZuruecklesen"));

    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    // With auto-default off, no button becomes the default when it takes focus, so pressing Enter
    // does not start a backup or restore.
    for (QPushButton *b : {ordner1, sichern, ordner2, zuruecklesen, schliessen})
        b->setAutoDefault(false);

    connect(ordner1, &QPushButton::clicked, this, &TDatenSichernF::onOrdnerSichern);
    connect(ordner2, &QPushButton::clicked, this, &TDatenSichernF::onOrdnerZuruecklesen);
    connect(sichern, &QPushButton::clicked, this, &TDatenSichernF::onSichern);
    connect(zuruecklesen, &QPushButton::clicked, this, &TDatenSichernF::onZuruecklesen);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(label1, 0, 0, 1, 3);
    grid->addWidget(m_sichern, 1, 0);
    grid->addWidget(ordner1, 1, 1);
    grid->addWidget(sichern, 1, 2);
    // Row 2 holds no widget and only keeps a gap of at least 12 pixels between the backup part and
    // the restore part.
    grid->setRowMinimumHeight(2, 12);
    grid->addWidget(label2, 3, 0, 1, 3);
    grid->addWidget(m_zuruecklesen, 4, 0);
    grid->addWidget(ordner2, 4, 1);
    grid->addWidget(zuruecklesen, 4, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDatenSichernF::onOrdnerSichern()
{
    // The current field text is the chooser's starting folder; an empty answer, as from a
    // cancelled chooser, leaves the field as it was.
    const QString chosen = m_prompts.folder(QStringLiteral("Verzeichnis für die Sicherung wählen"), m_sichern->text());
    if (!chosen.isEmpty())
        m_sichern->setText(QDir::toNativeSeparators(chosen));
}

void TDatenSichernF::onOrdnerZuruecklesen()
{
    const QString chosen = m_prompts.folder(QStringLiteral("Verzeichnis der Sicherung wählen"), m_zuruecklesen->text());
    if (!chosen.isEmpty())
        m_zuruecklesen->setText(QDir::toNativeSeparators(chosen));
}

void TDatenSichernF::onSichern()
{
    const QString folder = Backup::withSeparator(QDir::fromNativeSeparators(m_sichern->text()));
    // The text is written back so the field shows exactly the folder Backup::write was given, also
    // when the write then fails.
    m_sichern->setText(QDir::toNativeSeparators(folder));
    QString error;
    if (!Backup::write(m_dm, m_settings, folder, &error)) {
        m_prompts.error(error);
        return; // the window stays for another folder
    }
    accept();
}

void TDatenSichernF::onZuruecklesen()
{
    const QString folder = Backup::withSeparator(QDir::fromNativeSeparators(m_zuruecklesen->text()));
    m_zuruecklesen->setText(QDir::toNativeSeparators(folder));
    // The field was already updated above, so a declined restore still leaves the normalised path
    // in it.
    if (!m_prompts.confirm(QStringLiteral("Beim Zurücklesen der Datenbank werden alle jetzigen Daten mit der "
                                          "zurückgelesenen Version überschrieben! Sind Sie sicher?")))
        return;
    QString error;
    const bool done = Backup::restore(m_dm, m_settings, folder, &error);
    // The error text is shown whether or not the restore succeeded, so Backup::restore may report
    // a problem and still return true; the dialog then closes as after a clean restore.
    if (!error.isEmpty())
        m_prompts.error(error);
    if (!done)
        return; // nothing was changed
    // restored may be unset; it runs only after a successful restore and before the dialog closes.
    if (restored)
        restored();
    accept();
}
