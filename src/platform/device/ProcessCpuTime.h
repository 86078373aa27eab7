#pragma once

#include <ctime>

namespace orvane {

// CPU seconds (user and system, all threads) the process has used so far: what the benchmarks and
// the renderer preview divide by their frames or calls.
inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace orvane
