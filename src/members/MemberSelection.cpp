/*
 * Builds filter texts and sort orders for the member table and applies them for several windows: a
 * general evaluation with field conditions and a date range, birthdays and anniversaries, leavers,
 * mass deletion and statistics. Each window object keeps its own choices (condition rows, von, bis
 * and similar) and turns them into a filter text. All windows except statistics pass that text
 * through apply, which checks it before it is set on the table. Captions the user picks are turned
 * into field names by their position in the column titles. The onClose methods lift the filter
 * again, and Evaluation and MassDeletion also return the order to ID.
 */
#include "members/MemberSelection.h"

#include "core/Clock.h"
#include "core/Filter.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "core/Table.h"

#include <QCoreApplication>

#include <algorithm>
#include <unordered_map>

namespace MemberSelection {

namespace {

// Translations are looked up under the context "MemberSelection".
QString tr(const char *text)
{
    return QCoreApplication::translate("MemberSelection", text);
}

// For field F, from 1 March to 31 March this gives "F >= '01.03.YYYY' and F <= '31.03.YYYY'", with
// both ends included.
QString dateRange(const QString &field, const QDate &from, const QDate &to)
{
    return field + QStringLiteral(" >= '") + germanDate(from) + QStringLiteral("' and ") + field +
        QStringLiteral(" <= '") + germanDate(to) + QLatin1Char('\'');
}

QString exitRange(const QDate &from, const QDate &to)
{
    return dateRange(QStringLiteral("AustrittDatum"), from, to);
}

// The leer() entry comes first, so the first choice in each condition list means no condition.
QStringList withLeer(const QStringList &titles)
{
    QStringList list{leer()};
    list << titles;
    return list;
}

} // namespace

// The caption's position in titles selects the field at the same position in
// MemberColumns::fields. An unknown caption, or a position past the end of the fields, gives an
// empty string.
QString fieldOfCaption(const QStringList &titles, const QString &caption)
{
    const int column = int(titles.indexOf(caption));
    if (column < 0)
        return QString();
    return MemberColumns::fields().value(column);
}

// Doubling each single quote keeps the value as one literal: a'b becomes 'a''b'.
QString quoted(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString germanDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Rows left at leer() are skipped. Every other row becomes "field = 'value'" and is joined with
// "and ". The error counts rows from 1 and includes skipped rows in that count, so it names the
// row as the user sees it. When all rows are empty, the expression is empty and the result is
// true. error may be null.
bool conditionExpression(const std::vector<Condition> &rows, const QStringList &titles, QString *expression,
                         QString *error)
{
    QString e;
    bool first = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Condition &row = rows[i];
        if (row.caption == leer())
            continue;
        const QString field = fieldOfCaption(titles, row.caption);
        if (field.isEmpty()) {
            if (error)
                *error = tr("Bedingung %1: „%2“ ist kein Feld der Mitgliederliste. Bitte ein Feld aus der Liste "
                            "wählen.")
                             .arg(i + 1)
                             .arg(row.caption);
            return false;
        }
        const QString term = field + QStringLiteral(" = ") + quoted(row.value);
        e = first ? term : e + QStringLiteral("and ") + term;
        first = false;
    }
    *expression = e;
    return true;
}

// The result has the form "field1;field2". A caption that is not found leaves its part empty.
QString sortOrder(const QStringList &titles, const QString &first, const QString &second)
{
    return fieldOfCaption(titles, first) + QLatin1Char(';') + fieldOfCaption(titles, second);
}

// The period runs from the first to the last day of today's month, so a day in February of a leap
// year gives 1 to 29 February.
Period currentMonth(const QDate &today)
{
    const QDate from(today.year(), today.month(), 1);
    return {from, from.addMonths(1).addDays(-1)};
}

// The quarter's first month is found by stepping back to a month of the form 1, 4, 7 or 10: for
// month 8 this is 8 − (7 % 3) = 7, so the quarter runs from July to September.
Period currentQuarter(const QDate &today)
{
    const int firstMonth = today.month() - (today.month() - 1) % 3;
    const QDate from(today.year(), firstMonth, 1);
    return {from, from.addMonths(3).addDays(-1)};
}

Period currentYear(const QDate &today)
{
    return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
}

// This fails without changes when the table cannot reach browse mode. A non-empty expression is
// parsed with case-insensitive matching before anything changes, so an invalid text leaves the
// filter and the order as they were. The changes run between disableControls and enableControls.
// The order changes only when it is given and differs from the current one. The result is that of
// setFilter.
bool apply(Table &members, const QString &expression, const QString *order, QString *error)
{
    if (!members.checkBrowseMode(error))
        return false;
    // checked before anything changes, with the switch it will run with
    if (!expression.trimmed().isEmpty() && !FilterExpr::parse(expression, members, true, error))
        return false;
    members.disableControls();
    members.setFilterCaseInsensitive(true);
    const bool set = members.setFilter(expression, error);
    members.setFiltered(true);
    if (order && members.indexFieldNames() != *order)
        members.setIndexFieldNames(*order);
    members.enableControls();
    return set;
}

// --- evaluation ------------------------------------------------------------------

Evaluation::Evaluation(Table &members, const MemberColumns &columns) : m_members(members), m_columns(columns) {}

QStringList Evaluation::conditionChoices() const
{
    return withLeer(m_columns.titles());
}

QStringList Evaluation::sortChoices() const
{
    return m_columns.titles();
}

// Every condition row is cleared and both sort choices return to "ID".
void Evaluation::onShow()
{
    for (Condition &row : rows)
        row.caption = leer();
    sort1 = sort2 = QStringLiteral("ID");
}

void Evaluation::aktuellerMonat()
{
    const Period p = currentMonth(Clock::current().today());
    von = p.from;
    bis = p.to;
}

void Evaluation::aktuellesQuartal()
{
    const Period p = currentQuarter(Clock::current().today());
    von = p.from;
    bis = p.to;
}

void Evaluation::aktuellesJahr()
{
    const Period p = currentYear(Clock::current().today());
    von = p.from;
    bis = p.to;
}

// The date condition is added after the field conditions. first is true only when there is no
// field condition, so no leading "and" is written.
bool Evaluation::expression(QString *expression, QString *error) const
{
    QString e;
    if (!conditionExpression(std::vector<Condition>(rows.begin(), rows.end()), m_columns.titles(), &e, error))
        return false;
    bool first = e.isEmpty();
    switch (dateCondition) {
    case DateCondition::Eintritt:
    case DateCondition::Geburt: {
        const QString range = dateRange(dateCondition == DateCondition::Eintritt ? QStringLiteral("EintrittDatum")
                                                                                 : QStringLiteral("Geburtsdatum"),
                                        von, bis);
        e = first ? range : e + QStringLiteral(" and ") + range;
        break;
    }
    case DateCondition::AustrittLeer:
        e = first ? QStringLiteral("Austrittdatum = NULL") : e + QStringLiteral(" and Austrittdatum = NULL");
        break;
    case DateCondition::Aus:
        break;
    }
    *expression = e;
    return true;
}

QString Evaluation::order() const
{
    return sortOrder(m_columns.titles(), sort1, sort2);
}

// When the conditions are invalid, the filter and the order stay as they were.
bool Evaluation::Anzeigen(QString *error)
{
    QString e;
    if (!expression(&e, error))
        return false;
    const QString o = order();
    return apply(m_members, e, &o, error);
}

// The filter is lifted but the chosen order stays. When browse mode cannot be reached, nothing
// changes and no error is reported.
void Evaluation::AlleDatenSortiert()
{
    if (!m_members.checkBrowseMode())
        return;
    m_members.disableControls();
    m_members.setFiltered(false);
    m_members.setIndexFieldNames(order());
    m_members.enableControls();
}

void Evaluation::onClose()
{
    m_members.disableControls();
    m_members.setFiltered(false);
    m_members.setIndexFieldNames(QStringLiteral("ID"));
    m_members.enableControls();
}

// --- birthdays and anniversaries ----------------------------------------------------

Birthdays::Birthdays(Table &members) : m_members(members) {}

// With today on 14 May, Heute gives "Month(Geburtsdatum)=5 and Day(Geburtsdatum)=14" and
// DiesesQuartal gives months 4 to 6. None gives an empty text.
QString Birthdays::birthdayExpression(When when, const QDate &today)
{
    const int m = today.month();
    switch (when) {
    case When::Heute:
        return QStringLiteral("Month(Geburtsdatum)=%1 and Day(Geburtsdatum)=%2").arg(m).arg(today.day());
    case When::DiesenMonat:
        return QStringLiteral("Month(Geburtsdatum)=%1").arg(m);
    case When::DiesesQuartal: {
        const int q1 = m - (m - 1) % 3;
        return QStringLiteral("Month(Geburtsdatum)>=%1 and Month(Geburtsdatum)<=%2").arg(q1).arg(q1 + 2);
    }
    case When::None:
        break;
    }
    return QString();
}

// For year Y and n = 25 the term is "Year(EintrittDatum)-Y=-25", which matches a date 25 years
// before Y. The terms are joined with "or", and an empty list gives an empty text.
QString Birthdays::anniversaryExpression(const std::vector<int> &anniversaries, Reference reference, int year)
{
    const QString field =
        reference == Reference::Eintritt ? QStringLiteral("EintrittDatum") : QStringLiteral("Geburtsdatum");
    QStringList terms;
    for (int n : anniversaries)
        terms << QStringLiteral("Year(%1)-%2=-%3").arg(field).arg(year).arg(n);
    return terms.join(QStringLiteral(" or "));
}

// On the anniversary tab, each ticked box adds the value years gives for that box. With no box
// ticked the expression is empty.
QString Birthdays::expression() const
{
    const QDate today = Clock::current().today();
    if (tab == Tab::Geburtstage)
        return birthdayExpression(when, today);
    std::vector<int> chosen;
    for (int box = 0; box < kAnniversaries; ++box) {
        if (ticked[size_t(box)])
            chosen.push_back(years(box));
    }
    return anniversaryExpression(chosen, reference, today.year());
}

void Birthdays::onShow()
{
    // The order and the error are null, so the order stays and any error in this text goes
    // unreported.
    apply(m_members, QStringLiteral("Nachname='fvfvdfvdfvmjkdfmvkdmfvkdmfvmdvkfv'"), nullptr, nullptr);
}

bool Birthdays::Anzeigen(QString *error)
{
    return apply(m_members, expression(), nullptr, error);
}

// Only the filter is lifted; the order stays as it is.
void Birthdays::onClose()
{
    m_members.setFiltered(false);
}

// --- leavers -----------------------------------------------------------------------------

Leavers::Leavers(Table &members) : m_members(members)
{
    // The range starts as the current year.
    const Period p = currentYear(Clock::current().today());
    von = p.from;
    bis = p.to;
}

QString Leavers::expression(const QDate &from, const QDate &to)
{
    return exitRange(from, to);
}

// The period is kept in von and bis, so a later Anzeigen shows the same range.
bool Leavers::show(const Period &p, QString *error)
{
    von = p.from;
    bis = p.to;
    return Anzeigen(error);
}

// The window opens with the current year's leavers already shown.
bool Leavers::onShow(QString *error)
{
    return aktuellesJahr(error);
}

bool Leavers::aktuellenMonat(QString *error)
{
    return show(currentMonth(Clock::current().today()), error);
}

bool Leavers::aktuellesQuartal(QString *error)
{
    return show(currentQuarter(Clock::current().today()), error);
}

bool Leavers::aktuellesJahr(QString *error)
{
    return show(currentYear(Clock::current().today()), error);
}

bool Leavers::Anzeigen(QString *error)
{
    return apply(m_members, expression(von, bis), nullptr, error);
}

void Leavers::onClose()
{
    m_members.setFiltered(false);
}

// --- mass deletion -------------------------------------------------------------------------

MassDeletion::MassDeletion(TDataModule1 &data, const MemberColumns &columns) : m_data(data), m_columns(columns)
{
    von = m_earliest;
    bis = m_latest;
}

// This lies after noLatest, so with no exit dates von falls after bis and the exit range can match
// no record.
QDate MassDeletion::noEarliest()
{
    return QDate(1899, 12, 30).addDays(999999);
}

QDate MassDeletion::noLatest()
{
    return QDate(1899, 12, 30);
}

QStringList MassDeletion::conditionChoices() const
{
    return withLeer(m_columns.titles());
}

// The exit-date range is added only when austrittsdatum is ticked.
bool MassDeletion::expression(QString *expression, QString *error) const
{
    QString e;
    if (!conditionExpression(std::vector<Condition>(rows.begin(), rows.end()), m_columns.titles(), &e, error))
        return false;
    if (austrittsdatum)
        e = e.isEmpty() ? exitRange(von, bis) : e + QStringLiteral(" and ") + exitRange(von, bis);
    *expression = e;
    return true;
}

// Every stored row is scanned, not only the filtered view, for the earliest and latest exit date,
// which are stored as Julian day numbers. Rows without an exit date are skipped. Without the
// field, no row is read and the no-date bounds are used. Condition rows are cleared before the
// list is shown.
bool MassDeletion::onShow(QString *error)
{
    const Table &t = *m_data.ClientDataSet1;
    const int field = t.fieldIndex(u"AustrittDatum");
    qint64 low = 0, high = 0;
    bool any = false;
    for (int i = 0; field >= 0 && i < t.storedRowCount(); ++i) {
        const RecordRef rec = t.record(t.storedSlot(i));
        if (rec.isNull(field))
            continue;
        const qint64 day = rec.number(field);
        low = any ? std::min(low, day) : day;
        high = any ? std::max(high, day) : day;
        any = true;
    }
    m_earliest = any ? QDate::fromJulianDay(low) : noEarliest();
    m_latest = any ? QDate::fromJulianDay(high) : noLatest();
    von = m_earliest;
    bis = m_latest;
    for (Condition &row : rows)
        row.caption = leer();
    return Anzeigen(error);
}

bool MassDeletion::show(const Period &p, QString *error)
{
    von = p.from;
    bis = p.to;
    return Anzeigen(error);
}

bool MassDeletion::aktuellenMonat(QString *error)
{
    return show(currentMonth(Clock::current().today()), error);
}

bool MassDeletion::aktuellesQuartal(QString *error)
{
    return show(currentQuarter(Clock::current().today()), error);
}

bool MassDeletion::aktuellesJahr(QString *error)
{
    return show(currentYear(Clock::current().today()), error);
}

// This covers the whole span of exit dates found at the last onShow.
bool MassDeletion::alleDaten(QString *error)
{
    return show({m_earliest, m_latest}, error);
}

bool MassDeletion::Anzeigen(QString *error)
{
    QString e;
    if (!expression(&e, error))
        return false;
    return apply(*m_data.ClientDataSet1, e, nullptr, error);
}

// Returns −1 when the list cannot be shown (the message appears only if an error text exists), 0
// when the user declines, and otherwise the count from deleteRecords. The slot and ID of each
// record shown are taken before the question. Afterwards a record is deleted only if its slot is
// still in the view and still holds the same ID, or still none. The deletion runs between
// DisconnectDB and ConnectDB.
int MassDeletion::Loeschen(Prompts &prompts)
{
    Table &t = *m_data.ClientDataSet1;
    QString error;
    // a list that could not be shown must not stand for the one on the screen
    if (!Anzeigen(&error)) {
        if (!error.isEmpty())
            prompts.error(error);
        return -1;
    }
    t.first();
    const int fId = t.fieldIndex(u"ID");
    struct Shown
    {
        int slot;
        bool hasId;
        qint64 id;
    };
    std::vector<Shown> shown;
    shown.reserve(size_t(t.recordCount()));
    for (int i = 0; i < t.recordCount(); ++i) {
        const int slot = t.viewSlot(i);
        const RecordRef rec = t.record(slot);
        shown.push_back({slot, !rec.isNull(fId), rec.number(fId)});
    }
    if (!prompts.confirm(tr("Wollen Sie die unten angezeigten Mitglieder wirklich löschen?")))
        return 0;

    // Only who was asked about goes, each found where it stands now.
    std::unordered_map<int, int> place;
    place.reserve(size_t(t.recordCount()));
    for (int i = 0; i < t.recordCount(); ++i)
        place.emplace(t.viewSlot(i), i);
    std::vector<int> chosen;
    for (const Shown &s : shown) {
        const auto it = place.find(s.slot);
        if (it == place.end())
            continue;
        const RecordRef rec = t.record(s.slot);
        if (rec.isNull(fId) != !s.hasId || rec.number(fId) != s.id)
            continue; // the place now holds another member
        chosen.push_back(s.slot);
    }
    m_data.DisconnectDB();
    const int deleted = t.deleteRecords(chosen);
    t.first();
    m_data.ConnectDB();
    return deleted;
}

void MassDeletion::onClose()
{
    Table &t = *m_data.ClientDataSet1;
    t.disableControls();
    t.setFiltered(false);
    t.setIndexFieldNames(QStringLiteral("ID"));
    t.enableControls();
}

// --- statistics -------------------------------------------------------------------------------

namespace Statistics {

// There are eleven captions, one for each age filter in the order filters builds them.
QStringList ageCaptions()
{
    return {QStringLiteral("bis 6:"),  QStringLiteral("6 - 12"),  QStringLiteral("13 - 17"), QStringLiteral("18 - 24"),
            QStringLiteral("25 - 29"), QStringLiteral("30 - 39"), QStringLiteral("40 - 49"), QStringLiteral("50 - 59"),
            QStringLiteral("60 - 69"), QStringLiteral("70 - 79"), QStringLiteral("ab 80")};
}

// The date is written without leading zeros: years = 7 on 15 June gives "15.6." followed by the
// year seven years back.
QString yearsBefore(const QDate &today, int years)
{
    QDate d(today.year() - years, today.month(), today.day());
    if (!d.isValid()) // 29 February: who was born on 28 February has had the birthday
        d = QDate(today.year() - years, 3, 1);
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// The first four texts are gender and status. Then come ten brackets, each from one bound's day up
// to the previous bound's day. The first bracket starts at today, so it holds ages 0 to 6; the
// second is born before the day 7 years back and on or after the day 13 years back. The last text
// is born before the day 80 years back.
QStringList filters(const QDate &today)
{
    QStringList list{QStringLiteral("Geschlecht = 'Männlich'"), QStringLiteral("Geschlecht = 'Weiblich'"),
                     QStringLiteral("Status = 'aktiv'"), QStringLiteral("Status = 'passiv'")};
    static const int bounds[] = {0, 7, 13, 18, 25, 30, 40, 50, 60, 70, 80};
    for (size_t i = 0; i + 1 < std::size(bounds); ++i) {
        const QString younger = i == 0
            ? QStringLiteral("%1.%2.%3").arg(today.day()).arg(today.month()).arg(today.year())
            : yearsBefore(today, bounds[i]);
        list << QStringLiteral("Geburtsdatum < '") + younger + QStringLiteral("' and Geburtsdatum >= '") +
                yearsBefore(today, bounds[i + 1]) + QLatin1Char('\'');
    }
    list << QStringLiteral("Geburtsdatum < '") + yearsBefore(today, 80) + QLatin1Char('\'');
    return list;
}

// Each filter is counted in a separate RecordView, so the grid's filter and position are not used.
// The counts are read by position: 0 to 3 for gender and status, and 4 onward for the age
// brackets. Afterwards the table's filtering is switched off and the over-80 text is left as its
// filter, but only when browse mode is reached.
StatisticsCounts compute(TDataModule1 &data)
{
    Table &t = *data.ClientDataSet1;
    StatisticsCounts c;
    data.DisconnectDB();
    c.total = t.recordCount();
    const QStringList list = filters(Clock::current().today());
    // counted apart from the grids; the values are compared without regard to
    // case, so an imported "männlich" counts as well
    RecordView view(t);
    std::vector<int> counts;
    for (const QString &f : list) {
        view.setFilter(f, true);
        view.update();
        counts.push_back(view.count());
    }
    c.maennlich = counts[0];
    c.weiblich = counts[1];
    c.aktiv = counts[2];
    c.passiv = counts[3];
    for (size_t i = 0; i < c.ages.size(); ++i)
        c.ages[i] = counts[4 + i];
    if (t.checkBrowseMode()) {
        t.setFiltered(false);
        t.setFilter(list.last());
    }
    data.ConnectDB();
    return c;
}

} // namespace Statistics

} // namespace MemberSelection
