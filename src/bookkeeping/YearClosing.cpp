/*
 * Closes the booking year. dayNumberText and archiveFileName name the archive after the current
 * moment as a day count, and close archives, empties and resets the booking table. close keeps a
 * copy of every stored row and the table's modified and filter flags before deleting, so any
 * failure after the archive is written can put the table back and remove the archive. Settings
 * changes are gathered in one batch that is saved only when every deletion succeeded.
 */
#include "bookkeeping/YearClosing.h"

#include "bookkeeping/BookingRules.h"
#include "core/Clock.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

#include <QDir>
#include <QFile>

namespace YearClosing {

QString dayNumberText(const QDateTime &moment)
{
    // Midday on 31.12.1899 gives 1 day plus 43200000 / 86400000 = 0.5, so "1,5"; 15 significant
    // digits keep the fraction of the day.
    const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
    const double value = double(days) + double(moment.time().msecsSinceStartOfDay()) / 86400000.0;
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString archiveFileName(const QDateTime &moment)
{
    return dayNumberText(moment) + QStringLiteral("_buchung23.xml");
}

bool close(TDataModule1 &dm, SettingsStore &settings, BookingRules &rules, QString *error)
{
    if (error)
        error->clear();
    Table &bookings = *dm.ClientDataSet5;
    // a pending edit belongs into the archive
    if (!bookings.checkBrowseMode(error))
        return false;
    const QString archive = QDir(dm.dataFolder()).filePath(archiveFileName(Clock::current().now()));
    if (!Datapacket::writeFile(bookings, archive, error))
        return false;

    // kept until the settings are saved: a failure there must not lose the bookings
    std::vector<Row> rows;
    rows.reserve(size_t(bookings.storedRowCount()));
    for (int i = 0; i < bookings.storedRowCount(); ++i) {
        Row row;
        const int slot = bookings.storedSlot(i);
        for (int f = 0; f < bookings.fieldCount(); ++f)
            row.push_back(bookings.slotValue(slot, f));
        rows.push_back(std::move(row));
    }
    // Restored on failure together with the rows, since the table is unfiltered for the deletions.
    const bool wasModified = bookings.isModified();
    const bool wasFiltered = bookings.filtered();

    dm.DisconnectDB();
    settings.beginBatch(); // one save instead of one per booking, and a way back
    bookings.setFiltered(false);
    // Deletion starts at the first record and repeats until the table is empty; the first refused
    // deletion stops the loop.
    bookings.first();
    bool deleted = true;
    while (!bookings.isEmpty()) {
        if (!bookings.deleteRecord()) {
            deleted = false;
            break;
        }
    }
    bool saved = false;
    if (deleted) {
        settings.setLastBuchungsID(0);
        settings.deleteBalances();
        saved = settings.endBatch();
        if (!saved && error)
            *error = settings.lastError();
    } else {
        // all or nothing: the balances the deletions changed go back as well
        const QString number = bookings.asString(u"Buchungsnummer");
        settings.cancelBatch();
        if (error) {
            *error = bookings.lastError().isEmpty()
                ? QStringLiteral("Die Buchung %1 konnte nicht gelöscht werden. Das Buchungsjahr wurde nicht "
                                 "abgeschlossen; Buchungen, Buchungsnummern und Kontostände sind unverändert.")
                      .arg(number)
                : bookings.lastError();
        }
    }
    if (saved) {
        // Only after a successful save, so a failed closing keeps the number from which the next
        // booking is proposed.
        rules.setLastBuchungsID(0);
    } else {
        bookings.setRows(std::move(rows));
        bookings.setModified(wasModified);
        bookings.setFiltered(wasFiltered);
        QFile::remove(archive); // it archives a year that was not closed
    }
    dm.ConnectDB();
    return saved;
}

} // namespace YearClosing
