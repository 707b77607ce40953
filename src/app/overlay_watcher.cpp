/*
 * Runs the overlay watcher's loop. Each tick gathers pointer, keys, window presence, the
 * foreground window and the app's switches into a WatcherInput, lets watcher_step turn that and
 * the kept WatcherState into actions, and carries the actions out in order. State flags and events
 * change on the watcher thread, while window calls and window hooks are posted to the event loop.
 * The sleep each tick returns becomes the elapsed time the next tick reports.
 */
#include "app/overlay_watcher.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "core/shell/windows.h"

namespace zivo {
namespace {

std::string_view label_of(OverlayWindow window) {
  // Any window other than kNotch maps to the taskbar label.
  return window == OverlayWindow::kNotch ? kNotchLabel : kTaskbarLabel;
}

// Ten AppState switches are read once per tick, so watcher_step works from values fixed for this
// step.
WatcherFlags read_flags(const AppState& s) {
  WatcherFlags flags;
  flags.notch_input_focus = s.notch_input_focus;
  flags.pinned_open = s.pinned_open;
  flags.taskbar_input_focus = s.taskbar_input_focus;
  flags.taskbar_enabled = s.taskbar_enabled;
  flags.gaming_mode = s.gaming_mode;
  flags.notch_auto_hide_maximized = s.notch_auto_hide_maximized;
  flags.taskbar_auto_hide_maximized = s.taskbar_auto_hide_maximized;
  flags.eco_sleep = s.eco_sleep;
  flags.media_playing = s.media_playing;
  flags.custom_idle_media = s.custom_idle_media;
  return flags;
}

std::string or_default(std::string text, std::string_view fallback) {
  // An empty setting falls back: for example, an unset accent colour becomes kDefaultPillAccent.
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace

OverlayWatcher::OverlayWatcher(AppState& app_state, EventBus& bus, Shell& shell,
                               OverlayInput& input, OverlayWatcherHooks hooks)
    : app_state_(app_state), bus_(bus), shell_(shell), input_(input), hooks_(std::move(hooks)) {}

OverlayWatcher::~OverlayWatcher() { stop(); }

int OverlayWatcher::tick() {
  if (screen_height_due(state_)) {
    // Clamped from below: a reported height under kMinScreenHeight, including 0, becomes
    // kMinScreenHeight.
    state_.screen_height = std::max(input_.screen_height(), kMinScreenHeight);
  }
  WatcherInput in;
  // The previous return value, 0 on the first tick, stands for the time slept since that tick.
  in.tick_ms = slept_ms_;
  in.pointer = input_.pointer();
  in.left_button = input_.left_button();
  in.alt_key = input_.alt_key();
  in.g_key = input_.g_key();
  in.notch_window = input_.window_exists(OverlayWindow::kNotch);
  // Without the notch window, the taskbar and foreground fields keep their defaults.
  if (in.notch_window) {
    in.taskbar_window = input_.window_exists(OverlayWindow::kTaskbar);
    // No window in front is a real answer: the checks then keep the last maximized value.
    if (foreground_checks_due(state_, in.tick_ms)) {
      in.foreground = input_.foreground().value_or(ForegroundInfo{});
    }
  }
  in.flags = read_flags(app_state_);
  in.notch_hit_box = app_state_.notch_hit_box.get();
  in.taskbar_hit_box = app_state_.taskbar_hit_box.get();
  in.notch_left = app_state_.notch_left;
  in.scale_milli = app_state_.scale_milli;
  in.taskbar.left = app_state_.taskbar_left;
  in.taskbar.top = app_state_.taskbar_top;
  in.taskbar.canvas_height = app_state_.taskbar_canvas_height;

  // The decision is left to watcher_step; this class only gathers input and carries out what it
  // returns.
  const auto actions = watcher_step(state_, in);
  // Published before the actions: whoever has heard the hover event reads the same answer here.
  hovered_ = state_.hover;
  for (const WatcherAction& action : actions) carry_out(action);

  // The next sleep is chosen from the state and the pointer, and it becomes the next tick's
  // tick_ms.
  slept_ms_ = choose_tick_ms(state_, in.pointer);
  return slept_ms_;
}

void OverlayWatcher::on_loop(std::function<void()> task) { shell_.post(std::move(task)); }

void OverlayWatcher::carry_out(const WatcherAction& action) {
  using Kind = WatcherAction::Kind;
  const OverlayWindow window = action.window;
  // A copy, because the posted tasks run later on the loop and must not point into this frame.
  const std::string label(label_of(window));
  Shell& shell = shell_;
  // Emit, gaming mode, input flags, trim and diag lines act here on the watcher thread; every
  // other kind is posted through on_loop.
  switch (action.kind) {
    case Kind::kEmit:
      bus_.emit(action.event, action.payload);
      return;
    case Kind::kSetGamingMode:
      app_state_.gaming_mode = action.flag;
      hooks_.gaming_mode_changed(action.flag);
      return;
    case Kind::kClearInputFlags:
      app_state_.notch_input_focus = false;
      app_state_.pinned_open = false;
      app_state_.taskbar_input_focus = false;
      return;
    case Kind::kReleaseFocus:
      on_loop([release = hooks_.release_focus, window] { release(window); });
      return;
    case Kind::kSetClickThrough:
      on_loop([&shell, label, flag = action.flag] { shell.set_click_through(label, flag); });
      return;
    case Kind::kSleep:
      (window == OverlayWindow::kNotch ? app_state_.notch_asleep : app_state_.taskbar_asleep) = true;
      // The asleep flag is set at once on this thread; the posted task makes the window
      // click-through, then hides it, then suspends its view.
      on_loop([&shell, suspend = hooks_.suspend_view, label, window] {
        shell.set_click_through(label, true);
        shell.hide_window(label);
        suspend(window);
      });
      return;
    case Kind::kWake:
      (window == OverlayWindow::kNotch ? app_state_.notch_asleep : app_state_.taskbar_asleep) = false;
      // Waking runs in the reverse order: the view resumes before the window is shown.
      on_loop([&shell, resume = hooks_.resume_view, label, window] {
        resume(window);
        shell.show_window(label);
      });
      return;
    case Kind::kShowPill: {
      PillRequest request;
      request.window = window;
      // Empty settings fall back to the default accent and position; the position comes from the
      // requesting window's own setting.
      request.accent_color = or_default(app_state_.accent_color.get(), kDefaultPillAccent);
      request.position =
          or_default(window == OverlayWindow::kNotch ? app_state_.notch_position.get()
                                                     : app_state_.taskbar_position.get(),
                     kDefaultPillPosition);
      request.scale = action.scale;
      // The request and the hook are copied into the task, which runs later on the loop.
      on_loop([show = hooks_.show_pill, request] { show(request); });
      return;
    }
    case Kind::kHidePill:
      on_loop([hide = hooks_.hide_pill, window] { hide(window); });
      return;
    case Kind::kTrimMemory:
      hooks_.trim_memory();
      return;
    case Kind::kDiagLine:
      hooks_.diag_line(action.text);
      return;
  }
}

void OverlayWatcher::start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(stop_mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] {
    for (;;) {
      const int ms = tick();
      std::unique_lock lock(stop_mutex_);
      if (stop_signal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; })) {
        return;
      }
    }
  });
}

void OverlayWatcher::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(stop_mutex_);
    stopping_ = true;
  }
  stop_signal_.notify_all();
  thread_.join();
}

}  // namespace zivo
