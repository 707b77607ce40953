/*
 * Turns one tick of watcher input into an ordered list of actions and keeps the watcher's memory
 * in WatcherState. watcher_step advances the elapsed counter, handles the Alt+G toggle, runs the
 * foreground checks when a ForegroundInfo is supplied, and then either holds both windows down in
 * gaming mode or runs the notch and taskbar steps. Each step compares what it computes with the
 * last value kept in the state and adds an action only on a change, so a steady tick returns few
 * or no actions. Sleep waits on deadlines measured on the elapsed counter, and describe renders
 * the actions as text lines.
 */
#include "core/overlay/watcher_rules.h"

#include <charconv>
#include <cstdio>

#include "core/events/event_names.h"

namespace zivo {
namespace {

// Any value other than kNotch names the taskbar. describe calls this for every action, even those
// that carry no window.
const char* window_name(OverlayWindow window) {
  return window == OverlayWindow::kNotch ? "notch" : "taskbar";
}

WatcherAction emit(std::string_view event, Json payload) {
  WatcherAction action{WatcherAction::Kind::kEmit};
  action.event = std::string(event);
  action.payload = std::move(payload);
  return action;
}

WatcherAction on_window(WatcherAction::Kind kind, OverlayWindow window, bool flag = false) {
  WatcherAction action{kind};
  action.window = window;
  action.flag = flag;
  return action;
}

WatcherAction show_pill(OverlayWindow window, double scale) {
  WatcherAction action = on_window(WatcherAction::Kind::kShowPill, window);
  action.scale = scale;
  return action;
}

// The AppState change is queued before the event that announces it, so the thread carries out the
// mode change first.
void set_gaming(std::vector<WatcherAction>& out, bool enabled) {
  WatcherAction action{WatcherAction::Kind::kSetGamingMode};
  action.flag = enabled;
  out.push_back(std::move(action));
  out.push_back(emit(events::kGamingMode, enabled));
}

// A missing deadline never counts as passed, and reaching it exactly does: a deadline of 1850
// passes at elapsed 1850.
bool deadline_passed(const std::optional<std::int64_t>& deadline, std::int64_t now) {
  return deadline && now >= *deadline;
}

// This is the shortest text std::to_chars can read back as the same double, e.g. 12.5 gives "12.5"
// and 300.0 gives "300".
std::string shortest(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Runs only on ticks that carry a ForegroundInfo. It updates full_screen, the app context and
// maximized, emitting each one only when it changes. It can also switch gaming mode through the
// gaming reference, so gaming_handling sees the new mode on the same tick.
void foreground_checks(WatcherState& state, const ForegroundInfo& info, bool& gaming,
                       std::vector<WatcherAction>& out) {
  if (info.full_screen != state.full_screen) {
    state.full_screen = info.full_screen;
    out.push_back(emit(events::kFullscreen, info.full_screen));
  }
  // A null or own foreground window is classified as if its process were unknown.
  const AppContextEvent context =
      classify_app(info.foreign ? std::string_view(info.process_name) : std::string_view(),
                   info.full_screen);
  // The first check always emits, because app_context starts empty.
  if (!state.app_context || *state.app_context != context) {
    state.app_context = context;
    out.push_back(emit(events::kAppContext, app_context_to_json(context)));
  }
  // A game the user switched on by hand stays on; one the watcher switched on ends with the game.
  if (!state.manual_gaming) {
    // auto_gaming makes the switch fire only on an edge: a game that stays in front turns gaming
    // on once, not on every check.
    const bool game = context.mode == "game";
    if (game && !state.auto_gaming) {
      gaming = true;
      state.auto_gaming = true;
      set_gaming(out, true);
    } else if (!game && state.auto_gaming) {
      gaming = false;
      state.auto_gaming = false;
      set_gaming(out, false);
    }
  }
  // A null or own foreground window keeps the last value.
  if (info.foreign) {
    const bool maximized = counts_as_maximized(info.zoomed, context);
    if (maximized != state.maximized) {
      state.maximized = maximized;
      out.push_back(emit(events::kMaximized, maximized));
    }
  }
}

// After gaming ends, the idle count and the 450 ms delay start again from nothing.
void reset_sleep_state(WatcherState& state) {
  state.notch_asleep = false;
  state.taskbar_asleep = false;
  state.idle_since.reset();
  state.notch_sleep_at.reset();
  state.taskbar_sleep_at.reset();
  state.gaming_sleep_at.reset();
}

// Returns true while gaming mode is on: the hit tests are skipped then.
bool gaming_handling(WatcherState& state, const WatcherInput& input, bool gaming,
                     std::vector<WatcherAction>& out) {
  using Kind = WatcherAction::Kind;
  const bool taskbar = input.taskbar_window;
  if (gaming) {
    // On the first gaming tick, input focus is dropped and both windows ignore the cursor at once,
    // but sleep waits 850 ms.
    if (!state.gaming_was_on) {
      state.gaming_was_on = true;
      // Entering at 1000 ms with 90 ms ticks gives a deadline of 1850, which is first met on the
      // tick that reaches 1900.
      state.gaming_sleep_at = state.elapsed_ms + kGamingSettleMs;
      out.push_back(WatcherAction{Kind::kClearInputFlags});
      out.push_back(on_window(Kind::kReleaseFocus, OverlayWindow::kNotch));
      out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kNotch, true));
      state.notch_interactive = false;
      if (taskbar) {
        out.push_back(on_window(Kind::kReleaseFocus, OverlayWindow::kTaskbar));
        out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kTaskbar, true));
        state.taskbar_interactive = false;
      }
    }
    if (deadline_passed(state.gaming_sleep_at, state.elapsed_ms)) {
      // Clearing the deadline makes the sleep and the memory trim run once per gaming session.
      state.gaming_sleep_at.reset();
      out.push_back(on_window(Kind::kHidePill, OverlayWindow::kNotch));
      out.push_back(on_window(Kind::kHidePill, OverlayWindow::kTaskbar));
      out.push_back(on_window(Kind::kSleep, OverlayWindow::kNotch));
      state.notch_asleep = true;
      if (taskbar) {
        out.push_back(on_window(Kind::kSleep, OverlayWindow::kTaskbar));
        state.taskbar_asleep = true;
      }
      out.push_back(WatcherAction{Kind::kTrimMemory});
    }
    if (state.notch_interactive) {
      out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kNotch, true));
      state.notch_interactive = false;
    }
    if (state.hover) {
      state.hover = false;
      out.push_back(emit(events::kHover, false));
    }
    if (state.taskbar_interactive) {
      out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kTaskbar, true));
      state.taskbar_interactive = false;
    }
    if (state.taskbar_hover) {
      state.taskbar_hover = false;
      out.push_back(emit(events::kTaskbarHover, false));
    }
    return true;
  }
  // On leaving gaming, the notch is woken and made click-through whether or not it had fallen
  // asleep. The taskbar gets the same only when it is enabled and exists.
  if (state.gaming_was_on) {
    state.gaming_was_on = false;
    out.push_back(on_window(Kind::kHidePill, OverlayWindow::kNotch));
    out.push_back(on_window(Kind::kHidePill, OverlayWindow::kTaskbar));
    out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kNotch, true));
    out.push_back(on_window(Kind::kWake, OverlayWindow::kNotch));
    state.notch_interactive = false;
    if (input.flags.taskbar_enabled && taskbar) {
      out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kTaskbar, true));
      out.push_back(on_window(Kind::kWake, OverlayWindow::kTaskbar));
      state.taskbar_interactive = false;
    }
    reset_sleep_state(state);
  }
  // Returning false lets watcher_step run the notch and taskbar steps on this same tick.
  return false;
}

void notch_step(WatcherState& state, const WatcherInput& input, double scale,
                std::vector<WatcherAction>& out) {
  using Kind = WatcherAction::Kind;
  const auto& flags = input.flags;
  const ScreenPoint pointer = state.pointer;
  const bool hovered =
      notch_hovered(input.notch_hit_box, pointer, ScreenPoint{input.notch_left, state.screen_top},
                    scale, state.notch_asleep);
  const bool interactive = flags.notch_input_focus || flags.pinned_open || hovered;
  const bool full_screen = state.full_screen;
  const bool maximized = state.maximized;

  // The cases are checked in order. Full screen sleeps unless the notch is interactive; a
  // maximized window sleeps when auto-hide is on; otherwise eco sleep waits for 6000 ms of idle.
  // With 90 ms ticks and idle starting at t, should_sleep first holds at t + 6030, and the 450 ms
  // delay puts the sleep at t + 6480.
  bool should_sleep = false;
  if (full_screen) {
    should_sleep = !interactive;
  } else if (maximized && !interactive && flags.notch_auto_hide_maximized) {
    should_sleep = true;
  } else if (flags.eco_sleep && !flags.media_playing && !interactive && !flags.custom_idle_media &&
             !maximized) {
    if (!state.idle_since) state.idle_since = state.elapsed_ms;
    should_sleep = state.elapsed_ms - *state.idle_since >= kIdleSleepMs;
  } else {
    // Only this branch clears the idle start; the full-screen and maximized branches leave it as
    // it is.
    state.idle_since.reset();
  }

  if (should_sleep) {
    if (!state.notch_asleep) {
      // The deadline is set on the first sleepy tick and then kept, so sleep needs 450 ms of
      // sleepiness without a break. Any awake tick clears it below.
      if (!state.notch_sleep_at) state.notch_sleep_at = state.elapsed_ms + kSleepDelayMs;
      if (deadline_passed(state.notch_sleep_at, state.elapsed_ms)) {
        out.push_back(on_window(Kind::kSleep, OverlayWindow::kNotch));
        state.notch_asleep = true;
        // Over a full-screen window the pill would only be in the way.
        if (!full_screen) out.push_back(show_pill(OverlayWindow::kNotch, scale));
        out.push_back(WatcherAction{Kind::kTrimMemory});
        state.notch_sleep_at.reset();
      }
    }
  } else {
    state.notch_sleep_at.reset();
    if (state.notch_asleep) {
      out.push_back(on_window(Kind::kHidePill, OverlayWindow::kNotch));
      out.push_back(on_window(Kind::kWake, OverlayWindow::kNotch));
      state.notch_asleep = false;
    }
  }

  // Click-through is the inverse of interactive and is sent only when it changes.
  if (interactive != state.notch_interactive) {
    state.notch_interactive = interactive;
    out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kNotch, !interactive));
  }
  if (hovered != state.hover) {
    state.hover = hovered;
    out.push_back(emit(events::kHover, hovered));
    if (hovered && !state.first_hover_logged) {
      state.first_hover_logged = true;
      WatcherAction line{Kind::kDiagLine};
      line.text = first_hover_line(pointer, input.notch_left, scale, input.notch_hit_box);
      out.push_back(std::move(line));
    }
  }
  // A click is a rising edge of the button while hovered. state.left_button still holds last
  // tick's value, because watcher_step stores the new one after the steps.
  if (hovered && input.left_button && !state.left_button) out.push_back(emit(events::kClick, true));
}

// Works like notch_step but has no eco idle timer. The taskbar stays up unless a full-screen
// window, or a maximized one with auto-hide on, is in front and the taskbar is not interactive.
void taskbar_step(WatcherState& state, const WatcherInput& input, double scale,
                  std::vector<WatcherAction>& out) {
  using Kind = WatcherAction::Kind;
  const auto& flags = input.flags;
  // Hit tested against the primary monitor's bottom edge, screen_top + screen_height.
  const bool hovered =
      taskbar_hovered(input.taskbar_hit_box, state.pointer, input.taskbar, scale,
                      state.screen_top + state.screen_height, state.taskbar_asleep);
  const bool interactive = flags.taskbar_input_focus || hovered;
  const bool full_screen = state.full_screen;
  const bool keep_awake =
      (!full_screen &&
       (!state.maximized || interactive || !flags.taskbar_auto_hide_maximized)) ||
      (full_screen && interactive);

  if (!keep_awake) {
    if (!state.taskbar_asleep) {
      if (!state.taskbar_sleep_at) state.taskbar_sleep_at = state.elapsed_ms + kSleepDelayMs;
      if (deadline_passed(state.taskbar_sleep_at, state.elapsed_ms)) {
        out.push_back(on_window(Kind::kSleep, OverlayWindow::kTaskbar));
        state.taskbar_asleep = true;
        if (!full_screen) out.push_back(show_pill(OverlayWindow::kTaskbar, scale));
        out.push_back(WatcherAction{Kind::kTrimMemory});
        state.taskbar_sleep_at.reset();
      }
    }
  } else {
    state.taskbar_sleep_at.reset();
    if (state.taskbar_asleep) {
      out.push_back(on_window(Kind::kHidePill, OverlayWindow::kTaskbar));
      out.push_back(on_window(Kind::kWake, OverlayWindow::kTaskbar));
      state.taskbar_asleep = false;
    }
  }

  if (interactive != state.taskbar_interactive) {
    state.taskbar_interactive = interactive;
    out.push_back(on_window(Kind::kSetClickThrough, OverlayWindow::kTaskbar, !interactive));
  }
  if (hovered != state.taskbar_hover) {
    state.taskbar_hover = hovered;
    out.push_back(emit(events::kTaskbarHover, hovered));
  }
}

}  // namespace

// show-pill prints the scale to two places, so 1.5 gives "show-pill notch 1.50"; a kind outside
// the enum gives "?".
std::string describe(const WatcherAction& action) {
  using Kind = WatcherAction::Kind;
  const std::string window = window_name(action.window);
  switch (action.kind) {
    case Kind::kEmit:
      return "emit " + action.event + " " + action.payload.dump();
    case Kind::kSetGamingMode:
      return std::string("gaming-mode ") + (action.flag ? "on" : "off");
    case Kind::kClearInputFlags:
      return "clear input flags";
    case Kind::kReleaseFocus:
      return "release focus " + window;
    case Kind::kSetClickThrough:
      return "click-through " + window + (action.flag ? " on" : " off");
    case Kind::kSleep:
      return "sleep " + window;
    case Kind::kWake:
      return "wake " + window;
    case Kind::kShowPill: {
      char scale[32];
      std::snprintf(scale, sizeof scale, "%.2f", action.scale);
      return "show-pill " + window + " " + scale;
    }
    case Kind::kHidePill:
      return "hide-pill " + window;
    case Kind::kTrimMemory:
      return "trim memory";
    case Kind::kDiagLine:
      return "diag " + action.text;
  }
  return "?";
}

std::vector<std::string> describe(const std::vector<WatcherAction>& actions) {
  std::vector<std::string> lines;
  lines.reserve(actions.size());
  for (const auto& action : actions) lines.push_back(describe(action));
  return lines;
}

// True for the first 95 ms of every 2000 ms. Ticks are 16 or 90 ms, so no run of ticks can step
// over that span, and each period re-reads the monitor at least once.
bool screen_height_due(const WatcherState& state) {
  return state.elapsed_ms % kScreenHeightPeriodMs <= kScreenHeightWindowMs;
}

// With top 0 and height 1080, a pointer y of 10 or 1070 lies within 18 px of an edge and gives 16
// ms. A y of 540 gives 90 ms unless a window is interactive.
int choose_tick_ms(const WatcherState& state, std::optional<ScreenPoint> pointer) {
  if (!pointer) return kFastTickMs;
  // Measured from the primary monitor's top; a pointer far out on a monitor above or below it is
  // away from both edges.
  const std::int32_t y = pointer->y - state.screen_top;
  const auto near = [](std::int32_t distance) { return -kEdgeBandPx <= distance && distance <= kEdgeBandPx; };
  if (near(y) || near(y - state.screen_height)) return kFastTickMs;
  if (state.notch_interactive || state.taskbar_interactive) return kFastTickMs;
  return kSlowTickMs;
}

// True when a multiple of 500 lies in (elapsed, elapsed + tick], that is, when this tick's advance
// crosses or lands on a 500 ms mark. Elapsed 450 with tick 90 gives 540 % 500 = 40 < 90, so true;
// elapsed 360 gives 450, so false.
bool foreground_checks_due(const WatcherState& state, int tick_ms) {
  return (state.elapsed_ms + tick_ms) % kForegroundPeriodMs < tick_ms;
}

// The counter moves first, so deadlines are compared with this tick's time. The G key is stored
// before the early return, so Alt+G still fires only on a press edge when there is no notch
// window.
std::vector<WatcherAction> watcher_step(WatcherState& state, const WatcherInput& input) {
  std::vector<WatcherAction> out;
  state.elapsed_ms += input.tick_ms;
  // A failed read keeps the last pointer.
  if (input.pointer) state.pointer = *input.pointer;

  bool gaming = input.flags.gaming_mode;
  // Alt+G flips the value AppState holds. A manual toggle clears the automatic flag, so the
  // foreground checks no longer own this mode.
  if (input.alt_key && input.g_key && !state.g_key) {
    gaming = !gaming;
    state.manual_gaming = gaming;
    state.auto_gaming = false;
    set_gaming(out, gaming);
  }
  state.g_key = input.g_key;

  if (!input.notch_window) return out;

  if (input.foreground) foreground_checks(state, *input.foreground, gaming, out);

  if (!gaming_handling(state, input, gaming, out)) {
    const double scale = effective_scale(input.scale_milli);
    notch_step(state, input, scale, out);
    if (input.flags.taskbar_enabled && input.taskbar_window) {
      taskbar_step(state, input, scale, out);
    } else {
      // When the taskbar returns, any focus or hover is then sent as a fresh change.
      state.taskbar_interactive = false;
      state.taskbar_hover = false;
    }
  }
  state.left_button = input.left_button;
  return out;
}

// Produces lines such as "first_hover pt=(960,4) win_x=570 scale=1.00 hb=(12.5,0,300,40)". The hit
// box is written with shortest, so whole numbers lose their ".0".
std::string first_hover_line(ScreenPoint pointer, std::int32_t notch_left, double scale,
                             const HitBox& box) {
  char scale_text[32];
  std::snprintf(scale_text, sizeof scale_text, "%.2f", scale);
  return "first_hover pt=(" + std::to_string(pointer.x) + "," + std::to_string(pointer.y) +
         ") win_x=" + std::to_string(notch_left) + " scale=" + scale_text + " hb=(" +
         shortest(box.x) + "," + shortest(box.y) + "," + shortest(box.width) + "," +
         shortest(box.height) + ")";
}

}  // namespace zivo
