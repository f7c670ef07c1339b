/*
 * Holds the process-wide current clock, falling back to a static system clock.
 */
#include "core/Clock.h"

namespace {
const Clock kSystemClock;
const Clock *gCurrent = &kSystemClock;
} // namespace

const Clock &Clock::current()
{
    return *gCurrent;
}

void Clock::setCurrent(const Clock *clock)
{
    gCurrent = clock ? clock : &kSystemClock;
}
