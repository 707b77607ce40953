/*
 * Computes the taskbar window's physical rectangle from logical sizes and the display scale, and
 * the work area used while the native taskbar is hidden.
 */
#include "core/taskbar/taskbar_window.h"

#include <algorithm>
#include <cmath>

namespace zivo {

TaskbarPlacement place_taskbar(std::string_view position, int screen_width, int screen_height, double scale,
                               int canvas_height) {
  TaskbarPlacement placed;
  placed.width = static_cast<int>(std::lround(kTaskbarWindowWidth * scale));
  // The collapsed canvas is a floor: any smaller canvas_height still gets 72 logical px, which is
  // 144 physical at scale 2.0.
  placed.height = static_cast<int>(std::lround(std::max(canvas_height, kTaskbarCollapsedCanvas) * scale));
  const int margin = static_cast<int>(std::lround(kTaskbarPlacementMargin * scale));
  if (position == "left") {
    placed.x = margin;
  } else if (position == "right") {
    placed.x = std::max(screen_width - placed.width - margin, 0);
  } else {
    // Example: a 1920-wide screen at scale 1.0 gives width 1280 and x 320; a narrower screen pins
    // x to 0.
    placed.x = std::max((screen_width - placed.width) / 2, 0);
  }
  placed.y = std::max(screen_height - placed.height, 0);
  placed.scale_milli = static_cast<std::int32_t>(std::lround(scale * 1000));
  return placed;
}

int taskbar_canvas_height(bool expanded) { return expanded ? kTaskbarExpandedCanvas : kTaskbarCollapsedCanvas; }

ScreenArea full_work_area(int screen_width, int screen_height) {
  return ScreenArea{0, 0, screen_width, std::max(screen_height, kMinWorkAreaHeight)};
}

}  // namespace zivo
