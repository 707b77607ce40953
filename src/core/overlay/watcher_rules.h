#pragma once
// The overlay watcher's decisions, one tick at a time. The thread around it reads the pointer, the
// keys, the flags and the foreground window, sleeps for the tick, then calls watcher_step and
// carries out the actions in order. Time is the watcher's own elapsed counter (the sum of its
// sleeps), so a test drives it by passing ticks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/overlay/app_context.h"
#include "core/overlay/hit_box.h"
#include "core/overlay/hit_test.h"

namespace zivo {

inline constexpr int kFastTickMs = 16;   // near an edge or while a window takes the cursor
inline constexpr int kSlowTickMs = 90;
inline constexpr int kEdgeBandPx = 18;
inline constexpr int kScreenHeightPeriodMs = 2000;
inline constexpr int kScreenHeightWindowMs = 94;
inline constexpr int kForegroundPeriodMs = 500;
inline constexpr int kSleepDelayMs = 450;
inline constexpr int kIdleSleepMs = 6000;
inline constexpr int kGamingSettleMs = 850;
inline constexpr std::int32_t kMinScreenHeight = 600;

// The foreground window as the foreground checks see it.
struct ForegroundInfo {
  bool full_screen = false;
  // Not null and not one of Zivo's own windows.
  bool foreign = false;
  bool zoomed = false;
  // executable_name of its process; empty when unknown.
  std::string process_name;
};

// The AppState values one tick reads, copied once per tick.
struct WatcherFlags {
  bool notch_input_focus = false;
  bool pinned_open = false;
  bool taskbar_input_focus = false;
  bool taskbar_enabled = false;
  bool gaming_mode = false;
  bool notch_auto_hide_maximized = true;
  bool taskbar_auto_hide_maximized = true;
  bool eco_sleep = true;
  bool media_playing = false;
  bool custom_idle_media = false;
};

struct WatcherInput {
  int tick_ms = kSlowTickMs;  // what choose_tick_ms returned and the thread slept
  std::optional<ScreenPoint> pointer;  // nullopt when reading it failed
  bool left_button = false;
  bool alt_key = false;
  bool g_key = false;
  bool notch_window = false;    // the notch window exists
  bool taskbar_window = false;  // the taskbar window exists
  // Only when foreground_checks_due said so.
  std::optional<ForegroundInfo> foreground;
  WatcherFlags flags;
  HitBox notch_hit_box = kInitialNotchHitBox;
  HitBox taskbar_hit_box = kInitialTaskbarHitBox;
  std::int32_t notch_left = 0;
  std::int32_t scale_milli = 1000;
  TaskbarFrame taskbar;
};

// Lives only in the watcher thread.
struct WatcherState {
  std::int64_t elapsed_ms = 0;
  // The primary monitor's top on the virtual screen and its height, both physical px.
  std::int32_t screen_top = 0;
  std::int32_t screen_height = kMinScreenHeight;
  ScreenPoint pointer;
  bool full_screen = false;
  bool maximized = false;
  bool hover = false;
  bool taskbar_hover = false;
  std::optional<AppContextEvent> app_context;
  bool notch_interactive = false;
  bool taskbar_interactive = false;
  bool notch_asleep = false;
  bool taskbar_asleep = false;
  std::optional<std::int64_t> idle_since;
  std::optional<std::int64_t> notch_sleep_at;
  std::optional<std::int64_t> taskbar_sleep_at;
  std::optional<std::int64_t> gaming_sleep_at;
  bool gaming_was_on = false;
  bool auto_gaming = false;
  bool manual_gaming = false;
  bool left_button = false;
  bool g_key = false;
  bool first_hover_logged = false;
};

enum class OverlayWindow { kNotch, kTaskbar };

struct WatcherAction {
  enum class Kind {
    kEmit,               // event, payload
    kSetGamingMode,      // flag: the new AppState value
    kClearInputFlags,    // notch input focus, pinned open and taskbar input focus off
    kReleaseFocus,       // window: the focus switch with false
    kSetClickThrough,    // window, flag: ignore cursor events
    kSleep,              // window: hide, suspend its web view, set its asleep flag
    kWake,               // window: resume, show, clear its asleep flag
    kShowPill,           // window, scale: show its peek pill with AppState's accent and position
    kHidePill,           // window
    kTrimMemory,
    kDiagLine,           // text
  };
  explicit WatcherAction(Kind k) : kind(k) {}
  Kind kind;
  OverlayWindow window = OverlayWindow::kNotch;
  bool flag = false;
  double scale = 1.0;
  std::string event;
  Json payload;
  std::string text;
};

// One line per action, e.g. "emit zivo://hover true", "click-through notch on", "sleep taskbar".
std::string describe(const WatcherAction& action);
std::vector<std::string> describe(const std::vector<WatcherAction>& actions);

// Before reading the pointer: whether to re-read the primary monitor (then store its top in
// state.screen_top and max(its height, 600) in state.screen_height).
bool screen_height_due(const WatcherState& state);
// Before sleeping: 16 ms when the pointer could not be read, is within 18 px of the primary
// monitor's top or bottom edge, or a window takes the cursor; 90 ms otherwise.
int choose_tick_ms(const WatcherState& state, std::optional<ScreenPoint> pointer);
// After sleeping, before watcher_step: whether this tick runs the foreground checks.
bool foreground_checks_due(const WatcherState& state, int tick_ms);

// Advances the counter by the tick and returns what to do, in order.
std::vector<WatcherAction> watcher_step(WatcherState& state, const WatcherInput& input);

// The diagnostic line for the first hover of the run.
std::string first_hover_line(ScreenPoint pointer, std::int32_t notch_left, double scale,
                             const HitBox& box);

}  // namespace zivo
