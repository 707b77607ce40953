#pragma once
// The shape every long-lived watcher shares: a thread that calls `step` and sleeps for the
// milliseconds it returns, until stop(). stop() wakes the sleep at once, so exit never waits out a
// tick; wake() ends the current sleep early, so news from elsewhere needs no short fixed tick.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zivo {

class PeriodicThread {
 public:
  using Step = std::function<int()>;

  PeriodicThread() = default;
  ~PeriodicThread() { stop(); }
  PeriodicThread(const PeriodicThread&) = delete;
  PeriodicThread& operator=(const PeriodicThread&) = delete;

  // Both from one owner thread. A second start while running is ignored.
  void start(Step step) {
    if (thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = false;
    }
    thread_ = std::thread([this, step = std::move(step)] {
      for (;;) {
        const int ms = step();
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_ || woken_; });
        if (stopping_) return;
        woken_ = false;
      }
    });
  }

  // Any thread: the step runs again now (or right after the running one) instead of after its sleep.
  void wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }

  void stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  bool running() const { return thread_.joinable(); }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool woken_ = false;
  std::thread thread_;
};

}  // namespace zivo
