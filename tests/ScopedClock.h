#pragma once

#include "core/Clock.h"

// A fixed "now" for as long as it lives; the clock that was in force before
// comes back when it ends, also when a test stops half-way.
class ScopedClock : public FixedClock
{
public:
    explicit ScopedClock(const QDateTime &now) : FixedClock(now), m_previous(&Clock::current())
    {
        Clock::setCurrent(this);
    }
    ~ScopedClock() override { Clock::setCurrent(m_previous); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    const Clock *m_previous;
};
