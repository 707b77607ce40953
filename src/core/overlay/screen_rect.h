#pragma once
// Rectangles on the virtual screen and the full-screen geometry rule both desktops share.
#include <cstdint>

namespace zivo {

// Physical pixels; right and bottom are exclusive.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

// A window that reaches every edge of its monitor to within one pixel: how a borderless game looks
// when it sets no full-screen state of its own.
inline bool reaches_monitor_edges(const ScreenRect& window, const ScreenRect& monitor) {
  return window.left <= monitor.left + 1 && window.top <= monitor.top + 1 &&
         window.right >= monitor.right - 1 && window.bottom >= monitor.bottom - 1;
}

}  // namespace zivo
