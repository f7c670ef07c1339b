/*
 * Prints the booking list or the year-end statement of the default data folder to a PDF from the
 * command line. runBookingPrintCommand first parses and checks all options, so a usage error (exit
 * 2) is found before any data is loaded. It then loads the booking table, builds a view ordered by
 * booking number and filtered by the user's expression, and hands the view to the chosen printout.
 * Both printouts wrap the job's page drawer to count pages for the closing report on out, and a
 * failure to load, filter or write ends with 1.
 */
#include "cli/BookingPrintCommand.h"
#include "cli/DataFolder.h"

#include "bookkeeping/BookingAccounts.h"
#include "bookkeeping/BookingEvaluation.h"
#include "bookkeeping/YearEndSummary.h"
#include "core/Money.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "members/MemberSelection.h"
#include "printing/BookingList.h"
#include "printing/PrintJob.h"
#include "printing/YearEndStatement.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const char kUsage[] =
    "Aufruf: gildora-cli druck buchungsliste|jahresabschluss --pdf DATEI [--von TT.MM.JJJJ --bis TT.MM.JJJJ] "
    "[--monatsweise] [--titel TEXT] [--filter AUSDRUCK] [--felder F1,F2,...]\n";

int usage(QTextStream &err, const QString &problem)
{
    err << "gildora-cli druck: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

bool isBookingPrint(const QStringList &args)
{
    // Only the first argument names the printout; the options follow it.
    return !args.isEmpty() &&
        (args.first() == QLatin1String("buchungsliste") || args.first() == QLatin1String("jahresabschluss"));
}

int runBookingPrintCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (!isBookingPrint(args))
        return usage(err, QStringLiteral("was soll gedruckt werden: buchungsliste oder jahresabschluss?"));
    const bool list = args.first() == QLatin1String("buchungsliste");

    QString pdf, filter;
    std::optional<QString> title;
    std::optional<QDate> von, bis;
    std::optional<QStringList> fields;
    bool monthly = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // --monatsweise is the only option without a value; every other known option takes the
        // next argument.
        if (a == QLatin1String("--monatsweise")) {
            if (list)
                return usage(err, QStringLiteral("--monatsweise gilt nur für den Jahresabschluss"));
            monthly = true;
            continue;
        }
        const bool known = a == QLatin1String("--pdf") || a == QLatin1String("--von") || a == QLatin1String("--bis") ||
            a == QLatin1String("--titel") || a == QLatin1String("--filter") || a == QLatin1String("--felder");
        if (!known)
            return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
        // A known option given as the last argument has no value, as in "buchungsliste --pdf".
        if (i + 1 >= args.size())
            return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
        // The value is consumed here, so it is never taken for an option, even when it begins with
        // "--".
        const QString v = args[++i];
        if (a == QLatin1String("--pdf")) {
            if (v.trimmed().isEmpty())
                return usage(err, QStringLiteral("--pdf braucht einen Dateinamen"));
            // Made absolute against the working directory, so the report names the full path.
            pdf = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--von") || a == QLatin1String("--bis")) {
            QDate d;
            if (!GermanDate::parse(v.trimmed(), &d))
                return usage(err, QStringLiteral("%1 braucht ein Datum TT.MM.JJJJ, nicht „%2“").arg(a, v));
            (a == QLatin1String("--von") ? von : bis) = d;
        } else if (a == QLatin1String("--titel")) {
            title = v;
        } else if (a == QLatin1String("--filter")) {
            filter = v;
        } else {
            // --felder is refused for the statement only after its value has been read.
            if (!list)
                return usage(err, QStringLiteral("--felder gilt nur für die Buchungsliste"));
            fields = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
    }
    if (pdf.isEmpty())
        return usage(err, QStringLiteral("--pdf DATEI fehlt"));
    // The order check needs both dates; a single date is an open bound.
    if (von && bis && *von > *bis)
        return usage(err, QStringLiteral("--von liegt nach --bis"));

    // All columns are printed unless --felder names some; columnsOf rejects unknown names as a
    // usage error.
    std::array<bool, BookingList::kColumns> ticked;
    ticked.fill(true);
    QString error;
    if (fields && !BookingList::columnsOf(*fields, &ticked, &error))
        return usage(err, error);

    SettingsStore settings;
    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    // Only the booking table must load for the printout to go on.
    if (!loadDataFolder(dm, folder, {dm.ClientDataSet5}, err))
        return 1;
    Table &bookings = *dm.ClientDataSet5;

    // the user's filter as one term, so that its "or" stays inside
    QStringList terms;
    // --filter "Kategorie = 'X' or Kategorie = 'Y'" together with --von becomes the bracketed
    // filter, then " and ", then the date term; without the brackets the "or" would leave one side
    // free of the date bound.
    if (!filter.trimmed().isEmpty())
        terms << QLatin1Char('(') + filter + QLatin1Char(')');
    // For the list the dates bound the view through the filter; for the statement they go to
    // compute instead, so the view there still holds bookings outside them.
    if (list && von)
        terms << QStringLiteral("Datum >= '") + MemberSelection::germanDate(*von) + QLatin1Char('\'');
    if (list && bis)
        terms << QStringLiteral("Datum <= '") + MemberSelection::germanDate(*bis) + QLatin1Char('\'');
    RecordView view(bookings);
    view.setOrder(QStringLiteral("Buchungsnummer"));
    if (!view.setFilter(terms.join(QStringLiteral(" and ")), true, &error)) {
        err << "Der Filter kann nicht verwendet werden: " << error << "\n";
        return 1;
    }
    view.update();

    QString fontProblem;
    // A font problem is only a warning; the PDF is written anyway.
    if (!PrintFonts::check(&fontProblem))
        err << "Warnung: " << fontProblem << "\n";

    PrintJob job;
    int pages = 0;
    // --titel takes precedence over the stored title, even when it is given empty.
    const QString heading = title ? *title : settings.titelBuchungenDruck();
    if (list) {
        BookingList::Source source;
        source.bookings = &bookings;
        source.view = &view;
        source.ticked = ticked;
        source.title = heading;
        BookingList::Print print(source);
        print.attach(job);
        // The drawer the printout installed is kept and called first; the wrapper then notes the
        // number of the page just drawn, so pages ends as the number of the last page drawn.
        const auto draw = job.onDraw;
        job.onDraw = [&](int page, Canvas &canvas) {
            draw(page, canvas);
            pages = page;
        };
        if (!job.printToPdf(pdf, heading, &error)) {
            err << error << "\n";
            return 1;
        }
        // The reported sum is the balance the list's layout holds after printing.
        out << QStringLiteral("%1 Buchungen auf %2 Seite(n) nach „%3“ geschrieben (Summe: %4).\n")
                   .arg(view.count())
                   .arg(pages)
                   .arg(QDir::toNativeSeparators(pdf), Money::format(print.layout().balance));
        return 0;
    }

    // A missing --von or --bis falls back to the earliest or latest booking date of the whole
    // table, not just of the filtered view.
    const BookingEvaluation::DateRange range = BookingEvaluation::dateRange(bookings);
    const YearEndSummary::Statement statement = [&]() {
        YearEndSummary::Statement s =
            YearEndSummary::compute(bookings, view, von ? *von : range.earliest, bis ? *bis : range.latest, monthly,
                                    BookingAccounts::load(settings, BookingAccounts::List::Stock));
        // These are the stored balances, independent of the printed range and filter.
        s.balances = YearEndSummary::currentBalances(settings);
        return s;
    }();
    YearEndStatement::attach(job, statement, heading);
    const auto draw = job.onDraw;
    job.onDraw = [&](int page, Canvas &canvas) {
        draw(page, canvas);
        pages = page;
    };
    if (!job.printToPdf(pdf, heading, &error)) {
        err << error << "\n";
        return 1;
    }
    // The section count is the number of blocks, which is at least one.
    out << QStringLiteral("Jahresabschluss mit %1 Abschnitt(en) auf %2 Seite(n) nach „%3“ geschrieben.\n")
               .arg(statement.blocks.size())
               .arg(pages)
               .arg(QDir::toNativeSeparators(pdf));
    return 0;
}
