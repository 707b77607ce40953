#include "core/overlay/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivo {
namespace {

struct PlacementCase {
  std::string align;
  int screen_width;
  double scale;
  NotchPlacement expected;
};

TEST(OverlayPlacement, PlacesTheNotchPerAlignmentAndScale) {
  const std::vector<PlacementCase> cases = {
      {"center", 1920, 1.0, {570, 1000}},
      {"right", 1920, 1.0, {995, 1000}},
      {"left", 1920, 1.0, {0, 1000}},
      {"center", 1920, 1.5, {375, 1500}},     // w = 1170
      {"right", 1920, 1.5, {532, 1500}},      // 1920 - 1170 - round(217.5), halves away from zero
      {"anything", 1920, 1.0, {570, 1000}},   // unknown texts centre
      {"Right", 1920, 1.0, {570, 1000}},      // the match is exact
      {"center", 2561, 1.25, {793, 1250}},    // (2561 - 975) / 2 = 793, integer division
      {"center", 700, 1.0, {0, 1000}},        // wider than the screen: pinned to the left edge
      {"right", 900, 1.0, {0, 1000}},         // 900 - 780 - 145 < 0
      {"center", 1920, 1.75, {277, 1750}},    // (1920 - 1365) / 2 = 277, integer division
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_notch(c.align, c.screen_width, c.scale), c.expected)
        << c.align << " " << c.screen_width << " " << c.scale;
  }
}

}  // namespace
}  // namespace zivo
