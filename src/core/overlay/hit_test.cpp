/*
 * Decides whether the pointer is over a window's visible shape. The physical pointer position is
 * made logical by subtracting the window origin and dividing by the scale. It is then tested
 * against the reported box widened by margins, or, while asleep, against a fixed wake band.
 */
#include "core/overlay/hit_test.h"

#include <algorithm>

namespace zivo {

double effective_scale(std::int32_t scale_milli) {
  // Example: 1500 gives 1.5; 0 or any negative value gives 0.5.
  return std::max(static_cast<double>(scale_milli) / 1000.0, 0.5);
}

bool notch_hovered(const HitBox& box, ScreenPoint pointer, ScreenPoint window_origin, double scale,
                   bool asleep) {
  // Example: pointer x 1300, origin x 100 and scale 1.5 give logical x 800.
  const double x = (static_cast<double>(pointer.x) - window_origin.x) / scale;
  // A monitor above the primary one is not the top edge.
  const std::int32_t depth = pointer.y - window_origin.y;
  // Asleep, the depth stays in physical pixels and must be in [0, 15). A pointer above the monitor
  // has a negative depth and misses.
  if (asleep) return kWakeBandLeft <= x && x <= kWakeBandRight && 0 <= depth && depth < kWakeBandDepth;
  const double y = static_cast<double>(depth) / scale;
  return box.x - kNotchSideMargin <= x && x <= box.x + box.width + kNotchSideMargin &&
         -kNotchTopMargin <= y && y <= box.y + box.height + kNotchBottomMargin;
}

bool taskbar_hovered(const HitBox& box, ScreenPoint pointer, const TaskbarFrame& frame,
                     double scale, std::int32_t screen_bottom, bool asleep) {
  const double x = (static_cast<double>(pointer.x) - frame.left) / scale;
  if (asleep) {
    // A monitor below the primary one is not the bottom edge.
    return kTaskbarWakeBandLeft <= x && x <= kTaskbarWakeBandRight &&
           pointer.y >= screen_bottom - kTaskbarWakeBandDepth && pointer.y < screen_bottom;
  }
  const double y = (static_cast<double>(pointer.y) - frame.top) / scale;
  // The lower limit is the canvas height, at least 72, plus a margin, not the bottom of the
  // reported box.
  const double height = std::max(frame.canvas_height, kTaskbarMinCanvasHeight);
  return box.x - kTaskbarSideMargin <= x && x <= box.x + box.width + kTaskbarSideMargin &&
         y >= box.y - kTaskbarTopMargin && y <= height + kTaskbarBottomMargin;
}

}  // namespace zivo
