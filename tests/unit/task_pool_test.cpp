// The worker pool behind "task" commands, state writes and the WebView2 host's media reads: jobs
// run on its own threads, and its end runs what is still queued before it joins, which is what lets
// a host hand jobs a pointer that is valid until the pool is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "app/task_pool.h"

namespace zivo {
namespace {

TEST(TaskPool, RunsJobsOnItsOwnThreadsAndFinishesEveryQueuedJobBeforeItEnds) {
  constexpr int kJobs = 200;
  std::atomic<int> done{0};
  std::mutex threads_mutex;
  std::set<std::thread::id> threads;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  {
    TaskPool pool(3);
    for (int i = 0; i < kJobs; ++i) {
      pool.submit([&] {
        // Every worker waits until the queue is full, so the pool's end meets queued jobs.
        released.wait();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        {
          const std::lock_guard lock(threads_mutex);
          threads.insert(std::this_thread::get_id());
        }
        ++done;
      });
    }
    release.set_value();
  }
  EXPECT_EQ(done, kJobs);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
  EXPECT_LE(threads.size(), 3u);
}

}  // namespace
}  // namespace zivo
