#pragma once

#include <QDate>
#include <QSize>
#include <QString>

class Canvas;
namespace SepaRun {
struct Outcome;
}

// The accompanying sheet for the bank: the last direct-debit file written,
// its count and sum, the sender, and a line for the signature.
namespace SepaSheet {

struct Data
{
    QDate printDate;
    QString fileName; // the target file as the window shows it
    QString messageId; // of the last run; empty before one
    int count = 0;
    qint64 sum = 0; // ten-thousandths
    QString bic;
    QString iban;
    QString sender; // as typed, not transliterated

    // Count, sum and message identifier of a run that passed its checks;
    // before such a run they are 0, 0 and empty.
    void takeRun(const SepaRun::Outcome &run);
};

// Draws the one page. Positions are tenths of a millimetre from the top-left
// corner of the page, converted at dpi (600 for every print).
void draw(QSize pageSize, Canvas &canvas, const Data &data, int dpi = 600);

} // namespace SepaSheet
