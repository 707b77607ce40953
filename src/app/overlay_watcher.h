#pragma once
// The overlay watcher: one tick reads the OS through OverlayInput, lets watcher_step decide, and
// carries out the decisions. Window calls and the window hooks go onto the event loop through
// Shell::post (they hold copies of the hooks, so a late task never reaches a gone watcher); events go
// through the bus from the watcher thread. A test drives tick() directly and sums what it returns.
#include <atomic>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/event_bus.h"
#include "app/periodic_thread.h"
#include "core/pill/peek_pill.h"
#include "core/overlay/watcher_rules.h"
#include "ports/overlay_input.h"
#include "ports/shell.h"

namespace zivo {

// What the peek pill needs to draw itself.
struct PillRequest {
  OverlayWindow window = OverlayWindow::kNotch;
  std::string accent_color;
  std::string position;
  double scale = 1.0;
};

// The parts that live elsewhere. The window hooks run on the event-loop thread; trim_memory and
// diag_line run on the watcher thread.
struct OverlayWatcherHooks {
  std::function<void(const PillRequest&)> show_pill = [](const PillRequest&) {};
  std::function<void(OverlayWindow)> hide_pill = [](OverlayWindow) {};
  // The focus switch with false: the window stops taking the keyboard focus.
  std::function<void(OverlayWindow)> release_focus = [](OverlayWindow) {};
  // Web-view memory target and suspend / resume around hide and show.
  std::function<void(OverlayWindow)> suspend_view = [](OverlayWindow) {};
  std::function<void(OverlayWindow)> resume_view = [](OverlayWindow) {};
  std::function<void()> trim_memory = [] {};
  std::function<void(const std::string&)> diag_line = [](const std::string&) {};
};

class OverlayWatcher {
 public:
  OverlayWatcher(AppState& app_state, EventBus& bus, Shell& shell, OverlayInput& input,
                 OverlayWatcherHooks hooks = {});
  ~OverlayWatcher();
  OverlayWatcher(const OverlayWatcher&) = delete;
  OverlayWatcher& operator=(const OverlayWatcher&) = delete;

  // One iteration: the time since the previous call is what that call returned. Returns the
  // milliseconds to sleep before the next call.
  int tick();

  // A thread looping tick and sleep until stop(). Both from one owner thread.
  void start();
  void stop();

  // The last hover value sent to the pages; any thread (test hosts show it).
  bool hovered() const { return hovered_; }

 private:
  void carry_out(const WatcherAction& action);
  void on_loop(std::function<void()> task);

  AppState& app_state_;
  EventBus& bus_;
  Shell& shell_;
  OverlayInput& input_;
  OverlayWatcherHooks hooks_;
  WatcherState state_;
  int slept_ms_ = 0;
  std::atomic<bool> hovered_{false};
  PeriodicThread thread_;
};

}  // namespace zivo
