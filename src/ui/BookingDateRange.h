#pragma once

#include "bookkeeping/BookingEvaluation.h"

#include <functional>

class QDateEdit;
class QGroupBox;
class QRadioButton;
class QWidget;

// The group "Datenbereich" of the booking windows: the two date fields and the
// four period buttons, which set the period on the evaluation and then call
// changed().
struct BookingDateRange
{
    QGroupBox *box = nullptr;
    QDateEdit *von = nullptr;
    QDateEdit *bis = nullptr;
    QRadioButton *alle = nullptr;

    static BookingDateRange build(QWidget *parent, BookingEvaluation::Evaluation &dates, std::function<void()> changed);
};
