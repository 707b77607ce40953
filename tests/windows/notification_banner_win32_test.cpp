// Windows' toast banner and database path, under Wine: a stand-in window of the banner's class and
// title is hidden; other windows are left alone.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/notifications/notification_sources.h"
#include "platform/windows/wide.h"
#include "ports/environment.h"
#include "ports/notification_sources.h"
#include "windows_test_support.h"

namespace zivo {
namespace {

// A top-level window of the given class and title, shown, destroyed with the object.
class StandIn {
 public:
  StandIn(const wchar_t* class_name, const wchar_t* title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, class_name, title, WS_POPUP, 900, 600, 300, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
  }
  ~StandIn() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

TEST(ToastBannerWin32, HidesAShownBannerAndNothingElse) {
  const std::wstring banner_class = widen(kToastBannerClass);
  StandIn banner(banner_class.c_str(), L"New notification");
  StandIn other_title(L"ZivoOtherClass", L"New notification");
  ASSERT_NE(banner.get(), nullptr);
  ASSERT_TRUE(IsWindowVisible(banner.get()));

  auto hider = make_system_toast_banner();
  ASSERT_NE(hider, nullptr);
  hider->hide_if_shown();
  // The hide is posted to the window's thread (this one): pump until it lands.
  EXPECT_TRUE(zivo_test::pump_until([&] { return !IsWindowVisible(banner.get()); }));
  EXPECT_TRUE(IsWindowVisible(other_title.get()));

  // Hidden already, or no banner at all: nothing happens.
  hider->hide_if_shown();
  EXPECT_FALSE(IsWindowVisible(banner.get()));
}

TEST(NotificationDatabaseWin32, UnderLocalAppDataAndMissingWithoutIt) {
  const auto saved = get_environment("LOCALAPPDATA");
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"C:\\Users\\zivo\\AppData\\Local");
  const auto path = locate_notification_database();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->wstring(), L"C:\\Users\\zivo\\AppData\\Local\\Microsoft\\Windows\\Notifications\\wpndatabase.db");
  SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  EXPECT_FALSE(locate_notification_database());
  if (saved) SetEnvironmentVariableW(L"LOCALAPPDATA", widen(*saved).c_str());
  EXPECT_EQ(make_system_desktop_notifications(), nullptr);
}

}  // namespace
}  // namespace zivo
