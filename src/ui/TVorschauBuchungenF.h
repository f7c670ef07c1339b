#pragma once

#include "core/Table.h"
#include "printing/BookingList.h"
#include "printing/PrintJob.h"
#include "ui/PrintPreview.h"

#include <QStringList>

class Prompts;
class TDataModule1;

namespace BookingPreview {
// What the preview prints from: its own view of the booking table as the
// table shows it now, and the job. Made before the window, which draws from it.
struct Job
{
    Job(Table &bookings, const std::array<bool, BookingList::kColumns> &ticked, const QString &title);
    RecordView listView;
    PrintJob listJob;
    BookingList::Print listPrint;
};
} // namespace BookingPreview

// "Buchungen drucken": the booking list of the booking table's current view
// (its filter and order, as the evaluation or the main window left them).
class TVorschauBuchungenF : private BookingPreview::Job, public PrintPreview
{
public:
    TVorschauBuchungenF(Table &bookings, const std::array<bool, BookingList::kColumns> &ticked, const QString &title,
                        Prompts &prompts, QWidget *parent = nullptr);

    PrintJob &printJob() { return listJob; }
    const BookingList::Layout &layout() const { return listPrint.layout(); }

    // The preview of the given booking fields (names as in the booking table,
    // any case) under the title, shown modally. Switches filtering of the
    // booking table off when it closes. An unknown field name is named in a
    // message and nothing is shown.
    static void open(TDataModule1 &dm, Prompts &prompts, const QStringList &fieldNames, const QString &title,
                     QWidget *parent = nullptr);
};
