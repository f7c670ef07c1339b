/*
 * Builds the "Datenbereich" group from two date fields and four radio buttons. Each button is
 * bound to a member function of the Evaluation that sets its period, and the caller's changed()
 * runs right after it. Every widget is parented to the box, and the caller keeps the pointers
 * returned in the struct.
 */
#include "ui/BookingDateRange.h"

#include "ui/SelectionControls.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

BookingDateRange BookingDateRange::build(QWidget *parent, BookingEvaluation::Evaluation &dates,
                                         std::function<void()> changed)
{
    BookingDateRange r;
    r.box = new QGroupBox(QStringLiteral("Datenbereich"), parent);
    r.box->setObjectName(QStringLiteral("GBDatenbereich"));
    r.von = SelectionControls::dateEdit(r.box, "DTPVon");
    r.bis = SelectionControls::dateEdit(r.box, "DTPBis");
    using Step = void (BookingEvaluation::Evaluation::*)();
    // The connected slot keeps dates by reference and copies step and changed, so the Evaluation
    // must outlive the box.
    const auto button = [&](const char *caption, const char *name, Step step) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), r.box);
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QRadioButton::clicked, r.box, [&dates, changed, step]() {
            (dates.*step)();
            changed();
        });
        return b;
    };
    auto *monat = button("aktuellen Monat", "RBMonat", &BookingEvaluation::Evaluation::aktuellenMonat);
    auto *quartal = button("aktuelles Quartal", "RBQuartal", &BookingEvaluation::Evaluation::aktuellesQuartal);
    auto *jahr = button("aktuelles Jahr", "RBJahr", &BookingEvaluation::Evaluation::aktuellesJahr);
    r.alle = button("alle Daten", "RBAlle", &BookingEvaluation::Evaluation::alleDaten);
    // setChecked does not emit clicked, so alleDaten() is not called here. The evaluation keeps
    // the period it already has.
    r.alle->setChecked(true);
    // Labels go in column 0 and the date fields in column 1 (rows 0 and 1). The four buttons are
    // stacked in column 2, rows 0 to 3.
    auto *layout = new QGridLayout(r.box);
    layout->addWidget(new QLabel(QStringLiteral("Von: "), r.box), 0, 0);
    layout->addWidget(r.von, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Bis:"), r.box), 1, 0);
    layout->addWidget(r.bis, 1, 1);
    layout->addWidget(monat, 0, 2);
    layout->addWidget(quartal, 1, 2);
    layout->addWidget(jahr, 2, 2);
    layout->addWidget(r.alle, 3, 2);
    return r;
}
