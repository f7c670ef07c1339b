#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class MemberColumns;
class Prompts;
class TDataModule1;
class Table;

// The narrowing and ordering of the shared member table that the evaluation,
// birthday, leavers and mass-deletion windows set, and what they leave behind
// when they close. Plain rules; the windows hold no logic of their own.
namespace MemberSelection {

// The entry of a condition chooser that means "no condition".
inline QString leer()
{
    return QStringLiteral("LEER");
}

// The member field of a caption (exact, case-sensitive, first match);
// empty for a text that is no caption, "LEER" included.
QString fieldOfCaption(const QStringList &titles, const QString &caption);

// A typed value as a quoted literal of the filter dialect: an apostrophe is
// doubled, so that O'Brien finds O'Brien instead of breaking the expression.
QString quoted(const QString &value);

// dd.mm.yyyy, as dates are written into the evaluation's expressions.
QString germanDate(const QDate &date);

struct Condition
{
    QString caption = leer();
    QString value;
};

// The three condition rows joined the evaluation's way: the first written one
// plain, every further one appended as "and " right after the closing quote.
// False with a German message when a row names no field.
bool conditionExpression(const std::vector<Condition> &rows, const QStringList &titles, QString *expression,
                         QString *error);

// "Field1;Field2" from the two sort choosers; a text that is no caption gives
// an empty name, which the table skips.
QString sortOrder(const QStringList &titles, const QString &first, const QString &second);

struct Period
{
    QDate from;
    QDate to;
};
Period currentMonth(const QDate &today);
Period currentQuarter(const QDate &today);
Period currentYear(const QDate &today);

// Sets the member table's filter (case-insensitive, switched on) and, when
// order is given, its sort order, all or nothing: on a rejected expression the
// German message is returned and the previous selection stays as it was.
bool apply(Table &members, const QString &expression, const QString *order, QString *error);

// "Mitglieder auswerten": the current member selection.
class Evaluation
{
public:
    enum class DateCondition { Eintritt, Geburt, AustrittLeer, Aus };

    Evaluation(Table &members, const MemberColumns &columns);

    std::array<Condition, 3> rows;
    QString sort1 = QStringLiteral("ID");
    QString sort2 = QStringLiteral("ID");
    DateCondition dateCondition = DateCondition::Aus;
    QDate von = QDate(1980, 1, 1);
    QDate bis = QDate(2008, 12, 31);

    // "LEER" and the 29 captions as they are now (custom labels included).
    QStringList conditionChoices() const;
    QStringList sortChoices() const;
    bool dateBoxEnabled() const { return dateCondition != DateCondition::Aus; }

    // Choosers back to "LEER" and "ID"; values and dates stay.
    void onShow();
    // The period buttons: they set the two dates only (today from the Clock).
    void aktuellerMonat();
    void aktuellesQuartal();
    void aktuellesJahr();

    // The filter expression of the rows and the date condition.
    bool expression(QString *expression, QString *error) const;
    QString order() const;
    // "Anzeigen": filter and order on the member table, all or nothing.
    bool Anzeigen(QString *error);
    // "Alle Daten (sortiert)": no filter, the chosen order.
    void AlleDatenSortiert();
    // Closing: the whole register again, ordered by member number.
    void onClose();

private:
    Table &m_members;
    const MemberColumns &m_columns;
};

// "Geburtstage und Jubiläen anzeigen".
class Birthdays
{
public:
    enum class Tab { Geburtstage, Jubilaeen };
    enum class When { None, Heute, DiesenMonat, DiesesQuartal };
    enum class Reference { None, Eintritt, Geburtstag };
    static constexpr int kAnniversaries = 15; // 5, 10, ... 75 years

    explicit Birthdays(Table &members);

    Tab tab = Tab::Geburtstage;
    When when = When::None;
    std::array<bool, kAnniversaries> ticked{true}; // only the 5 years at start
    Reference reference = Reference::None;

    static int years(int box) { return 5 * (box + 1); }
    static QString birthdayExpression(When when, const QDate &today);
    // anniversaries: ticked year counts, ascending
    static QString anniversaryExpression(const std::vector<int> &anniversaries, Reference reference, int year);
    QString expression() const; // for today (the Clock)

    // The list starts empty: a name no member has.
    void onShow();
    bool Anzeigen(QString *error);
    // Filtering off; expression and order stay.
    void onClose();

private:
    Table &m_members;
};

// "Austritte anzeigen".
class Leavers
{
public:
    explicit Leavers(Table &members);

    QDate von;
    QDate bis;

    static QString expression(const QDate &from, const QDate &to);
    // "aktuelles Jahr" and the list.
    bool onShow(QString *error);
    bool aktuellenMonat(QString *error);
    bool aktuellesQuartal(QString *error);
    bool aktuellesJahr(QString *error);
    bool Anzeigen(QString *error);
    void onClose();

private:
    bool show(const Period &p, QString *error);
    Table &m_members;
};

// "Sammellöschen".
class MassDeletion
{
public:
    MassDeletion(TDataModule1 &data, const MemberColumns &columns);

    std::array<Condition, 3> rows;
    bool austrittsdatum = true;
    QDate von;
    QDate bis;

    // The exit-date range found on the last show (none: 25.11.4637 to 30.12.1899).
    QDate earliest() const { return m_earliest; }
    QDate latest() const { return m_latest; }
    static QDate noEarliest();
    static QDate noLatest();

    QStringList conditionChoices() const;
    bool dateGroupEnabled() const { return austrittsdatum; }

    bool expression(QString *expression, QString *error) const;
    // Finds the exit-date range, resets the choosers, shows the list.
    bool onShow(QString *error);
    bool aktuellenMonat(QString *error);
    bool aktuellesQuartal(QString *error);
    bool aktuellesJahr(QString *error);
    bool alleDaten(QString *error);
    bool Anzeigen(QString *error);
    // "Löschen": the list again, the question, then exactly the members shown
    // when it was asked. The number deleted; -1 when the list could not be
    // shown (the message went to prompts, nothing was deleted).
    int Loeschen(Prompts &prompts);
    void onClose();

private:
    bool show(const Period &p, QString *error);
    TDataModule1 &m_data;
    const MemberColumns &m_columns;
    QDate m_earliest = noEarliest();
    QDate m_latest = noLatest();
};

// "Statistik".
struct StatisticsCounts
{
    int total = 0;
    int maennlich = 0;
    int weiblich = 0;
    int aktiv = 0;
    int passiv = 0;
    std::array<int, 11> ages{};
};

namespace Statistics {

QStringList ageCaptions();
// today minus years, as d.m.yyyy without leading zeros; 29 February of a
// year without one becomes 1 March.
QString yearsBefore(const QDate &today, int years);
// The four general filters, then the eleven age groups.
QStringList filters(const QDate &today);
// Counts on today's date (the Clock); leaves the member table unfiltered with
// the last age filter as its expression.
StatisticsCounts compute(TDataModule1 &data);

} // namespace Statistics

} // namespace MemberSelection
