#pragma once
// The CPU time this whole process has used so far (every thread, user and system), for figures
// like "the loop's CPU at rest".
#include <sys/resource.h>

namespace zivo::bench {

inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace zivo::bench
