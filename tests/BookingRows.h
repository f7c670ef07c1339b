#pragma once

#include "core/Table.h"

#include <QDate>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>

// A booking as the tests write it: amount in cents.
struct BookingRow
{
    int nr;
    QDate date;
    const char *party;
    const char *text;
    const char *marker;
    qint64 cents;
    const char *category;
    const char *account;
};

// Appends the bookings to the booking table as they are (no balance effects).
inline void addBookings(Table &t, std::initializer_list<BookingRow> rows)
{
    for (const BookingRow &b : rows) {
        ASSERT_TRUE(t.append());
        t.setInteger(u"Buchungsnummer", b.nr);
        if (b.date.isValid())
            t.setDate(u"Datum", b.date);
        t.setString(u"Empfaenger/Absender", QString::fromUtf8(b.party));
        t.setString(u"Buchungstext", QString::fromUtf8(b.text));
        t.setString(u"SollHaben", QString::fromUtf8(b.marker));
        t.setMoney(u"Betrag", b.cents * 100);
        t.setString(u"Kategorie", QString::fromUtf8(b.category));
        t.setString(u"Bestandskonto", QString::fromUtf8(b.account));
        ASSERT_TRUE(t.post());
    }
}

// Booking numbers of the table's view, in view order.
inline std::vector<int> viewNumbers(const Table &t)
{
    std::vector<int> out;
    const int f = t.fieldIndex(u"Buchungsnummer");
    for (int i = 0; i < t.recordCount(); ++i)
        out.push_back(t.valueAt(i, f).toInt());
    return out;
}
