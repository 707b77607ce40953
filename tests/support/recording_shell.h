/*
 * Stands in for the platform shell in app-layer tests. post() only queues a task, and run_posted()
 * later drains that queue on the test's thread. Deliveries and the quit code are kept under a
 * mutex. Window calls land in public maps that a test reads or seeds directly.
 */
#pragma once
// A Shell for tests of the app layer: posted tasks wait until the test runs them (as the event
// loop would), deliveries and window calls are recorded.
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ports/shell.h"

namespace zivo::test {

class RecordingShell : public Shell {
 public:
  struct Delivery {
    std::string label;  // "*" for every window
    std::string message;
  };

  // Queues without running, so a task reaches the code under test only when the test calls
  // run_posted(). The lock lets other threads post while the test drains.
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  void quit(int exit_code) override {
    std::lock_guard lock(mutex_);
    exit_code_ = exit_code;
  }
  void deliver_to_all(const std::string& message) override { record("*", message); }
  void deliver_to(std::string_view label, const std::string& message) override { record(std::string(label), message); }

  // Keyed by label, so a second window with the same label replaces the first spec. It always
  // reports success.
  Status create_window(const WindowSpec& details) override {
    windows_[details.label] = details;
    return ok_status();
  }
  bool has_window(std::string_view label) override { return windows_.contains(std::string(label)); }
  void show_window(std::string_view) override {}
  void hide_window(std::string_view) override {}
  void close_window(std::string_view label) override { windows_.erase(std::string(label)); }
  // Every window reads as visible, because show_window and hide_window do nothing.
  std::optional<bool> is_window_visible(std::string_view) override { return true; }
  void set_window_rect(std::string_view, const WindowRect&) override {}
  void set_click_through(std::string_view label, bool value) override { click_through_[std::string(label)] = value; }
  void set_focusable(std::string_view label, bool value) override { focusable_[std::string(label)] = value; }
  void set_view_asleep(std::string_view label, bool value) override { asleep_[std::string(label)] = value; }
  ScreenInfo primary_screen() override { return screen_; }

  // Runs what the loop would have run so far; returns how many tasks ran.
  int run_posted() {
    // Takes one task at a time and releases the lock before running it, so a task that posts
    // another does not block on the mutex. The new task runs in this same call, because the loop
    // stops only on an empty queue.
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return ran;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
      ++ran;
    }
  }

  // Returns a copy made under the lock, so a test can inspect it while other threads keep
  // delivering.
  std::vector<Delivery> deliveries() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
  }
  std::optional<int> exit_code() const {
    std::lock_guard lock(mutex_);
    return exit_code_;
  }

  // Public so a test can read what the app created or set, and can seed screen_ before a call that
  // reads primary_screen().
  std::map<std::string, WindowSpec> windows_;
  std::map<std::string, bool> click_through_;
  std::map<std::string, bool> focusable_;
  std::map<std::string, bool> asleep_;
  ScreenInfo screen_;

 private:
  void record(std::string label, const std::string& message) {
    std::lock_guard lock(mutex_);
    deliveries_.push_back({std::move(label), message});
  }

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::vector<Delivery> deliveries_;
  std::optional<int> exit_code_;
};

}  // namespace zivo::test
