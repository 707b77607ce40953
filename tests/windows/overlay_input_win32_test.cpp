/*
 * Exercises the Win32 overlay input. First comes the pure covers_monitor rule on a table of window
 * facts. Then live foreground queries separate the program's own registered windows from foreign
 * ones and name the foreground process after its executable. They also flag a window that fills
 * the screen. The pointer and primary monitor must read back in physical pixels.
 */
#include "platform/windows/overlay_input_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/overlay/app_context.h"
#include "windows_test_support.h"

namespace zivo {
namespace {

TEST(CoversMonitorTest, OnlyAVisibleCaptionlessAppWindowOverTheWholeMonitorCounts) {
  const RECT monitor{0, 0, 1920, 1080};
  // Each row is one foreground window against a 1920 x 1080 monitor. A gap of one pixel on every
  // side still covers, but a gap of two on the left does not, and a larger window covers too.
  // Hidden windows, a full caption, Progman, WorkerW and the taskbar never count.
  const struct {
    const char* what;
    bool visible;
    const wchar_t* class_name;
    DWORD style;
    RECT window;
    bool expected;
  } cases[] = {
      {"borderless over the monitor", true, L"UnityWndClass", WS_POPUP, {0, 0, 1920, 1080}, true},
      {"one pixel short on each side", true, L"Game", WS_POPUP, {1, 1, 1919, 1079}, true},
      {"two pixels short on the left", true, L"Game", WS_POPUP, {2, 0, 1920, 1080}, false},
      {"larger than the monitor", true, L"Game", WS_POPUP, {-8, -8, 1928, 1088}, true},
      {"hidden", false, L"Game", WS_POPUP, {0, 0, 1920, 1080}, false},
      {"full caption", true, L"Game", WS_OVERLAPPEDWINDOW, {0, 0, 1920, 1080}, false},
      {"border without the title bar", true, L"Game", WS_POPUP | WS_BORDER, {0, 0, 1920, 1080}, true},
      {"the desktop", true, L"Progman", WS_POPUP, {0, 0, 1920, 1080}, false},
      {"the desktop's worker", true, L"WorkerW", WS_POPUP, {0, 0, 1920, 1080}, false},
      {"the taskbar", true, L"Shell_TrayWnd", WS_POPUP, {0, 0, 1920, 1080}, false},
      {"half the monitor", true, L"Game", WS_POPUP, {0, 0, 960, 1080}, false},
  };
  for (const auto& c : cases) {
    ForegroundFacts facts{c.visible, c.class_name, c.style, c.window, monitor};
    EXPECT_EQ(covers_monitor(facts), c.expected) << c.what;
  }
}

// Makes `window` the foreground window; Wine grants it to any process that asks.
bool bring_to_front(HWND window) {
  // pump_until polls for up to five seconds; false means the window never became the foreground
  // one.
  SetForegroundWindow(window);
  return zivo_test::pump_until([&] { return GetForegroundWindow() == window; }, std::chrono::seconds(5));
}

TEST(Win32OverlayInputTest, ZivosOwnWindowInFrontIsNotForeignAndHasNoName) {
  auto own = std::make_shared<Win32OwnWindows>();
  auto input = make_win32_overlay_input(own);
  zivo_test::ScopedWindow notch(100, 0, 300, 100, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(bring_to_front(notch.get()));

  // A window in front is not known to the input until set registers it under the notch slot, and
  // registering the notch leaves the taskbar slot empty.
  EXPECT_FALSE(input->window_exists(OverlayWindow::kNotch));
  own->set(OverlayWindow::kNotch, notch.get());
  EXPECT_TRUE(input->window_exists(OverlayWindow::kNotch));
  EXPECT_FALSE(input->window_exists(OverlayWindow::kTaskbar));

  std::optional<ForegroundInfo> info = input->foreground();
  ASSERT_TRUE(info.has_value());
  // A registered window in front is not foreign and has an empty process name, which classify_app
  // maps to the desktop.
  EXPECT_FALSE(info->foreign);
  EXPECT_EQ(info->process_name, "");
  EXPECT_EQ(classify_app(info->process_name, info->full_screen), (AppContextEvent{"desktop", "Desktop"}));

  // Clearing the registration makes the same window foreign, now named after this test executable.
  own->set(OverlayWindow::kNotch, nullptr);
  info = input->foreground();
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->foreign);
  EXPECT_EQ(info->process_name, "zivo_windows_tests");
  EXPECT_FALSE(info->zoomed);
}

TEST(Win32OverlayInputTest, ABrowserProcessInFrontIsABrowserAndAGameOnceItCoversTheScreen) {
  // A copy of this program named like a browser stands in for one.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // A per-process folder holds the copy. The name Chrome.EXE checks that the reported name comes
  // back lowercased and without its extension, as "chrome".
  const std::filesystem::path folder = std::filesystem::path(temp) / ("zivo-tests-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path browser = folder / "Chrome.EXE";
  std::filesystem::copy_file(zivo_test::own_executable(), browser, std::filesystem::copy_options::overwrite_existing);

  {
    // The copy runs with the helper-window flag, and wait_for_window_of finds the window belonging
    // to that child's process id.
    zivo_test::ChildProcess child(browser.wstring(), zivo_test::kHelperWindowFlag);
    ASSERT_TRUE(child.started());
    HWND window = zivo_test::wait_for_window_of(child.id());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(bring_to_front(window));

    auto input = make_win32_overlay_input(std::make_shared<Win32OwnWindows>());
    std::optional<ForegroundInfo> info = input->foreground();
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->foreign);
    EXPECT_FALSE(info->full_screen);
    EXPECT_EQ(info->process_name, "chrome");
    EXPECT_EQ(classify_app(info->process_name, info->full_screen), (AppContextEvent{"browser", "Chrome"}));

    // Stretching the window over the whole screen sets full_screen. classify_app then files the
    // same browser as a game while keeping the name Chrome.
    SetWindowPos(window, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    info = input->foreground();
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->full_screen);
    EXPECT_EQ(classify_app(info->process_name, info->full_screen), (AppContextEvent{"game", "Chrome"}));
  }
  // The folder is removed only after the child's scope has closed; removal errors are ignored.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST(Win32OverlayInputTest, ThePointerAndScreenAreReadInPhysicalPixels) {
  // A null own-window registry is accepted, and window_exists then reports no notch.
  auto input = make_win32_overlay_input(nullptr);
  // The cursor must read back exactly where it was placed. The primary monitor must span from the
  // origin to the system metrics.
  ASSERT_TRUE(SetCursorPos(123, 45));
  std::optional<ScreenPoint> pointer = input->pointer();
  ASSERT_TRUE(pointer.has_value());
  EXPECT_EQ(*pointer, (ScreenPoint{123, 45}));
  EXPECT_EQ(input->primary_monitor(),
            (ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  EXPECT_FALSE(input->window_exists(OverlayWindow::kNotch));
}

}  // namespace
}  // namespace zivo
