#pragma once

#include <QDialog>

class DataGrid;
class Prompts;
class Table;

// "Beiträge löschen": single payment records of one member, for example one
// recorded in error. Deleting a payment changes no booking.
class TBetragLoeschenF : public QDialog
{
    Q_OBJECT
public:
    TBetragLoeschenF(Table &payments, Prompts &prompts, QWidget *parent = nullptr);

    // Shows the member's payment records modally; afterwards the payment table
    // is unfiltered again. Returns exec()'s result (Rejected when the records
    // could not be narrowed to the member; the message has been shown then).
    int openForMember(int memberId);

    DataGrid *grid() const { return m_grid; }

private:
    void onBLoeschenClicked();

    Table &m_payments;
    Prompts &m_prompts;
    DataGrid *m_grid;
};
