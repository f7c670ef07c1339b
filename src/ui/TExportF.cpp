/*
 * Offers the member fields as tick boxes beside shared export controls, and writes the current
 * member view to the chosen target. The boxes are built once, in the constructor, from
 * ExportFields::members. Each show resets the controls and relabels and reticks the boxes from the
 * same list, so box order and field order stay aligned. Exporting turns the ticks into the list of
 * chosen fields and hands it to ExportRun with the control choices.
 */
#include "ui/TExportF.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "exchange/ExportFields.h"
#include "exchange/ExportRun.h"
#include "ui/ExportControls.h"
#include "ui/Manual.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only this public constructor sets the object name and title; the protected one leaves them to
// its caller.
TExportF::TExportF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts, QWidget *parent)
    : TExportF(dm, columns, prompts, false, parent)
{
    setObjectName(QStringLiteral("ExportF"));
    setWindowTitle(QStringLiteral("Daten exportieren"));
}

TExportF::TExportF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts, bool withExcel, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_columns(columns), m_prompts(prompts)
{
    build(withExcel);
}

void TExportF::build(bool withExcel)
{
    ExportControls::Options options;
    options.withExcel = withExcel;
    // cancelEmptiesTarget is switched on together with the Excel format and off without it.
    options.cancelEmptiesTarget = withExcel;
    m_controls = new ExportControls(this, m_prompts, options);

    auto *fields = new QGroupBox(QStringLiteral("Felder"), this);
    fields->setObjectName(QStringLiteral("GBFelder"));
    auto *grid = new QGridLayout(fields);
    const std::vector<ExportField> offered = ExportFields::members(m_columns);
    // Boxes fill down columns of nine: field i goes to row i % 9, column i / 9. So the eleventh
    // field (i = 10) sits in row 1 of column 1.
    const int perColumn = 9;
    for (int i = 0; i < int(offered.size()); ++i) {
        auto *box = new QCheckBox(offered[size_t(i)].box, fields);
        box->setObjectName(QStringLiteral("CBFeld%1").arg(i + 1));
        grid->addWidget(box, i % perColumn, i / perColumn);
        m_boxes.push_back(box);
    }

    auto *options1 = new QVBoxLayout;
    options1->addWidget(m_controls->formatGroup);
    options1->addWidget(m_controls->separatorGroup);
    options1->addStretch();
    auto *options2 = new QVBoxLayout;
    options2->addWidget(m_controls->qualifierGroup);
    options2->addWidget(m_controls->titleGroup);
    options2->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(fields, 1);
    middle->addLayout(options1);
    middle->addLayout(options2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(helpButton(m_prompts, this, QStringLiteral("Hilfe"), QStringLiteral("Hile aufrufen")));
    buttons->addStretch();
    buttons->addWidget(m_controls->exportButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_controls->targetGroup);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(m_controls->exportButton, &QPushButton::clicked, this, &TExportF::onExportieren);
}

void TExportF::showEvent(QShowEvent *event)
{
    m_controls->reset();
    // the boxes show the user's labels of the free fields and are ticked
    // exactly for the columns the main window shows
    const std::vector<ExportField> offered = ExportFields::members(m_columns);
    // Indexes offered by box number, so the list from members() must still have at least as many
    // entries as there are boxes.
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        m_boxes[size_t(i)]->setText(offered[size_t(i)].box);
        m_boxes[size_t(i)]->setChecked(MemberColumns::visible(m_columns.mask(), ExportFields::memberColumn(i)));
    }
    QDialog::showEvent(event);
}

void TExportF::onExportieren()
{
    std::vector<bool> ticks;
    for (QCheckBox *box : m_boxes)
        ticks.push_back(box->isChecked());
    const std::vector<ExportField> ticked = ExportFields::ticked(ExportFields::members(m_columns), ticks);
    QString error;
    // On failure the message is shown and the window stays open with its settings; only a
    // successful write closes it.
    if (!ExportRun::writeCurrentView(m_controls->target->text(), *m_dm.members(), ticked, m_controls->choices,
                                     &error)) {
        m_prompts.error(error);
        return;
    }
    accept();
}
