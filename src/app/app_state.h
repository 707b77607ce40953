#pragma once
// The one runtime record shared by every thread and command. Texts and hit boxes sit behind their
// own short locks, held only to copy a value in or out; flags and integers are atomics.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/overlay/hit_box.h"
#include "core/state/state.h"

namespace zivo {

template <class T>
class Guarded {
 public:
  explicit Guarded(T value = T{}) : value_(std::move(value)) {}
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

struct AppState {
  explicit AppState(const ZivoPersistedState& state);

  // The values a save mirrors so the overlay and the peek pill never need the document's lock.
  void mirror(const ZivoPersistedState& state);

  Guarded<std::string> accent_color;
  Guarded<std::string> notch_position;
  Guarded<std::string> taskbar_position;
  Guarded<HitBox> notch_hit_box{kInitialNotchHitBox};
  Guarded<HitBox> taskbar_hit_box{kInitialTaskbarHitBox};
  std::atomic<std::int32_t> notch_left{0};       // physical px
  std::atomic<std::int32_t> scale_milli{1000};   // display scale x 1000
  std::atomic<std::int32_t> taskbar_left{0};     // physical px
  std::atomic<std::int32_t> taskbar_top{0};      // physical px
  std::atomic<std::int32_t> taskbar_canvas_height{72};  // logical px
  std::atomic<bool> notch_input_focus{false};
  std::atomic<bool> pinned_open{false};
  std::atomic<bool> taskbar_input_focus{false};
  std::atomic<bool> taskbar_enabled{false};
  std::atomic<bool> gaming_mode{false};
  std::atomic<bool> notch_auto_hide_maximized{true};
  std::atomic<bool> taskbar_auto_hide_maximized{true};
  std::atomic<bool> eco_sleep{true};
  std::atomic<bool> media_playing{false};
  std::atomic<bool> custom_idle_media{false};
  std::atomic<bool> notch_asleep{false};
  std::atomic<bool> taskbar_asleep{false};
  // Kept by the lyrics window's commands, so threads other than the event loop can ask.
  std::atomic<bool> lyrics_window_open{false};
  // The notification store's two switches, from the theme; read by the notification watcher.
  std::atomic<bool> capture_windows_notifs{true};
  std::atomic<bool> suppress_windows_toast_popup{true};

  // Read-only view for test hosts.
  Json snapshot() const;
};

}  // namespace zivo
