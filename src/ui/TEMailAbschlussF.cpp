/*
 * Shows a finished text in a read-only box with a close button; showText fills the box and runs
 * the dialog modally, and text reads the box back.
 */
#include "ui/TEMailAbschlussF.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TEMailAbschlussF::TEMailAbschlussF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EMailAbschlussF"));
    setWindowTitle(QStringLiteral("E-Mail-Verarbeitung abgeschlossen"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    auto *close = new QPushButton(QStringLiteral(" Schließen"), this);
    close->setObjectName(QStringLiteral("BSchliessen"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addLayout(buttons);
    resize(480, 360);
}

void TEMailAbschlussF::showText(const QString &text)
{
    m_memo->setPlainText(text);
    // exec blocks until Schließen accepts the dialog or it is closed another way.
    exec();
}

QString TEMailAbschlussF::text() const
{
    return m_memo->toPlainText();
}
