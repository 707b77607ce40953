/*
 * Tests the overlay window helpers on real popup windows: the overlay style set-up and
 * click-through toggle, frames set and read in physical pixels, and the focus switch. It also
 * checks notch placement against hand-worked positions and the primary screen's size and scale.
 * Several helpers are also called with a null window.
 */
#include "platform/windows/overlay_window_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows_test_support.h"

namespace zivo {
namespace {

LONG ex_style(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

TEST(OverlayWindowTest, ANotchLikeWindowAfterSetUpIsANonActivatingTopmostToolWindowThatClicksThrough) {
  zivo_test::ScopedWindow notch(0, 0, 780, 300, WS_POPUP | WS_VISIBLE);
  ASSERT_NE(notch.get(), nullptr);
  apply_overlay_styles(notch.get());
  set_window_click_through(notch.get(), true);

  const LONG wanted = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_LAYERED;
  EXPECT_EQ(ex_style(notch.get()) & wanted, wanted);
  // Still drawn: a window that turns layered must be given an opacity.
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(notch.get(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 255);
  EXPECT_NE(flags & LWA_ALPHA, 0u);

  // Turning click-through off clears only WS_EX_TRANSPARENT; the layered and no-activate bits must
  // stay set.
  set_window_click_through(notch.get(), false);
  EXPECT_EQ(ex_style(notch.get()) & WS_EX_TRANSPARENT, 0);
  EXPECT_NE(ex_style(notch.get()) & WS_EX_LAYERED, 0);
  EXPECT_NE(ex_style(notch.get()) & WS_EX_NOACTIVATE, 0);
}

TEST(OverlayWindowTest, AFrameSetInPhysicalPixelsReadsBack) {
  zivo_test::ScopedWindow card(0, 0, 390, 186, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
  ASSERT_NE(card.get(), nullptr);
  // The frame is given as x, y, width and height and must read back unchanged; a null window
  // yields an empty result.
  set_window_rect_physical(card.get(), {805, 272, 500, 248});
  const auto frame = window_rect_physical(card.get());
  ASSERT_TRUE(frame);
  EXPECT_EQ((std::vector<int>{frame->x, frame->y, frame->width, frame->height}), (std::vector<int>{805, 272, 500, 248}));
  EXPECT_FALSE(window_rect_physical(nullptr));
}

TEST(OverlayWindowTest, TheFocusSwitchDropsNoActivateAndTakesTheFocusThenPutsItBack) {
  zivo_test::ScopedWindow notch(0, 0, 200, 100, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE);
  ASSERT_NE(notch.get(), nullptr);

  // Making the window focusable both clears WS_EX_NOACTIVATE and makes it the foreground window;
  // the reverse call sets the bit again.
  set_window_focusable(notch.get(), true);
  EXPECT_EQ(ex_style(notch.get()) & WS_EX_NOACTIVATE, 0);
  EXPECT_EQ(GetForegroundWindow(), notch.get());

  set_window_focusable(notch.get(), false);
  EXPECT_NE(ex_style(notch.get()) & WS_EX_NOACTIVATE, 0);

  // A window that is gone is skipped.
  set_window_focusable(nullptr, true);
  set_window_click_through(nullptr, true);
}

TEST(OverlayWindowTest, PlacementMovesOnlyTheLeftEdgeAndReportsTheStoredScale) {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  // Expected positions were worked out only for widths 1024 and 1920, so any other screen skips
  // the test.
  if (screen_width != 1024 && screen_width != 1920) GTEST_SKIP() << "no hand-worked places for width " << screen_width;
  const bool small = screen_width == 1024;
  const struct {
    const char* align;
    double scale;
    int x;
  } cases[] = {
      {"center", 1.0, small ? 122 : 570},  // (W - 780) / 2
      {"right", 1.0, small ? 99 : 995},    // W - 780 - 145
      {"left", 1.0, 0},
      {"center", 1.5, small ? 0 : 375},   // 1170 wide: wider than the small screen, so 0
      {"bogus", 1.25, small ? 24 : 472},  // any other text centres: (W - 975) / 2
  };
  // The window starts at 300, 40, so every case has to move it. Only the left edge follows the
  // alignment: the top always ends at 0 and the size stays 780 x 300. At scale 1.25 the placement
  // works with 975 = 780 x 1.25, yet the window keeps its 780 width.
  zivo_test::ScopedWindow notch(300, 40, 780, 300, WS_POPUP);
  ASSERT_NE(notch.get(), nullptr);
  for (const auto& c : cases) {
    const NotchPlacement placement = place_notch_window(notch.get(), c.align, c.scale);
    RECT rect{};
    GetWindowRect(notch.get(), &rect);
    EXPECT_EQ(placement.x, c.x) << c.align << " " << c.scale;
    // scale_milli is the scale in thousandths: 1.5 gives 1500 and 1.25 gives 1250.
    EXPECT_EQ(placement.scale_milli, static_cast<int>(c.scale * 1000));
    EXPECT_EQ(rect.left, c.x) << c.align << " " << c.scale;
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, 780);
    EXPECT_EQ(rect.bottom - rect.top, 300);
  }
}

TEST(OverlayWindowTest, ThePrimaryScreenIsReportedInPhysicalPixelsWithAPositiveScale) {
  const ScreenInfo screen = primary_screen_info();
  EXPECT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(screen.height, GetSystemMetrics(SM_CYSCREEN));
  HDC dc = GetDC(nullptr);
  // The system scale is LOGPIXELSX over 96; for example, 144 DPI gives 1.5.
  const double system = GetDeviceCaps(dc, LOGPIXELSX) / 96.0;
  ReleaseDC(nullptr, dc);
  EXPECT_DOUBLE_EQ(screen.scale, system);
}

}  // namespace
}  // namespace zivo
