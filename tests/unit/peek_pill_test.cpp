/*
 * Checks the pill helpers. pill_screen_width and pill_screen_height clamp the screen size,
 * notch_pill_frame and taskbar_pill_frame place a frame from the position text, the scale and the
 * screen, and parse_pill_accent reads a hex colour. render_pill turns a frame and a colour into
 * row-major pixels of the frame's width times height, while show_pill and hide_pill keep per-kind
 * values in PeekPillState.
 */
#include "core/pill/peek_pill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zivo {
namespace {

// expected holds x, y, width, height and the drawn scale; the width and height match the pixel
// count render_pill returns.
struct FrameCase {
  const char* what;
  PillKind kind;
  std::string position;
  double scale;
  PillFrame expected;
};

// For the notch, centre at scale 1 gives (1920 - 96) / 2 = 912, and left, Right and other texts
// centre too. The drawn scale is clamped, 0.5 to 0.75 and 4 to 3, and the size follows it: 96 x
// 0.75 = 72. For the taskbar, centre gives (1920 - 148) / 2 = 886 with y 1080 - 7 = 1073, and
// right gives 1920 - 148 - 24 = 1748.
TEST(PeekPill, FramesFollowPositionScaleAndScreen) {
  const std::int32_t sw = pill_screen_width(1920);
  const std::int32_t sh = pill_screen_height(1080);
  const std::vector<FrameCase> cases = {
      {"notch centre", PillKind::kNotch, "center", 1.0, {912, 0, 96, 8, 1.0}},
      {"notch left is centred too", PillKind::kNotch, "left", 1.0, {912, 0, 96, 8, 1.0}},
      {"notch right", PillKind::kNotch, "right", 1.0, {1468, 0, 96, 8, 1.0}},
      {"notch Right is not right", PillKind::kNotch, "Right", 1.0, {912, 0, 96, 8, 1.0}},
      {"notch at half scale draws as 0.75", PillKind::kNotch, "center", 0.5, {924, 0, 72, 6, 0.75}},
      {"notch at scale 4 draws as 3", PillKind::kNotch, "center", 4.0, {816, 0, 288, 24, 3.0}},
      // band 1170, margin 21: (1920 - 1170 - 21) + (1170 - 144) / 2
      {"notch right at 1.5", PillKind::kNotch, "right", 1.5, {1242, 0, 144, 12, 1.5}},
      {"taskbar centre", PillKind::kTaskbar, "center", 1.0, {886, 1073, 148, 7, 1.0}},
      {"taskbar left at 1.5", PillKind::kTaskbar, "left", 1.5, {36, 1069, 222, 11, 1.5}},
      {"taskbar right", PillKind::kTaskbar, "right", 1.0, {1748, 1073, 148, 7, 1.0}},
      {"taskbar other text", PillKind::kTaskbar, "middle", 1.0, {886, 1073, 148, 7, 1.0}},
  };
  // Taskbar frames also need the screen height, since they sit on the bottom edge.
  for (const auto& c : cases) {
    const PillFrame frame = c.kind == PillKind::kNotch
                                ? notch_pill_frame(c.position, c.scale, sw)
                                : taskbar_pill_frame(c.position, c.scale, sw, sh);
    EXPECT_EQ(frame, c.expected) << c.what;
  }
}

// Widths up to 800 count as 800 and heights up to 600 as 600. Centre on a 640-wide screen is
// therefore (800 - 96) / 2 = 352.
TEST(PeekPill, SmallScreensCountAs800By600) {
  EXPECT_EQ(pill_screen_width(640), 800);
  EXPECT_EQ(pill_screen_width(800), 800);
  EXPECT_EQ(pill_screen_width(801), 801);
  EXPECT_EQ(pill_screen_height(480), 600);
  EXPECT_EQ(pill_screen_height(601), 601);
  EXPECT_EQ(notch_pill_frame("center", 1.0, pill_screen_width(640)).x, 352);
  // Right-aligned notch pill on a narrow screen: the band start never goes below 0.
  EXPECT_EQ(notch_pill_frame("right", 1.0, 800).x, 6 + 342);
  // Right-aligned taskbar pill at scale 3 on 800: 800 - 444 - 72 = 284; never below 8.
  EXPECT_EQ(taskbar_pill_frame("right", 3.0, 800, 600).x, 284);
  EXPECT_EQ(taskbar_pill_frame("right", 3.0, 500, 600).x, 8);
}

// Surrounding whitespace and repeated '#' are skipped. Any digit count other than six gives the
// whole fallback 34, 197, 94. With six characters, a pair that is not hex falls back for that
// channel only, as 34 for red or 197 for green.
TEST(PeekPill, AccentColourReadsSixHexDigitsAndFallsBackPerChannel) {
  const std::vector<std::pair<std::string, PillColor>> cases = {
      {"#22C55E", {34, 197, 94}},
      {"#FF0000", {255, 0, 0}},
      {"  ##ff8000\n", {255, 128, 0}},
      {"zz0000", {34, 0, 0}},      // red pair is not hexadecimal
      {"#00zz00", {0, 197, 0}},
      {"red", {34, 197, 94}},
      {"#F00", {34, 197, 94}},
      {"#FF00000", {34, 197, 94}},
      {"", {34, 197, 94}},
  };
  for (const auto& [accent, colour] : cases) EXPECT_EQ(parse_pill_accent(accent), colour) << accent;
}

// Weights each pixel by its index plus one, so the whole image is checked as a single number that
// changes if pixels move as well as if they change.
std::uint64_t digest(const std::vector<std::uint32_t>& pixels) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) sum += std::uint64_t{pixels[i]} * (i + 1);
  return sum;
}

// Each corner value is checked at column i and at 95 - i, so the two ends of the bar must match in
// these rows.
TEST(PeekPill, NotchPillIsABlackBarWithRoundedLowerCornersAndAGlow) {
  const PillFrame frame = notch_pill_frame("center", 1.0, 1920);
  const auto pixels = render_pill(PillKind::kNotch, frame, parse_pill_accent("#22C55E"));
  ASSERT_EQ(pixels.size(), 96u * 8u);
  // Row j, column i, rows of 96 pixels.
  const auto at = [&](int i, int j) { return pixels[j * 96 + i]; };
  const std::vector<std::vector<std::uint32_t>> left_corner = {
      {0xCB000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
      {0x74000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
      {0x00000000, 0xCB000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
      {0x00000000, 0x22000000, 0xCB000000, 0xFF000000, 0xFF000000, 0xFF000000},
      {0x00000000, 0x00000000, 0x00000000, 0x74000000, 0xCB000000, 0xF9000000},
  };
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(at(i, j), left_corner[j][i]) << i << "," << j;
      EXPECT_EQ(at(95 - i, j), left_corner[j][i]) << "mirrored " << i << "," << j;
    }
  }
  // The body ends half a radius above the bottom edge.
  for (int j = 5; j < 8; ++j) EXPECT_EQ(at(48, j), 0u) << j;
  // Glow at 72 %: 34, 197, 94 -> 24, 141, 67; softer at its top edge and towards its ends.
  EXPECT_EQ(at(48, 3), 0xFF188D43u);
  EXPECT_EQ(at(48, 4), 0xFF188D43u);
  EXPECT_EQ(at(48, 2), 0xFF062310u);
  EXPECT_EQ(at(28, 3), 0xFF147839u);
  EXPECT_EQ(at(48, 0), 0xFF000000u);
  EXPECT_EQ(digest(pixels), 470768522664472u);
}

// The default PillColor draws the same glow value as #22C55E does for the notch. The pill's top
// corners are cut away, and its bottom row is opaque from end to end.
TEST(PeekPill, TaskbarPillStandsOnTheBottomEdgeWithRoundedUpperCorners) {
  const PillFrame frame = taskbar_pill_frame("center", 1.0, 1920, 1080);
  const auto pixels = render_pill(PillKind::kTaskbar, frame, PillColor{});
  ASSERT_EQ(pixels.size(), 148u * 7u);
  const auto at = [&](int i, int j) { return pixels[j * 148 + i]; };
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(3, 0), 0x74000000u);
  EXPECT_EQ(at(1, 1), 0x22000000u);
  EXPECT_EQ(at(0, 3), 0x74000000u);
  EXPECT_EQ(at(0, 6), 0xFF000000u);
  EXPECT_EQ(at(147, 6), 0xFF000000u);
  EXPECT_EQ(at(74, 3), 0xFF188D43u);
  EXPECT_EQ(at(74, 2), 0xFF126A32u);
  EXPECT_EQ(at(74, 4), 0xFF126A32u);
  EXPECT_EQ(at(50, 2), 0xFF0C4621u);
  EXPECT_EQ(digest(pixels), 2284288920613326u);
}

// Sizes follow the frames: 222 x 11 for left at scale 1.5, and 288 x 24 for the notch at scale 4,
// which draws at 3.
TEST(PeekPill, ScaledPillsKeepTheirShape) {
  const auto taskbar = render_pill(PillKind::kTaskbar, taskbar_pill_frame("left", 1.5, 1920, 1080),
                                   PillColor{});
  EXPECT_EQ(taskbar.size(), 222u * 11u);
  EXPECT_EQ(digest(taskbar), 12694958219758350u);
  const auto notch = render_pill(PillKind::kNotch, notch_pill_frame("center", 4.0, 1920), PillColor{});
  EXPECT_EQ(notch.size(), 288u * 24u);
  EXPECT_EQ(digest(notch), 38050252908236884u);
}

// Pixel (48, 4) lies in the glow and (48, 0) in the black bar, so only the glow changes with the
// accent.
TEST(PeekPill, AccentColourTintsOnlyTheGlow) {
  const PillFrame frame = notch_pill_frame("center", 1.0, 1920);
  const auto red = render_pill(PillKind::kNotch, frame, parse_pill_accent("#FF0000"));
  EXPECT_EQ(red[4 * 96 + 48], 0xFFB70000u);  // 255 x 0.72 = 183
  EXPECT_EQ(red[0 * 96 + 48], 0xFF000000u);
  // A bad red pair keeps red at the fallback 34 and takes zero green and blue from the text; a
  // named colour falls back entirely to the default green.
  const auto bad_red = render_pill(PillKind::kNotch, frame, parse_pill_accent("#zz0000"));
  EXPECT_EQ(bad_red[4 * 96 + 48], 0xFF180000u);  // 34 x 0.72 = 24
  const auto named = render_pill(PillKind::kNotch, frame, parse_pill_accent("red"));
  EXPECT_EQ(named[4 * 96 + 48], 0xFF188D43u);
}

// hide_pill returns true only when it hides a pill that was shown. show_pill changes only the
// given kind, so the taskbar accent stays at its default #22C55E.
TEST(PeekPill, ShowStoresTheValuesAndHidingAHiddenPillAsksForNoRepaint) {
  PeekPillState state;
  EXPECT_FALSE(hide_pill(state, PillKind::kNotch));
  show_pill(state, PillKind::kNotch, "#FF0000", "right", 1.5);
  EXPECT_TRUE(state.notch_shown);
  EXPECT_EQ(state.notch_accent, "#FF0000");
  EXPECT_EQ(state.notch_position, "right");
  EXPECT_EQ(state.notch_scale, 1.5);
  EXPECT_FALSE(state.taskbar_shown);
  EXPECT_EQ(state.taskbar_accent, "#22C55E");
  EXPECT_TRUE(hide_pill(state, PillKind::kNotch));
  EXPECT_FALSE(hide_pill(state, PillKind::kNotch));
  EXPECT_FALSE(hide_pill(state, PillKind::kTaskbar));
  show_pill(state, PillKind::kTaskbar, "#000000", "left", 1.0);
  EXPECT_TRUE(hide_pill(state, PillKind::kTaskbar));
}

}  // namespace
}  // namespace zivo
