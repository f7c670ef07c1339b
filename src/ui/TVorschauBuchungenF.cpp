/*
 * Prints the booking list from the booking table's current filter and order. Job is the first
 * base, so its view, page job and list print exist before PrintPreview receives listJob. open()
 * turns field names into column flags, shows the preview modally and then switches the table's
 * filtering off.
 */
#include "ui/TVorschauBuchungenF.h"

#include "bookkeeping/BookingEvaluation.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"

namespace BookingPreview {

namespace {

// The private view is made to follow the table before its address goes into the source, so the
// list reads the table's present filter and order.
BookingList::Source source(Table &bookings, RecordView &view, const std::array<bool, BookingList::kColumns> &ticked,
                           const QString &title)
{
    BookingEvaluation::followView(view, bookings);
    BookingList::Source s;
    s.bookings = &bookings;
    s.view = &view;
    s.ticked = ticked;
    s.title = title;
    return s;
}

} // namespace

// Members start in declaration order: listView exists before listPrint takes its address, and
// listJob before it is attached.
Job::Job(Table &bookings, const std::array<bool, BookingList::kColumns> &ticked, const QString &title)
    : listView(bookings), listPrint(source(bookings, listView, ticked, title))
{
    listJob.setPageCount(100);
    listPrint.attach(listJob);
}

} // namespace BookingPreview

TVorschauBuchungenF::TVorschauBuchungenF(Table &bookings, const std::array<bool, BookingList::kColumns> &ticked,
                                         const QString &title, Prompts &prompts, QWidget *parent)
    : BookingPreview::Job(bookings, ticked, title), PrintPreview(listJob, prompts, title, parent)
{
    setObjectName(QStringLiteral("VorschauBuchungenF"));
    setWindowTitle(QStringLiteral("Buchungen drucken"));
}

void TVorschauBuchungenF::open(TDataModule1 &dm, Prompts &prompts, const QStringList &fieldNames, const QString &title,
                               QWidget *parent)
{
    // Value-initialised, so every column starts unticked and columnsOf only sets the named ones.
    std::array<bool, BookingList::kColumns> ticked{};
    QString error;
    // Any unknown name ends here: the message is shown and no window is made.
    if (!BookingList::columnsOf(fieldNames, &ticked, &error)) {
        prompts.error(error);
        return;
    }
    Table &bookings = *dm.bookings();
    {
        TVorschauBuchungenF preview(bookings, ticked, title, prompts, parent);
        preview.exec();
    }
    // Runs after exec() whatever the dialog's result was.
    bookings.setFiltered(false);
}
