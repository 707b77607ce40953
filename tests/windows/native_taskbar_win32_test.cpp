// The Win32 native taskbar on stand-in shell windows of this process: the classes the shell uses,
// hidden and shown through the taskbar feature's control, and the work area taken and put back.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/file_text.h"
#include "app/taskbar/native_taskbar_control.h"
#include "ports/native_taskbar.h"
#include "windows_test_support.h"

namespace zivo {
namespace {

LRESULT CALLBACK stand_in_taskbar_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

class StandInTaskbarWindow {
 public:
  StandInTaskbarWindow(const wchar_t* class_name, int x, bool visible = true) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = stand_in_taskbar_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    RegisterClassW(&window_class);  // a second registration of the class fails harmlessly
    window_ = CreateWindowExW(0, class_name, L"", WS_POPUP | (visible ? WS_VISIBLE : 0), x, 560, 300, 40, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~StandInTaskbarWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

struct LayeredAlpha {
  bool read = false;
  BYTE alpha = 0;
};

LayeredAlpha layered_alpha(HWND window) {
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || (flags & LWA_ALPHA) == 0) return {};
  return {true, alpha};
}

TEST(Win32NativeTaskbar, HidesEveryTaskbarWindowAndPutsThemAndTheWorkAreaBackExactly) {
  StandInTaskbarWindow primary(L"Shell_TrayWnd", 0);
  StandInTaskbarWindow left(L"Shell_SecondaryTrayWnd", 320);
  StandInTaskbarWindow right(L"Shell_SecondaryTrayWnd", 640);
  const std::vector<HWND> windows = {primary.get(), left.get(), right.get()};
  for (HWND window : windows) ASSERT_NE(window, nullptr);
  ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), primary.get());

  auto taskbar = make_system_native_taskbar();
  ASSERT_NE(taskbar, nullptr);
  ASSERT_TRUE(taskbar->can_hide());
  const ScreenArea screen = taskbar->screen();
  EXPECT_EQ(screen, (ScreenArea{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  const auto before = taskbar->work_area();
  ASSERT_TRUE(before.has_value());
  // A work area other than the screen, as a shown taskbar leaves it.
  const ScreenArea reserved{0, 0, screen.right, screen.bottom - 48};
  taskbar->set_work_area(reserved);
  ASSERT_EQ(taskbar->work_area(), reserved);

  const auto folder = test::fresh_folder("zivo-native-taskbar");
  std::vector<std::string> notes;
  NativeTaskbarControl control(taskbar.get(), folder / kNativeTaskbarRecoveryFile,
                               [&](const std::string& note) { notes.push_back(note); });
  // Twice, as two applies in a row do: the second must not save the hidden state over the first.
  for (int round = 0; round < 2; ++round) {
    control.hide();
    control.take_work_area();
    EXPECT_TRUE(zivo_test::pump_until([&] {
      return std::none_of(windows.begin(), windows.end(), [](HWND w) { return IsWindowVisible(w) != 0; });
    })) << "still visible";
    for (HWND window : windows) {
      EXPECT_FALSE(IsWindowEnabled(window));
      const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
      EXPECT_EQ(ex_style & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
      const LayeredAlpha alpha = layered_alpha(window);
      EXPECT_TRUE(alpha.read);
      EXPECT_EQ(alpha.alpha, 0);
    }
    EXPECT_EQ(taskbar->work_area(), full_work_area(screen.right, screen.bottom)) << "round " << round;
  }
  EXPECT_TRUE(std::filesystem::exists(folder / kNativeTaskbarRecoveryFile));

  control.restore_all();
  EXPECT_TRUE(zivo_test::pump_until([&] {
    return std::all_of(windows.begin(), windows.end(), [](HWND w) { return IsWindowVisible(w) != 0; });
  })) << "still hidden";
  for (HWND window : windows) {
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    const LayeredAlpha alpha = layered_alpha(window);
    EXPECT_TRUE(alpha.read);
    EXPECT_EQ(alpha.alpha, 255);
  }
  EXPECT_EQ(taskbar->work_area(), reserved);
  EXPECT_FALSE(std::filesystem::exists(folder / kNativeTaskbarRecoveryFile));
  EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(notes);

  taskbar->set_work_area(*before);
}

// A shell may keep a taskbar window hidden by its own choice (Wine's does without a virtual
// desktop); showing puts back only what hiding took.
TEST(Win32NativeTaskbar, ShowingLeavesATaskbarWindowItNeverHidAlone) {
  StandInTaskbarWindow shells_own(L"Shell_SecondaryTrayWnd", 0, false);
  auto taskbar = make_system_native_taskbar();
  ASSERT_NE(taskbar, nullptr);
  taskbar->hide_windows();
  StandInTaskbarWindow later(L"Shell_SecondaryTrayWnd", 320, false);
  ASSERT_FALSE(IsWindowEnabled(shells_own.get()));  // hidden by the call above
  ASSERT_TRUE(IsWindowEnabled(later.get()));

  taskbar->show_windows();
  // The window that was hidden by the call comes back; the one that never was stays as it was.
  ASSERT_TRUE(zivo_test::pump_until([&] { return IsWindowVisible(shells_own.get()) != 0; }));
  EXPECT_FALSE(IsWindowVisible(later.get()));
  EXPECT_EQ(GetWindowLongPtrW(later.get(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

}  // namespace
}  // namespace zivo
