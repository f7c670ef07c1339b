/*
 * Builds a small eight-field member table for engine and filter tests and reads its view back as
 * IDs. fillSmallMembers sets the fields, makes field 0 (ID) the unique key, then loads five rows.
 * Their IDs are out of order, and their names mix letter case and umlauts. The rows also include
 * empty dates, an empty flag, and negative and zero amounts. viewIds reads the ID column through
 * the table's current record order, so a test can compare a sort or filter result with a plain
 * list.
 */
#pragma once

#include "Printers.h"
#include "core/Table.h"

#include <QStringList>

// A small member-like table used by the engine and filter tests.
inline std::vector<FieldDef> smallMemberFields()
{
    return {
        FieldDef::integer(QStringLiteral("ID")),         FieldDef::string(QStringLiteral("Nachname"), 50),
        FieldDef::string(QStringLiteral("Vorname"), 50), FieldDef::date(QStringLiteral("EintrittDatum")),
        FieldDef::date(QStringLiteral("AustrittDatum")), FieldDef::boolean(QStringLiteral("DTAUS")),
        FieldDef::currency(QStringLiteral("Betrag")),    FieldDef::string(QStringLiteral("Empfaenger/Absender"), 50),
    };
}

struct MemberRow
{
    int id;
    const char *nachname;
    const char *vorname;
    QDate eintritt;
    QDate austritt;
    int dtaus; // -1 empty
    qint64 betrag;
};

inline Row makeRow(const MemberRow &m)
{
    // Values follow smallMemberFields in order; the last field, Empfaenger/Absender, stays empty
    // in every row.
    return {Value::integer(m.id),
            Value::text(QString::fromUtf8(m.nachname)),
            Value::text(QString::fromUtf8(m.vorname)),
            Value::date(m.eintritt),
            Value::date(m.austritt),
            m.dtaus < 0 ? Value() : Value::boolean(m.dtaus != 0),
            Value::money(m.betrag),
            Value()};
}

inline void fillSmallMembers(Table &t)
{
    t.setFields(smallMemberFields());
    t.setUniqueKey(0);
    std::vector<Row> rows = {
        makeRow({3, "Müller", "Anna", QDate(2017, 3, 1), QDate(), 1, 125000}),
        makeRow({1, "Meier", "Bernd", QDate(1960, 1, 1), QDate(2020, 6, 30), 0, 0}),
        makeRow({7, "mülheim", "Carla", QDate(2022, 12, 31), QDate(), -1, 250000}),
        makeRow({2, "Schmidt", "Dieter", QDate(), QDate(), 1, -32500}),
        makeRow({5, "Ähler", "Eva", QDate(2010, 5, 15), QDate(2021, 1, 1), 1, 1000}),
    };
    t.setRows(std::move(rows));
}

// IDs of the table's view, in view order.
inline std::vector<int> viewIds(const Table &t)
{
    std::vector<int> ids;
    const int f = t.fieldIndex(u"ID");
    for (int i = 0; i < t.recordCount(); ++i)
        ids.push_back(t.valueAt(i, f).toInt());
    return ids;
}
