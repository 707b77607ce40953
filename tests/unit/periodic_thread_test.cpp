// The watchers' thread: a wake brings the next step forward; stop never waits out a sleep.
#include "app/periodic_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zivo {
namespace {

using namespace std::chrono_literals;

// Far longer than any test waits: a step that runs again came from wake(), not from the sleep.
constexpr int kLongSleepMs = 600000;

TEST(PeriodicThread, WakeRunsTheNextStepBeforeTheSleepEndsAndStopEndsTheLastSleep) {
  std::mutex mutex;
  std::condition_variable changed;
  int steps = 0;
  const auto steps_reach = [&](int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 30s, [&] { return steps >= count; });
  };

  PeriodicThread thread;
  thread.start([&] {
    std::lock_guard lock(mutex);
    ++steps;
    changed.notify_all();
    return kLongSleepMs;
  });
  ASSERT_TRUE(steps_reach(1));
  thread.wake();
  EXPECT_TRUE(steps_reach(2));
  thread.wake();
  EXPECT_TRUE(steps_reach(3));
  thread.stop();
  EXPECT_FALSE(thread.running());
  std::lock_guard lock(mutex);
  EXPECT_EQ(steps, 3);
}

}  // namespace
}  // namespace zivo
