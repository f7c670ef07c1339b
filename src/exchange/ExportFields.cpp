/*
 * Lists the fields the export windows offer for members and bookings, picks the ticked ones,
 * aligns a RecordView with the table's current view and reads a field's export text. members() and
 * bookings() take each field name and caption from MemberColumns by position, so the box lists
 * here must follow the order of those lists.
 */
#include "exchange/ExportFields.h"

#include "core/MemberColumns.h"
#include "core/Table.h"
#include "core/ValueText.h"

namespace ExportFields {

namespace {

struct MemberBox
{
    // Position in MemberColumns::fields() and in columns.title().
    int column;
    const char *box; // null: the user's label of the free field
};

// export order; the contribution class and the SEPA flag are not offered
const MemberBox kMemberBoxes[] = {
    {0, "Mitgliedsnr."}, {1, "Anrede"},    {2, "Vorname"},
    {3, "Nachname"},     {4, "Strasse"},   {5, "Land"},
    {6, "PLZ"},          {7, "Ort"},       {8, "Telefon 1"},
    {9, "Telefon 2"},    {10, "Telefax"},  {11, "e-Mail"},
    {12, "Geburtsdat."}, {13, "Eintritt"}, {14, "Austritt"},
    {15, "Geschlecht"},  {16, "Status"},   {17, "IBAN"},
    {18, "Kontoinh."},   {19, "BIC"},      {20, "Mandatsref."},
    {23, nullptr},       {24, nullptr},    {25, nullptr},
    {26, nullptr},       {27, "Jubiläum"}, {28, "Beitrag bez. im akt. Jahr"},
};

} // namespace

std::vector<ExportField> members(const MemberColumns &columns)
{
    std::vector<ExportField> out;
    for (const MemberBox &m : kMemberBoxes) {
        ExportField f;
        f.field = MemberColumns::fields().at(m.column);
        f.caption = columns.title(m.column);
        // A null box takes the caption, so the free fields show the user's label on the check box
        // and in the title line.
        f.box = m.box ? QString::fromUtf8(m.box) : f.caption;
        // Only column 0, the member number, is written without qualifiers.
        f.plain = m.column == 0;
        out.push_back(f);
    }
    return out;
}

int memberColumn(int exportIndex)
{
    return kMemberBoxes[exportIndex].column;
}

std::vector<ExportField> bookings()
{
    static const char *const boxes[] = {"Buchungsnr.", "Datum",  "Abs./Empf.", "Buchungstext",
                                        "SollHaben",   "Betrag", "Kategorie",  "Bestandskto."};
    std::vector<ExportField> out;
    // The count of 8 must match boxes and both booking lists of MemberColumns.
    for (int i = 0; i < 8; ++i) {
        ExportField f;
        f.field = MemberColumns::bookingFields().at(i);
        f.caption = MemberColumns::bookingTitles().at(i);
        f.box = QString::fromUtf8(boxes[i]);
        f.plain = i == 0;
        out.push_back(f);
    }
    return out;
}

std::vector<ExportField> ticked(const std::vector<ExportField> &fields, const std::vector<bool> &ticks)
{
    std::vector<ExportField> out;
    // Pairs fields and ticks by position and stops at the shorter list, so a field without a tick
    // is left out.
    for (size_t i = 0; i < fields.size() && i < ticks.size(); ++i) {
        if (ticks[i])
            out.push_back(fields[i]);
    }
    return out;
}

void followCurrentView(const Table &table, RecordView &view)
{
    // both were accepted by the table already
    view.setOrder(table.indexFieldNames());
    // While the table's filter is switched off, the view gets an empty filter.
    view.setFilter(table.filtered() ? table.filter() : QString(), table.filterCaseInsensitive());
    view.update();
}

QString text(const Table &table, const RecordView &view, int record, int field)
{
    // An index out of range, such as -1 from fieldIndex for an unknown name, gives an empty text.
    if (field < 0 || field >= table.fieldCount())
        return QString();
    return ValueText::plain(view.record(record).value(field));
}

} // namespace ExportFields
