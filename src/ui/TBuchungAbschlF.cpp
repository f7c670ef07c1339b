/*
 * Warns that closing a booking year cannot be undone, then runs the year closing when the user
 * agrees. The Ja button hands the data module, settings and booking rules to YearClosing::close.
 * On success the dialog is accepted; on failure it stays open so the user can still cancel.
 */
#include "ui/TBuchungAbschlF.h"

#include "bookkeeping/YearClosing.h"
#include "core/Prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TBuchungAbschlF::TBuchungAbschlF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, BookingRules &rules,
                                 QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts), m_rules(rules)
{
    setObjectName(QStringLiteral("BuchungAbschlF"));
    setWindowTitle(QStringLiteral("Jahresabschluss durchführen"));
    auto *text1 = new QLabel(
        QStringLiteral(
            "Der Gildora 2007 kann bei Bedarf Buchungsjahre abschließen. Dies geschieht derart, dass eine neue "
            "Datenbankdatei für die Buchungen angelegt wird. Die alte Datenbankdatei kann daher nicht mehr geöffnet "
            "werden! "),
        this);
    text1->setObjectName(QStringLiteral("LText1"));
    auto *text2 = new QLabel(
        QStringLiteral(
            "Daher muss ungedingt vorher ein Ausdruck aller relevanten Daten erfolgen, da diese danach nicht mehr zur "
            "Verfügung stehen. Außerdem beginnen die Buchungsnummern wieder bei 1 und die Kontostände werden "
            "gelöscht."),
        this);
    text2->setObjectName(QStringLiteral("LText2"));
    // Both notes wrap at a fixed width of 520, so the dialog's width does not depend on the text
    // length.
    for (QLabel *l : {text1, text2}) {
        l->setWordWrap(true);
        l->setFixedWidth(520);
    }
    auto *ja = new QPushButton(
        QStringLiteral("JA, ich habe die Hinweise gelesen und möchte ein neues Buchungsjahr anlegen"), this);
    ja->setObjectName(QStringLiteral("BJa"));
    auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setObjectName(QStringLiteral("BAbbrechen"));
    // nothing irreversible on Enter
    ja->setAutoDefault(false);
    // Abbrechen is the default button and Ja is not, so Enter cancels instead of starting the
    // closing.
    abbrechen->setDefault(true);
    connect(ja, &QPushButton::clicked, this, &TBuchungAbschlF::onBJaClicked);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text1);
    layout->addWidget(text2);
    layout->addSpacing(8);
    layout->addWidget(ja);
    layout->addWidget(abbrechen);
    // The fixed size constraint makes the dialog take exactly the size its layout needs; the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TBuchungAbschlF::onBJaClicked()
{
    QString error;
    // A failed closing leaves the dialog open.
    if (!YearClosing::close(m_dm, m_settings, m_rules, &error)) {
        // Only a non-empty error text produces a message box.
        if (!error.isEmpty())
            m_prompts.error(error);
        return; // nothing closed; the window stays for "Abbrechen"
    }
    accept();
}
