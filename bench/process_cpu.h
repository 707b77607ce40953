#pragma once
// The CPU time this whole process has used so far (every thread, user and system), for figures
// like "the loop's CPU at rest".
#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace zivo::bench {

inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's CPU, in percent of one core, while `loop` runs for `window`.
template <class Loop>
double cpu_percent_while_running(Loop& loop, std::chrono::seconds window) {
  const double cpu_before = process_cpu_seconds();
  const auto wall_before = std::chrono::steady_clock::now();
  loop.start();
  std::this_thread::sleep_for(window);
  loop.stop();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  return 100.0 * (process_cpu_seconds() - cpu_before) / wall;
}

}  // namespace zivo::bench
