/*
 * Shows one member's payment records in a grid and deletes the selected one after a confirmation.
 * The grid and the delete action work on the same shared payment table, so the row removed is that
 * table's current record. openForMember narrows the table to the member, turns filtering on only
 * for the modal run of exec(), and turns it off again afterwards.
 */
#include "ui/TBetragLoeschenF.h"

#include "core/Prompts.h"
#include "core/Table.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TBetragLoeschenF::TBetragLoeschenF(Table &payments, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_payments(payments), m_prompts(prompts)
{
    setObjectName(QStringLiteral("BetragLoeschenF"));
    setWindowTitle(QStringLiteral("Beiträge löschen"));

    const QStringList columns = {QStringLiteral("Jahr"), QStringLiteral("Monat"), QStringLiteral("Quartal")};
    // The same three names serve as the field list and as the column titles, each column 70 pixels
    // wide.
    m_grid = new DataGrid(payments, columns, columns, QString(), {70, 70, 70}, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));

    auto *loeschen = new QPushButton(QStringLiteral("Löschen"), this);
    loeschen->setObjectName(QStringLiteral("BLoeschen"));
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    // With auto-default off, Enter pressed in the grid does not press Löschen.
    loeschen->setAutoDefault(false);
    schliessen->setAutoDefault(false);
    connect(loeschen, &QPushButton::clicked, this, &TBetragLoeschenF::onBLoeschenClicked);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(loeschen);
    buttons->addStretch();
    buttons->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(300, 300);
}

int TBetragLoeschenF::openForMember(int memberId)
{
    QString error;
    // For memberId 42 the filter reads "Mitgliedsnummer = 42". If it is refused, the error is
    // shown and Rejected is returned without the dialog ever opening or filtering being switched
    // on.
    if (!m_payments.setFilter(QStringLiteral("Mitgliedsnummer = ") + QString::number(memberId), &error)) {
        m_prompts.error(error);
        return QDialog::Rejected;
    }
    // Filtering is on only while exec() runs, so every other reader of the payment table sees all
    // records again once the dialog closes.
    m_payments.setFiltered(true);
    const int result = exec();
    m_payments.setFiltered(false);
    return result;
}

void TBetragLoeschenF::onBLoeschenClicked()
{
    // only a record the user can see may go
    if (m_payments.isEmpty() || m_payments.recNo() < 0)
        return;
    // Nothing is deleted unless the user confirms.
    if (!m_prompts.confirm(QStringLiteral("Markierte Zeile wirklich löschen?")))
        return;
    m_payments.deleteRecord();
}
