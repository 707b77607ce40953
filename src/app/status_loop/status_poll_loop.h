#pragma once
// The status poll loop: one thread that wakes on an adaptive tick and runs the periodic duties of
// the features (media, audio, window list, connectivity, power, idle trim). Each duty decides from
// the iteration's view whether it runs; the loop never stops on a duty's failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/periodic_thread.h"
#include "core/status_loop/status_loop.h"

namespace zivo {

class StatusDuty {
 public:
  virtual ~StatusDuty() = default;
  // Whether the duty runs in this iteration (usually duty_due with its period and a condition).
  virtual bool due(const StatusLoopView& view) const = 0;
  // Runs on the loop's thread after the iteration's sleep.
  virtual void run(const StatusLoopView& view) = 0;
  // The notch has just woken: forget what was last sent so it is sent again.
  virtual void on_notch_woke() {}
};

// A duty made of two functions, for the small ones.
class SimpleStatusDuty : public StatusDuty {
 public:
  SimpleStatusDuty(std::function<bool(const StatusLoopView&)> due, std::function<void(const StatusLoopView&)> run)
      : due_(std::move(due)), run_(std::move(run)) {}
  bool due(const StatusLoopView& view) const override { return due_(view); }
  void run(const StatusLoopView& view) override { run_(view); }

 private:
  std::function<bool(const StatusLoopView&)> due_;
  std::function<void(const StatusLoopView&)> run_;
};

class StatusPollLoop {
 public:
  explicit StatusPollLoop(AppState& app_state) : app_state_(app_state) {}
  ~StatusPollLoop() { stop(); }
  StatusPollLoop(const StatusPollLoop&) = delete;
  StatusPollLoop& operator=(const StatusPollLoop&) = delete;

  // Before start() only; duties run in the order added.
  void add_duty(std::shared_ptr<StatusDuty> duty) { duties_.push_back(std::move(duty)); }

  // The view of the next iteration, from the shared flags now; returns its tick to sleep.
  int plan();
  // Runs the duties due in the planned iteration, after its sleep.
  void run_due();
  // plan, then run_due; what the thread calls between sleeps. A test drives this directly.
  int step();

  void start();
  void stop();

  const std::optional<StatusLoopView>& view() const { return view_; }

 private:
  AppState& app_state_;
  std::vector<std::shared_ptr<StatusDuty>> duties_;
  std::optional<StatusLoopView> view_;
  bool planned_ = false;
  PeriodicThread thread_;
};

}  // namespace zivo
