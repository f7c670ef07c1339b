/*
 * Maps each of the three name lists to its settings key, caption and delete question, and loads,
 * checks and stores the lists. Changes always load the whole list, modify it in memory and store
 * it whole again. store rejects the list if any name fails the Windows-1252 check. The marker
 * helpers decide which list a booking's category joins and which list the booking window offers.
 */
#include "bookkeeping/BookingAccounts.h"

#include "core/Cp1252.h"
#include "core/SettingsStore.h"

namespace BookingAccounts {

QString settingsName(List list)
{
    switch (list) {
    case List::Income:
        return QStringLiteral("kategorienplus");
    case List::Expense:
        return QStringLiteral("kategorienminus");
    case List::Stock:
        // Stock breaks out to the shared return below, which also serves any value outside the
        // enum.
        break;
    }
    return QStringLiteral("bestandskonten");
}

QString caption(List list)
{
    switch (list) {
    case List::Income:
        return QStringLiteral("Positive Buchungen");
    case List::Expense:
        return QStringLiteral("Negative Buchungen");
    case List::Stock:
        break;
    }
    return QStringLiteral("Bestandskonten");
}

QString deleteQuestion(List list)
{
    if (list == List::Stock)
        return QStringLiteral("Möchten Sie dieses Bestandskonto wirklich löschen?");
    return QStringLiteral("Möchten Sie dieses Buchungskonto wirklich löschen?");
}

QStringList load(const SettingsStore &settings, List list)
{
    return settings.readStringList(settingsName(list));
}

QString refusal(const QString &name)
{
    return Cp1252::refusalMessage(name);
}

bool store(SettingsStore &settings, List list, const QStringList &names, QString *error)
{
    // Every name is checked before writing, so one refused name leaves the stored list as it was.
    for (const QString &name : names) {
        const QString refused = refusal(name);
        if (!refused.isEmpty()) {
            if (error)
                *error = refused;
            return false;
        }
    }
    if (settings.writeStringList(settingsName(list), names))
        return true;
    if (error)
        *error = settings.lastError();
    return false;
}

bool append(SettingsStore &settings, List list, const QString &name, QString *error)
{
    QStringList names = load(settings, list);
    // No duplicate check: appending a listed name lists it twice.
    names.append(name);
    return store(settings, list, names, error);
}

bool removeAt(SettingsStore &settings, List list, int index, QString *error)
{
    QStringList names = load(settings, list);
    // Returns true without writing, so callers see no error for a stale index.
    if (index < 0 || index >= names.size())
        return true;
    names.removeAt(index);
    return store(settings, list, names, error);
}

QString listedForm(const QString &text, const QStringList &names)
{
    if (text.isEmpty() || isListed(names, text))
        return text;
    // Only ASCII a to z is capitalised; "ärger" fails this test and comes back unchanged.
    const char16_t first = text.at(0).unicode();
    if (first < u'a' || first > u'z')
        return text;
    QString capital = text;
    // For 'm', 'm' - 'a' + 'A' gives 'M', so "miete" becomes "Miete".
    capital[0] = QChar(char16_t(first - u'a' + u'A'));
    return isListed(names, capital) ? capital : text;
}

std::optional<List> listingOfMarker(const QString &marker)
{
    if (marker == u"E")
        return List::Income;
    if (marker == u"A")
        return List::Expense;
    return std::nullopt;
}

List choicesOfMarker(const QString &marker)
{
    // Unlike listingOfMarker, an empty or unknown marker gives Income here rather than nothing.
    return marker == u"A" ? List::Expense : List::Income;
}

} // namespace BookingAccounts
