#include "platform/windows/peek_pill_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace zivo {
namespace {

// Positions and sizes worked out by hand for the screens the tests run on: Wine's null driver
// (1024 x 768) and a 1920 x 1080 display.
struct ExpectedFrames {
  int screen_width;
  int screen_height;
  RECT notch_center_150;   // "center" at scale 1.5
  RECT notch_right_150;    // "right" at scale 1.5
  RECT taskbar_left_150;   // "left" at scale 1.5
};

constexpr ExpectedFrames kScreens[] = {
    // W 144, H 12; center (1024-144)/2 = 440; right max(0, 1024-1170-21) + (1170-144)/2 = 513;
    // taskbar W 222, H 11 at x 36, y 768-11.
    {1024, 768, {440, 0, 584, 12}, {513, 0, 657, 12}, {36, 757, 258, 768}},
    // center (1920-144)/2 = 888; right (1920-1170-21) + 513 = 1242; taskbar y 1080-11.
    {1920, 1080, {888, 0, 1032, 12}, {1242, 0, 1386, 12}, {36, 1069, 258, 1080}},
};

const ExpectedFrames* expected_for_this_screen() {
  for (const auto& screen : kScreens) {
    if (GetSystemMetrics(SM_CXSCREEN) == screen.screen_width && GetSystemMetrics(SM_CYSCREEN) == screen.screen_height)
      return &screen;
  }
  return nullptr;
}

// Records every picture the pill thread hands to a window.
class PaintLog {
 public:
  void add(const PillPaint& paint) {
    std::lock_guard lock(mutex_);
    paints_.push_back(paint);
    signal_.notify_all();
  }
  // The first picture of `kind` after `after` pictures in all, waiting for it.
  std::optional<PillPaint> wait(PillKind kind, std::size_t after) {
    std::unique_lock lock(mutex_);
    std::optional<PillPaint> found;
    signal_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (std::size_t i = after; i < paints_.size(); ++i) {
        if (paints_[i].kind == kind) {
          found = paints_[i];
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return paints_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  std::vector<PillPaint> paints_;
};

bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Waits until the window has the rectangle and visibility asked for (the pill thread sets both);
// a failure describes what the window has instead.
testing::AssertionResult window_becomes(HWND window, const RECT& rect, bool visible) {
  RECT now{};
  bool shown = false;
  for (int i = 0; i < 500; ++i) {
    GetWindowRect(window, &now);
    // The window's own bit: IsWindowVisible also asks whether its desktop is shown, and the
    // headless desktop of the Wine runs never is.
    shown = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (same_rect(now, rect) && shown == visible) return testing::AssertionSuccess();
    Sleep(10);
  }
  return testing::AssertionFailure() << "window at " << describe(now) << (shown ? " shown" : " hidden")
                                     << ", wanted " << describe(rect) << (visible ? " shown" : " hidden");
}

std::uint32_t pixel(const PillPaint& paint, int column, int row) {
  return paint.pixels.at(static_cast<std::size_t>(row) * paint.frame.width + column);
}

class PeekPillWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    screen_ = expected_for_this_screen();
    if (screen_ == nullptr) {
      GTEST_SKIP() << "no hand-worked frames for a " << GetSystemMetrics(SM_CXSCREEN) << " x "
                   << GetSystemMetrics(SM_CYSCREEN) << " screen";
    }
    pills_.wait_ready();
  }

  const ExpectedFrames* screen_ = nullptr;
  PaintLog log_;
  Win32PeekPillWindows pills_{[this](const PillPaint& paint) { log_.add(paint); }};
};

TEST_F(PeekPillWindowsTest, BothWindowsAreCreatedHiddenWithTheClassAndStylesOfAPill) {
  for (PillKind kind : {PillKind::kNotch, PillKind::kTaskbar}) {
    HWND window = pills_.window(kind);
    ASSERT_NE(window, nullptr);
    wchar_t class_name[64] = {};
    GetClassNameW(window, class_name, 64);
    EXPECT_STREQ(class_name, L"ZivoNativePeekPill");
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_POPUP, static_cast<LONG>(WS_POPUP));
    const LONG wanted = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & wanted, wanted);
  }
}

TEST_F(PeekPillWindowsTest, TheNotchPillSitsCentredOrRightAtScaleOneAndAHalfAndHidesAgain) {
  HWND window = pills_.window(PillKind::kNotch);
  pills_.show(PillKind::kNotch, "#FF0000", "center", 1.5);
  ASSERT_TRUE(window_becomes(window, screen_->notch_center_150, true));
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_TRUE(same_rect(rect, screen_->notch_center_150)) << describe(rect);
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  pills_.show(PillKind::kNotch, "#FF0000", "right", 1.5);
  EXPECT_TRUE(window_becomes(window, screen_->notch_right_150, true));

  pills_.hide(PillKind::kNotch);
  EXPECT_TRUE(window_becomes(window, screen_->notch_right_150, false));
}

TEST_F(PeekPillWindowsTest, TheTaskbarPillStandsOnTheBottomEdgeAtTheLeft) {
  HWND window = pills_.window(PillKind::kTaskbar);
  pills_.show(PillKind::kTaskbar, "#22C55E", "left", 1.5);
  EXPECT_TRUE(window_becomes(window, screen_->taskbar_left_150, true));
  pills_.hide(PillKind::kTaskbar);
  EXPECT_TRUE(window_becomes(window, screen_->taskbar_left_150, false));
}

TEST_F(PeekPillWindowsTest, TheWindowGetsABlackBarWithTheAccentGlowInItsMiddle) {
  const std::size_t before = log_.size();
  pills_.show(PillKind::kNotch, " #FF0000 ", "center", 1.0);
  std::optional<PillPaint> paint = log_.wait(PillKind::kNotch, before);
  ASSERT_TRUE(paint.has_value());
  ASSERT_EQ(paint->frame.width, 96);
  ASSERT_EQ(paint->frame.height, 8);
  // Opaque red at 72 % in the middle of the glow: trunc(255 * 0.72) = 183.
  EXPECT_EQ(pixel(*paint, 48, 4), 0xFFB70000u);
  // The body hangs from the top edge: opaque black above the glow and beside it.
  EXPECT_EQ(pixel(*paint, 48, 0), 0xFF000000u);
  EXPECT_EQ(pixel(*paint, 20, 2), 0xFF000000u);
  // It ends above the window's bottom edge: the last row is see-through.
  EXPECT_EQ(pixel(*paint, 48, 7), 0u);
  EXPECT_EQ(pixel(*paint, 0, 7), 0u);
  pills_.hide(PillKind::kNotch);
}

}  // namespace
}  // namespace zivo
