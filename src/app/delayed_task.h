#pragma once
// A one-shot job on its own thread after a delay, which cancel() (or destruction) can call off
// without waiting out the delay, so a pending job never holds up exit.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zivo {

class DelayedTask {
 public:
  DelayedTask() = default;
  ~DelayedTask() { cancel(); }
  DelayedTask(const DelayedTask&) = delete;
  DelayedTask& operator=(const DelayedTask&) = delete;

  // Once per object; the job runs on the task's thread unless cancelled first.
  void start(std::chrono::milliseconds delay, std::function<void()> job) {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, delay, job = std::move(job)] {
      {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, delay, [this] { return cancelled_; })) return;
      }
      job();
    });
  }

  // Returns once the job has either been called off or finished.
  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  std::thread thread_;
};

}  // namespace zivo
