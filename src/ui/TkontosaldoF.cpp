/*
 * Shows the balance texts from BalanceOverview in a dialog whose only widget is a close button.
 * showEvent fetches the texts from the settings at each showing and makes the window taller if
 * they need more room. paintEvent then draws each text at its own coordinates over a white
 * background.
 */
#include "ui/TkontosaldoF.h"

#include "core/SettingsStore.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TkontosaldoF::TkontosaldoF(SettingsStore &settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("kontosaldoF"));
    setWindowTitle(QStringLiteral("Kontosalden"));
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    schliessen->setDefault(true);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(schliessen);
    // the balances are drawn above the button
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(bottom);
    resize(520, 360);
}

void TkontosaldoF::showEvent(QShowEvent *event)
{
    m_texts = BalanceOverview::texts(m_settings);
    // room for every line
    const int lines = int(m_texts.size() / 2);
    const int needed =
        BalanceOverview::kFirstY + lines * BalanceOverview::kLineStep + 30 + layout()->sizeHint().height();
    if (height() < needed)
        resize(width(), needed);
    QDialog::showEvent(event);
    // Repaints with the new texts even when the window's size did not change.
    update();
}

void TkontosaldoF::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont f = font();
    // A fixed pixel size and a plain style are used whatever the dialog's font is; drawText takes
    // the baseline, hence the ascent added below.
    f.setPixelSize(BalanceOverview::kFontPixels);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    p.setFont(f);
    p.setPen(Qt::black);
    // y is the top of the text
    const int ascent = QFontMetrics(f).ascent();
    for (const BalanceOverview::Text &t : m_texts)
        p.drawText(t.x, t.y + ascent, t.text);
}
