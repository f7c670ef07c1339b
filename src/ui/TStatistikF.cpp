/*
 * Shows member statistics in a two-tab dialog. The constructor builds empty labels for five
 * general counts and eleven age groups. Each time the dialog is shown, the labels are refilled
 * from counts computed over the data module, so nothing is kept between showings and the figures
 * follow the current data.
 */
#include "ui/TStatistikF.h"

#include "core/TDataModule1.h"
#include "members/MemberSelection.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TStatistikF::TStatistikF(TDataModule1 &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("StatistikF"));
    setWindowTitle(QStringLiteral("Statistik"));
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));

    auto *general = new QWidget(tabs);
    auto *generalLayout = new QFormLayout(general);
    // These two arrays run parallel to m_general, and their five entries must stay in the same
    // order as the values listed in showEvent.
    const char *const generalCaptions[] = {"Mitgliederanzahl:", "männlich:", "weiblich:", "aktiv:", "passiv:"};
    const char *const generalNames[] = {"LAnzahl", "LMaennlich", "LWeiblich", "LAktiv", "LPassiv"};
    for (size_t i = 0; i < m_general.size(); ++i) {
        m_general[i] = new QLabel(general);
        m_general[i]->setObjectName(QString::fromLatin1(generalNames[i]));
        generalLayout->addRow(QString::fromUtf8(generalCaptions[i]), m_general[i]);
    }
    tabs->addTab(general, QStringLiteral("Allgemein"));

    auto *ages = new QWidget(tabs);
    auto *agesLayout = new QFormLayout(ages);
    // captions.value gives an empty string for an index past the list's end, so a shorter caption
    // list leaves a row unlabelled instead of failing.
    const QStringList captions = MemberSelection::Statistics::ageCaptions();
    for (size_t i = 0; i < m_ages.size(); ++i) {
        m_ages[i] = new QLabel(ages);
        m_ages[i]->setObjectName(QStringLiteral("LAlter%1").arg(i));
        agesLayout->addRow(captions.value(int(i)), m_ages[i]);
    }
    tabs->addTab(ages, QStringLiteral("Altersstruktur"));

    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(bottom);
    resize(320, 380);
}

void TStatistikF::showEvent(QShowEvent *event)
{
    // The counts are filled in before the base showEvent runs, so the labels already hold fresh
    // numbers when the dialog appears.
    const MemberSelection::StatisticsCounts c = MemberSelection::Statistics::compute(m_dm);
    const int general[] = {c.total, c.maennlich, c.weiblich, c.aktiv, c.passiv};
    for (size_t i = 0; i < m_general.size(); ++i)
        m_general[i]->setText(QString::number(general[i]));
    for (size_t i = 0; i < m_ages.size(); ++i)
        m_ages[i]->setText(QString::number(c.ages[i]));
    QDialog::showEvent(event);
}
