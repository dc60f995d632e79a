// The clock the side-by-side table measures with: CPU time of this process
// (BENCH_CLOCK unset or "cpu"), which other jobs on a shared machine disturb
// far less than the wall clock, or the wall clock (BENCH_CLOCK=wall).
#pragma once

#include <time.h>

#include <cstdlib>
#include <cstring>

namespace bench {

inline double now_seconds() {
  static const bool wall = [] {
    const char* clock = std::getenv("BENCH_CLOCK");
    return clock != nullptr && std::strcmp(clock, "wall") == 0;
  }();
  timespec t{};
  clock_gettime(wall ? CLOCK_MONOTONIC : CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace bench
