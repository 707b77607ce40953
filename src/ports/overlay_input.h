#pragma once
// What the overlay watcher reads from the OS on its own thread: the pointer, a few keys, the primary
// monitor, the foreground window and whether the overlay windows exist yet. Every call may be made
// from the watcher thread and must not block on the event loop.
#include <cstdint>
#include <optional>

#include "core/overlay/hit_test.h"
#include "core/overlay/screen_rect.h"
#include "core/overlay/watcher_rules.h"

namespace zivo {

class OverlayInput {
 public:
  virtual ~OverlayInput() = default;

  // Physical pixels of the whole screen; nullopt when the read failed.
  virtual std::optional<ScreenPoint> pointer() = 0;
  virtual bool left_button() = 0;
  virtual bool alt_key() = 0;
  virtual bool g_key() = 0;
  // The primary monitor on the virtual screen, physical pixels; the watcher raises its height to its
  // minimum.
  virtual ScreenRect primary_monitor() = 0;
  // The window in front; nullopt when there is none.
  virtual std::optional<ForegroundInfo> foreground() = 0;
  virtual bool window_exists(OverlayWindow window) = 0;
};

}  // namespace zivo
