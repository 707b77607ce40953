/*
 * Pure geometry for the detached lyrics card: a release point becomes a top-left corner, requested
 * sizes are clamped, and the dock test checks the card's grab point against the screen centre.
 */
#include "core/lyrics/floating_lyrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zivo {

ScreenPoint floating_lyrics_placement(std::optional<ScreenPoint> release) {
  if (!release) return {kFloatingDefaultLeft, kFloatingDefaultTop};
  // A release at (300, 50) gives (105, 22), and the top is then raised to 40.
  return {std::max(release->x - kFloatingGrabOffsetX, kFloatingMinLeft),
          std::max(release->y - kFloatingGrabOffsetY, kFloatingMinTop)};
}

WindowSize floating_lyrics_size(double width, double height) {
  // NaN clamps to the minimum rather than through an undefined conversion.
  const auto clamp = [](double value, int low, int high) {
    if (!(value >= low)) return low;
    if (value > high) return high;
    return static_cast<int>(value);
  };
  return {clamp(width, kFloatingMinWidth, kFloatingMaxWidth), clamp(height, kFloatingMinHeight, kFloatingMaxHeight)};
}

bool in_snap_dock_zone(ScreenPoint top_left, int screen_width) {
  const int centre = std::max(screen_width, kSnapDockMinScreenWidth) / 2;
  // Adding the grab offset back tests where the pointer held the card. On a 1920-pixel screen the
  // centre is 960, so a left edge of 765 sits dead centre.
  return top_left.y <= kSnapDockMaxTop && std::abs(top_left.x - centre + kFloatingGrabOffsetX) <= kSnapDockHalfWidth;
}

}  // namespace zivo
