#pragma once
// Test hooks of the browser host: a pointer, keys and a foreground window that end-to-end tests
// set over HTTP and the overlay watcher reads in place of the real ones. Any thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/common/json.h"
#include "core/common/result.h"
#include "ports/overlay_input.h"
#include "ports/peek_pill_windows.h"

namespace zivo {

class VirtualOverlayInput : public OverlayInput {
 public:
  // `window_exists` answers from the host's window records.
  VirtualOverlayInput(std::function<bool(std::string_view label)> window_exists, std::int32_t screen_width,
                      std::int32_t screen_height)
      : window_exists_(std::move(window_exists)), screen_width_(screen_width), screen_height_(screen_height) {}

  // {"x": int, "y": int} moves the pointer; null makes reading it fail.
  Status set_pointer(const Json& body);
  // Any of "alt", "g", "left_button" as booleans; keys left out keep their state.
  Status set_keys(const Json& body);
  // {"process_name": text, "full_screen": bool, "zoomed": bool} puts a foreign window in front;
  // null leaves no window in front.
  Status set_foreground(const Json& body);
  Json to_json() const;

  std::optional<ScreenPoint> pointer() override;
  bool left_button() override;
  bool alt_key() override;
  bool g_key() override;
  ScreenRect primary_monitor() override { return {0, 0, screen_width_, screen_height_}; }
  std::optional<ForegroundInfo> foreground() override;
  bool window_exists(OverlayWindow window) override;

 private:
  std::function<bool(std::string_view)> window_exists_;
  const std::int32_t screen_width_;
  const std::int32_t screen_height_;
  mutable std::mutex mutex_;
  // Far from both edges and both windows until a test moves it.
  std::optional<ScreenPoint> pointer_ = ScreenPoint{960, 700};
  bool left_button_ = false;
  bool alt_ = false;
  bool g_ = false;
  std::optional<ForegroundInfo> foreground_;
  // Pointer reads so far, one per watcher tick: a test waits for it to move on before it changes a
  // key again, so the watcher sees both edges.
  std::uint64_t reads_ = 0;
};

// The browser host has no native pill: it keeps what it was asked to show so tests can read the
// frame a desktop host would draw.
class RecordedPillWindows : public PeekPillWindows {
 public:
  RecordedPillWindows(std::int32_t screen_width, std::int32_t screen_height)
      : screen_width_(screen_width), screen_height_(screen_height) {}

  void show(PillKind kind, std::string accent, std::string position, double scale) override;
  void hide(PillKind kind) override;
  // {"notch": {"shown", "x", "y", "width", "height", "accent", "position", "scale"}, "taskbar": ...}
  Json to_json() const;

 private:
  const std::int32_t screen_width_;
  const std::int32_t screen_height_;
  mutable std::mutex mutex_;
  PeekPillState state_;
};

}  // namespace zivo
