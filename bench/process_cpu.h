// The process's CPU time so far (every thread, user and system), for the benchmarks' rates per
// CPU-second and CPU time per frame.
#pragma once

#include <time.h>

namespace bench {

inline double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench
