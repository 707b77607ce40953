/*
 * Turns an alignment, screen width and display scale into the notch window's left edge in physical
 * pixels, never below zero, plus the scale in thousandths.
 */
#include "core/overlay/placement.h"

#include <cmath>

namespace zivo {

NotchPlacement place_notch(std::string_view align, std::int32_t screen_width, double scale) {
  const auto width = static_cast<std::int64_t>(std::llround(kNotchWindowWidth * scale));
  const auto gap = static_cast<std::int64_t>(std::llround(kNotchRightGap * scale));
  std::int64_t x = 0;
  if (align == "left") {
    x = 0;
  } else if (align == "right") {
    // At scale 1.5 on a 2560 px screen this is 2560 - 1170 - 218 = 1172.
    x = screen_width - width - gap;
  } else {
    x = (screen_width - width) / 2;  // truncates toward zero; a negative result is cut below
  }
  if (x < 0) x = 0;
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(std::llround(scale * 1000))};
}

}  // namespace zivo
