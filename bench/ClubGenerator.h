#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class TDataModule1;
class Table;

// A large, made-up club: members, a year of bookings and the paid periods.
// The same seed and sizes always give the same files, so runs compare.
class ClubGenerator
{
public:
    struct Sizes
    {
        int members = 20000;
        int bookings = 100000;
        int payments = 200000;
    };

    // CPU milliseconds each table took to fill through append/post.
    struct FillTimes
    {
        double members = 0;
        double bookings = 0;
        double payments = 0;
    };

    explicit ClubGenerator(quint64 seed = 20240917) : m_state(seed) {}

    // Empties the three tables and fills them record by record, the way the
    // program's windows do. False with a message when a post is refused.
    bool fill(TDataModule1 &data, const Sizes &sizes, FillTimes *times, QString *error);
    // Writes members, bookings and payments to their own files.
    static bool writeFiles(TDataModule1 &data, QString *error);

    // The year the bookings cover; the payments reach up to its last period.
    static constexpr int kYear = 2024;

private:
    bool fillMembers(Table &t, int count, QString *error);
    bool fillBookings(Table &t, int count, int members, QString *error);
    bool fillPayments(Table &t, int count, int members, QString *error);

    quint32 next32();
    int below(int n); // 0 .. n-1
    QString digits(int count);
    bool chance(int percent) { return below(100) < percent; }
    template<typename T, size_t N> const T &pick(const T (&items)[N]) { return items[below(int(N))]; }

    quint64 m_state;
    std::vector<std::pair<QString, QString>> m_places; // PLZ, Ort
    std::vector<int> m_berlin; // indexes into m_places
    std::vector<QString> m_memberNames; // "Vorname Nachname" by ID - 1
};
