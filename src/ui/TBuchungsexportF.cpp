/*
 * Exports the booking table's current view to a file. ExportControls provides the target, format,
 * separator, qualifier and title settings and the export button; this dialog adds one checkbox for
 * each booking field ExportFields offers. Exportieren pairs the checkbox states with the field
 * list by index, writes only the ticked fields, and accepts the dialog on success.
 */
#include "ui/TBuchungsexportF.h"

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

TBuchungsexportF::TBuchungsexportF(TDataModule1 &dm, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompts(prompts)
{
    setObjectName(QStringLiteral("BuchungsexportF"));
    setWindowTitle(QStringLiteral("Buchungsdaten exportieren"));

    ExportControls::Options options;
    // Unlike the plain options, this export also offers the Excel format.
    options.withExcel = true;
    m_controls = new ExportControls(this, m_prompts, options);

    auto *fields = new QGroupBox(QStringLiteral("Felder"), this);
    fields->setObjectName(QStringLiteral("GBFelder"));
    auto *grid = new QGridLayout(fields);
    const std::vector<ExportField> offered = ExportFields::bookings();
    for (int i = 0; i < int(offered.size()); ++i) {
        auto *box = new QCheckBox(offered[size_t(i)].box, fields);
        box->setObjectName(QStringLiteral("CBFeld%1").arg(i + 1));
        // Every field starts ticked; reopening the dialog does not reset the ticks.
        box->setChecked(true);
        // The boxes fill columns of four from top to bottom: box i = 5 goes to row 1, column 1.
        // Their object names count from CBFeld1.
        grid->addWidget(box, i % 4, i / 4);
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

    connect(m_controls->exportButton, &QPushButton::clicked, this, &TBuchungsexportF::onExportieren);
}

void TBuchungsexportF::showEvent(QShowEvent *event)
{
    // Only the export controls are reset on each opening.
    m_controls->reset();
    QDialog::showEvent(event);
}

void TBuchungsexportF::onExportieren()
{
    // ticks follows the order of m_boxes, which is the order of ExportFields::bookings(), so
    // ticked() matches each state to its field by position.
    std::vector<bool> ticks;
    for (QCheckBox *box : m_boxes)
        ticks.push_back(box->isChecked());
    const std::vector<ExportField> ticked = ExportFields::ticked(ExportFields::bookings(), ticks);
    QString error;
    if (!ExportRun::writeCurrentView(m_controls->target->text(), *m_dm.bookings(), ticked, m_controls->choices,
                                     &error)) {
        // On failure the error is shown and the dialog stays open.
        m_prompts.error(error);
        return;
    }
    accept();
}
