/*
 * Shows a small feedback survey (two fixed choices and a free text) and sends the answers as an
 * e-mail through whatever mail program the desktop opens for a mailto link. mailBody turns the
 * current answers into plain text. onBSendenClicked puts that text and a fixed subject into the
 * link's query and hands the fully encoded link to Prompts. The dialog is accepted only when the
 * desktop took the link; otherwise an error is shown and the answers stay in place for another
 * try. "Schließen" rejects without sending anything.
 */
#include "ui/TUmfrageF.h"

#include "core/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

TUmfrageF::TUmfrageF(Prompts &prompts, QWidget *parent) : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("UmfrageF"));
    setWindowTitle(QStringLiteral("Umfrage zur Verbesserung des Programmes"));
    m_rating = new QComboBox(this);
    m_rating->setObjectName(QStringLiteral("CBZufrieden"));
    // Nothing is preselected, so an untouched box reports its first item; the same holds for
    // m_use.
    m_rating->addItems({QStringLiteral("sehr zufrieden"), QStringLiteral("zufrieden"),
                        QStringLiteral("weniger zufrieden"), QStringLiteral("unzufrieden")});
    m_use = new QComboBox(this);
    m_use->setObjectName(QStringLiteral("CBNutzung"));
    m_use->addItems({QStringLiteral("Mitgliederverwaltung"), QStringLiteral("Beiträge und Lastschriften"),
                     QStringLiteral("Kassenbuch"), QStringLiteral("Listen, Briefe und Etiketten"),
                     QStringLiteral("alles davon")});
    m_wishes = new QPlainTextEdit(this);
    m_wishes->setObjectName(QStringLiteral("MWuensche"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Wie zufrieden sind Sie mit Gildora?"), m_rating);
    form->addRow(QStringLiteral("Wofür nutzen Sie Gildora vor allem?"), m_use);
    form->addRow(QStringLiteral("Was sollen wir verbessern?"), m_wishes);
    auto *send = new QPushButton(QStringLiteral("Per E-Mail senden"), this);
    send->setObjectName(QStringLiteral("BSenden"));
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("BSchliessen"));
    // Sending is the only path that can accept; both buttons belong to this dialog, so the
    // connections end with it.
    connect(send, &QPushButton::clicked, this, &TUmfrageF::onBSendenClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Helfen Sie uns, Gildora besser zu machen."), this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 360);
}

QString TUmfrageF::mailBody() const
{
    // The three-argument arg substitutes in a single pass, so a "%1" typed into the wishes is left
    // as it is rather than replaced again. An empty wishes box still gives the heading line
    // followed by an empty line.
    return QStringLiteral("Zufriedenheit: %1\nNutzung: %2\nVerbesserungswünsche:\n%3\n")
        .arg(m_rating->currentText(), m_use->currentText(), m_wishes->toPlainText());
}

void TUmfrageF::onBSendenClicked()
{
    QUrl url(QStringLiteral("mailto:umfrage@gildora.de"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Umfrage Gildora"));
    query.addQueryItem(QStringLiteral("body"), mailBody());
    // QUrlQuery holds the raw values; FullyEncoded then percent-encodes newlines, umlauts and
    // reserved characters, so the body reaches the mail program as typed.
    url.setQuery(query);
    // On failure the dialog stays open with its answers; accept() runs only after the desktop
    // reported success.
    if (!m_prompts.openWithDesktop(url.toString(QUrl::FullyEncoded)))
        m_prompts.error(QStringLiteral("Es ist kein E-Mail-Programm eingerichtet, das die Umfrage versenden kann."));
    else
        accept();
}
