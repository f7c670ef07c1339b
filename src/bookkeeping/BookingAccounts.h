#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class SettingsStore;

// The three name lists of the bookkeeping, each stored whole as one settings
// value: in insertion order, duplicates allowed, names taken as typed.
namespace BookingAccounts {

enum class List { Income, Expense, Stock };

// "kategorienplus", "kategorienminus", "bestandskonten"
QString settingsName(List list);
// "Positive Buchungen", "Negative Buchungen", "Bestandskonten"
QString caption(List list);
// The Yes/No question before an entry is removed.
QString deleteQuestion(List list);

// Empty when the value is missing or unreadable.
QStringList load(const SettingsStore &settings, List list);
// The lists are stored as Windows-1252 text: a name with a character outside
// it would come back changed. The German refusal naming that character, or
// empty when the name can be listed.
QString refusal(const QString &name);

// False when nothing was stored, with a German message in *error: the
// refusal of a name that cannot be listed, or the settings store's error.
bool store(SettingsStore &settings, List list, const QStringList &names, QString *error = nullptr);
bool append(SettingsStore &settings, List list, const QString &name, QString *error = nullptr);
// Removes entry `index`; an index outside the list changes nothing.
bool removeAt(SettingsStore &settings, List list, int index, QString *error = nullptr);

// Exact comparison, with case.
inline bool isListed(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseSensitive);
}

// The form of a typed name that the booking window saves: the text itself
// when it is empty or listed; else, when its first character is one of a to z,
// the same text with that letter capitalised if that form is listed; else the
// text unchanged ("miete" -> "Miete", "ärger" stays).
QString listedForm(const QString &text, const QStringList &names);

// Where a booking's category is listed after saving: "E" income, "A" expense,
// any other marker nowhere.
std::optional<List> listingOfMarker(const QString &marker);
// The choices the booking window offers: expense categories for "A", income
// categories for everything else.
List choicesOfMarker(const QString &marker);

} // namespace BookingAccounts
