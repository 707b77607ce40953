#pragma once
// Whether the pointer is over the visible shape of the notch or the taskbar window. The page reports
// its hit boxes in logical pixels; the pointer comes in physical pixels of the whole virtual screen,
// where the primary monitor may sit right of or below another one.
#include <cstdint>

#include "core/overlay/hit_box.h"

namespace zivo {

struct ScreenPoint {
  std::int32_t x = 0;  // physical px
  std::int32_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// The stored display scale x 1000 as a factor, never below 0.5: a bogus tiny scale would otherwise
// blow the hit boxes up across the whole screen.
double effective_scale(std::int32_t scale_milli);

// A sleeping notch has no page to report a box, so it wakes on a fixed strip along the top edge in
// the middle of the 780-pixel window.
inline constexpr double kWakeBandLeft = 235;   // logical px
inline constexpr double kWakeBandRight = 545;  // logical px
inline constexpr std::int32_t kWakeBandDepth = 15;  // physical px below the monitor's top

// Margins around the reported box so the pill does not flicker at its edge.
inline constexpr double kNotchSideMargin = 12;
inline constexpr double kNotchTopMargin = 2;
inline constexpr double kNotchBottomMargin = 10;

// `window_origin` is the notch window's top-left: its left edge and the primary monitor's top.
bool notch_hovered(const HitBox& box, ScreenPoint pointer, ScreenPoint window_origin, double scale,
                   bool asleep);

inline constexpr double kTaskbarWakeBandLeft = 400;   // logical px
inline constexpr double kTaskbarWakeBandRight = 880;  // logical px
inline constexpr std::int32_t kTaskbarWakeBandDepth = 8;  // physical px above the monitor's bottom
inline constexpr double kTaskbarSideMargin = 14;
inline constexpr double kTaskbarTopMargin = 12;
inline constexpr double kTaskbarBottomMargin = 4;
inline constexpr std::int32_t kTaskbarMinCanvasHeight = 72;  // logical px, the collapsed bar

struct TaskbarFrame {
  std::int32_t left = 0;  // physical px
  std::int32_t top = 0;   // physical px
  std::int32_t canvas_height = kTaskbarMinCanvasHeight;  // logical px
};

// `screen_bottom` is the primary monitor's bottom edge (exclusive) on the virtual screen.
bool taskbar_hovered(const HitBox& box, ScreenPoint pointer, const TaskbarFrame& frame,
                     double scale, std::int32_t screen_bottom, bool asleep);

}  // namespace zivo
