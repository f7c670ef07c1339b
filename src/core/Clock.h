#pragma once

#include <QDate>
#include <QDateTime>

// Every "today" and "now" of the program comes from here, so tests can fix them.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDate today() const { return QDate::currentDate(); }
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    static const Clock &current();
    // Installs a clock (nullptr restores the system clock); the caller keeps ownership.
    static void setCurrent(const Clock *clock);
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &moment) : m_now(moment) {}
    QDate today() const override { return m_now.date(); }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &moment) { m_now = moment; }

private:
    QDateTime m_now;
};
