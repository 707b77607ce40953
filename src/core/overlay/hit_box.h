#pragma once
// The interactive area of a window that the page reports: logical pixels relative to the window's
// top-left corner. Outside it the window lets clicks through.
#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

struct HitBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double radius = 12;
  bool operator==(const HitBox&) const = default;
};

inline constexpr HitBox kInitialNotchHitBox{322, 0, 136, 24, 12};
inline constexpr HitBox kInitialTaskbarHitBox{400, 12, 480, 60, 20};

// x, y, width and height are required numbers; radius is optional (12).
Result<HitBox> read_hit_box(const Json& value);
Json hit_box_to_json(const HitBox& box);

}  // namespace zivo
