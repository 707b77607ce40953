#pragma once
// Where the notch window sits on the primary screen. The window is never resized or moved
// vertically; only its left edge depends on the alignment and the display scale.
#include <cstdint>
#include <string_view>

namespace zivo {

inline constexpr int kNotchWindowWidth = 780;   // logical px
inline constexpr int kNotchWindowHeight = 300;  // logical px
// Keeps a right-aligned pill clear of browser tab strips.
inline constexpr int kNotchRightGap = 145;  // logical px

struct NotchPlacement {
  std::int32_t x = 0;             // physical px; the window's left edge, y is always 0
  std::int32_t scale_milli = 1000;  // display scale x 1000, as AppState stores it
  bool operator==(const NotchPlacement&) const = default;
};

// "left", "right"; any other text centres the window.
NotchPlacement place_notch(std::string_view align, std::int32_t screen_width, double scale);

}  // namespace zivo
