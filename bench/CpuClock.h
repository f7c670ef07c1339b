#pragma once

#include <ctime>

// CPU time of the calling thread in milliseconds. The machines the benchmark
// runs on are shared; wall time would count whatever else runs there.
inline double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
