/*
 * Checks when the pointer counts as hovering the notch and taskbar overlays. A stored scale is
 * read as at least 0.5, and the pointer is converted from physical screen pixels to the window's
 * logical pixels. It is then tested against the reported hit box widened by fixed margins. A
 * sleeping overlay reacts only in a wake band at its screen edge. Cases sit exactly on each edge
 * and one pixel past it, on one screen, on a primary monitor below another, and at several scales.
 */
#include "core/overlay/hit_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivo {
namespace {

// The stored value is read as thousandths and never goes below 0.5, so 1500 is 1.5 while 250, 0
// and negatives are 0.5.
TEST(OverlayHitTest, ScaleBelowHalfIsReadAsHalf) {
  EXPECT_DOUBLE_EQ(effective_scale(250), 0.5);
  EXPECT_DOUBLE_EQ(effective_scale(0), 0.5);
  EXPECT_DOUBLE_EQ(effective_scale(-1000), 0.5);
  EXPECT_DOUBLE_EQ(effective_scale(500), 0.5);
  EXPECT_DOUBLE_EQ(effective_scale(1000), 1.0);
  EXPECT_DOUBLE_EQ(effective_scale(1500), 1.5);
}

// One pointer position tested against a notch window whose origin is at x left, y 0.
struct NotchCase {
  const char* what;
  ScreenPoint pointer;
  std::int32_t left;
  double scale;
  bool asleep;
  bool hovered;
};

TEST(OverlayHitTest, AwakeNotchHoversWithinItsMarginsAndASleepingOneOnlyInTheWakeBand) {
  const std::vector<NotchCase> cases = {
      // Window at x 570 (centred on 1920 at scale 1); the initial pill spans logical 322..458.
      {"12 px left of the pill", {570 + 310, 5}, 570, 1.0, false, true},
      {"13 px left of the pill", {570 + 309, 5}, 570, 1.0, false, false},
      {"12 px right of the pill", {570 + 470, 5}, 570, 1.0, false, true},
      {"13 px right of the pill", {570 + 471, 5}, 570, 1.0, false, false},
      {"10 px below the pill", {960, 34}, 570, 1.0, false, true},
      {"11 px below the pill", {960, 35}, 570, 1.0, false, false},
      {"2 px above the screen", {960, -2}, 570, 1.0, false, true},
      {"3 px above the screen", {960, -3}, 570, 1.0, false, false},
      // Scale 1.5, window at 375: logical 310 is physical 375 + 465.
      {"scaled left margin", {840, 51}, 375, 1.5, false, true},
      {"scaled just outside", {839, 5}, 375, 1.5, false, false},
      {"scaled below", {900, 52}, 375, 1.5, false, false},  // 52 / 1.5 = 34.67
      // A stored scale of 0.25 works as 0.5: logical 310 is physical 155 from the edge.
      {"quarter scale read as half", {100 + 155, 17}, 100, effective_scale(250), false, true},
      {"quarter scale outside", {100 + 154, 5}, 100, effective_scale(250), false, false},
      // Asleep: only the wake band, whatever the box says.
      {"wake band at y 14", {960, 14}, 570, 1.0, true, true},
      {"below the wake band at y 15", {960, 15}, 570, 1.0, true, false},
      {"over the box but asleep", {960, 20}, 570, 1.0, true, false},
      {"wake band left end", {570 + 235, 0}, 570, 1.0, true, true},
      {"left of the wake band", {570 + 234, 0}, 570, 1.0, true, false},
      {"wake band right end", {570 + 545, 0}, 570, 1.0, true, true},
      {"right of the wake band", {570 + 546, 0}, 570, 1.0, true, false},
      {"wake band depth is physical", {375 + 600, 14}, 375, 1.5, true, true},
  };
  // The edges are the pill plus 12 px on each side, 10 px below and 2 px above the screen top. A
  // sleeping notch answers only in rows 0..14 and x 235..545 from the window's left, and the depth
  // of 14 is in physical pixels.
  for (const auto& c : cases) {
    EXPECT_EQ(notch_hovered(kInitialNotchHitBox, c.pointer, {c.left, 0}, c.scale, c.asleep),
              c.hovered)
        << c.what;
  }
}

TEST(OverlayHitTest, NotchFollowsTheReportedBox) {
  const HitBox expanded{190, 0, 400, 180, 32};
  // With the expanded box, the margin reaches y 190 but not 191, while logical x 180 misses the
  // initial pill, which starts at 322.
  EXPECT_TRUE(notch_hovered(expanded, {570 + 180, 190}, {570, 0}, 1.0, false));
  EXPECT_FALSE(notch_hovered(expanded, {570 + 180, 191}, {570, 0}, 1.0, false));
  EXPECT_FALSE(notch_hovered(kInitialNotchHitBox, {570 + 180, 5}, {570, 0}, 1.0, false));
}

// One pointer position on a fixed layout, with the expected answer.
struct MonitorCase {
  const char* what;
  ScreenPoint pointer;
  bool asleep;
  bool hovered;
};

TEST(OverlayHitTest, APrimaryMonitorBelowAnotherHoversAndWakesAtItsOwnTop) {
  // Primary 1920 x 1080 at y 1080 under a monitor at y 0; the notch window at (570, 1080).
  const ScreenPoint origin{570, 1080};
  // The 2 px upper margin reaches into the monitor above, so 1078 hovers, but the wake band starts
  // at the primary's own top, so 1079 doesn't wake it.
  const std::vector<MonitorCase> cases = {
      {"on the pill", {960, 1080 + 5}, false, true},
      {"10 px below the pill", {960, 1080 + 34}, false, true},
      {"11 px below the pill", {960, 1080 + 35}, false, false},
      {"2 px up on the monitor above", {960, 1078}, false, true},
      {"3 px up on the monitor above", {960, 1077}, false, false},
      {"the other monitor's top", {960, 5}, false, false},
      {"wake band at depth 0", {960, 1080}, true, true},
      {"wake band at depth 14", {960, 1080 + 14}, true, true},
      {"below the wake band", {960, 1080 + 15}, true, false},
      {"bottom row of the monitor above", {960, 1079}, true, false},
      {"the other monitor's top edge", {960, 0}, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notch_hovered(kInitialNotchHitBox, c.pointer, origin, 1.0, c.asleep), c.hovered)
        << c.what;
  }
  // The taskbar of that monitor sits at its bottom, 2160.
  const TaskbarFrame frame{520, 1080 + 988, 72};
  // The wake strip is the last 8 rows, 2152..2159, so nothing above the primary or below its
  // bottom edge wakes the bar.
  const std::vector<MonitorCase> taskbar = {
      {"on the bar", {1000, 1080 + 1000}, false, true},
      {"wake strip", {520 + 640, 2160 - 8}, true, true},
      {"last row", {520 + 640, 2159}, true, true},
      {"above the strip", {520 + 640, 2160 - 9}, true, false},
      {"the other monitor's bottom", {520 + 640, 1079}, true, false},
      {"a monitor below", {520 + 640, 2160}, true, false},
  };
  for (const auto& c : taskbar) {
    EXPECT_EQ(taskbar_hovered(kInitialTaskbarHitBox, c.pointer, frame, 1.0, 2160, c.asleep),
              c.hovered)
        << c.what;
  }
}

// A pointer plus the canvas height reported for the taskbar window.
struct TaskbarCase {
  const char* what;
  ScreenPoint pointer;
  std::int32_t canvas_height;
  bool asleep;
  bool hovered;
};

TEST(OverlayHitTest, TaskbarHoversWithinItsMarginsAndWakesFromTheBottomStrip) {
  // Window at (520, 988) on a 1920 x 1080 screen; the initial box spans logical 400..880.
  const std::vector<TaskbarCase> cases = {
      {"14 px left of the box", {520 + 386, 1000}, 72, false, true},
      {"15 px left of the box", {520 + 385, 1000}, 72, false, false},
      {"14 px right of the box", {520 + 894, 1000}, 72, false, true},
      {"15 px right of the box", {520 + 895, 1000}, 72, false, false},
      {"12 px above the box", {1000, 988}, 72, false, true},
      {"13 px above the box", {1000, 987}, 72, false, false},
      {"bottom of the collapsed bar plus 4", {1000, 988 + 76}, 72, false, true},
      {"below that", {1000, 988 + 77}, 72, false, false},
      {"small canvas counts as 72", {1000, 988 + 76}, 40, false, true},
      {"tall canvas", {1000, 988 + 204}, 200, false, true},
      {"below the tall canvas", {1000, 988 + 205}, 200, false, false},
      {"asleep in the bottom strip", {520 + 640, 1072}, 72, true, true},
      {"asleep above the strip", {520 + 640, 1071}, 72, true, false},
      {"asleep left of the strip", {520 + 399, 1079}, 72, true, false},
      {"asleep right end of the strip", {520 + 880, 1079}, 72, true, true},
  };
  for (const auto& c : cases) {
    const TaskbarFrame frame{520, 988, c.canvas_height};
    EXPECT_EQ(taskbar_hovered(kInitialTaskbarHitBox, c.pointer, frame, 1.0, 1080, c.asleep),
              c.hovered)
        << c.what;
  }
}

TEST(OverlayHitTest, TaskbarMeasuresFromItsTopLeftInLogicalPixels) {
  const TaskbarFrame frame{200, 900, 72};
  // Scale 2: logical (386, 0) is physical (200 + 772, 900).
  EXPECT_TRUE(taskbar_hovered(kInitialTaskbarHitBox, {972, 900}, frame, 2.0, 1080, false));
  EXPECT_FALSE(taskbar_hovered(kInitialTaskbarHitBox, {971, 900}, frame, 2.0, 1080, false));
  // The lower limit scales too: 76 logical is 152 physical below y 900.
  EXPECT_TRUE(taskbar_hovered(kInitialTaskbarHitBox, {1000, 900 + 152}, frame, 2.0, 1080, false));
  EXPECT_FALSE(taskbar_hovered(kInitialTaskbarHitBox, {1000, 900 + 153}, frame, 2.0, 1080, false));
}

}  // namespace
}  // namespace zivo
