#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PrintJob;
class QTextDocument;
class Table;

// Letters with placeholders for member fields (#VORNAME#), filled in for each
// member of a range, and their pages at 600 dpi.
namespace FormLetter {

// The fields the editor offers, in its order.
QStringList fieldList();
// The order in which a letter's placeholders are filled in.
QStringList replacementOrder();
// "#" + the field name in capitals + "#".
QString placeholder(const QString &field);

// Replaces every occurrence (case-sensitive) by value, which takes on the
// placeholder's formatting. The search goes on after each inserted text, so a
// value holding its own placeholder ends the run. Returns the replacements.
int replace(QTextDocument &document, const QString &placeholder, const QString &value);

// The text a member's field puts in place of its placeholder: the field as
// the member table shows it; for "Betrag" the amount of the class so named
// (nothing without such a class).
QString fieldText(const Table &members, int slot, const QString &field, const Table *classes);
// Fills in all placeholders for one member.
void fill(QTextDocument &document, const Table &members, int slot, const Table *classes);

// The members of the current selection, in its order, whose number lies
// between from and to (inclusive, in either order of the two).
std::vector<int> membersInRange(const Table &members, int from, int to);

// The letters of a form-letter run: one filled copy per member, each starting
// on a new sheet. The letter goes through RTF in a temporary folder first, so
// every member gets what was saved, not the editor's undo history.
class Run
{
public:
    // False with a German message when the work file could not be written or read.
    bool prepare(const QTextDocument &letter, const Table &members, const std::vector<int> &memberSlots,
                 const Table *classes, QString *error);
    int letterCount() const { return int(m_letters.size()); }
    const QTextDocument &letter(int i) const { return *m_letters[size_t(i)]; }
    // The pages of all letters as one job.
    void attach(PrintJob &job);

private:
    std::vector<std::unique_ptr<QTextDocument>> m_letters;
};

// One letter as a print job (pages A4 at 600 dpi with margins).
void attachLetter(PrintJob &job, const QTextDocument &letter);

} // namespace FormLetter
