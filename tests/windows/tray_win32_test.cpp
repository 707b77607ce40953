#include "platform/windows/tray_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zivo {
namespace {

const std::vector<TrayItem> kItems = {
    {"toggle", "Toggle Zivo"},
    {"toggle_gaming", "Toggle Gaming Mode (Lock Hover \xC2\xB7 Alt+G)"},
    {"quit", "Quit Zivo"},
};

TEST(TrayMenuTest, TheMenuHoldsOnePlainItemPerEntryInOrder) {
  HMENU menu = build_tray_menu(kItems);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  const wchar_t* texts[] = {L"Toggle Zivo", L"Toggle Gaming Mode (Lock Hover \u00B7 Alt+G)", L"Quit Zivo"};
  for (int i = 0; i < 3; ++i) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    EXPECT_STREQ(text, texts[i]);
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_CHECKED | MF_SEPARATOR | MF_POPUP), 0u);
  }
  DestroyMenu(menu);
}

TEST(TrayTest, AChosenItemReachesTheCallbackWithItsIdOnTheThreadThatShowedTheTray) {
  Win32Tray tray;
  std::vector<std::string> chosen;
  DWORD callback_thread = 0;
  Status shown = tray.show("Zivo", kItems, [&](std::string_view id) {
    chosen.emplace_back(id);
    callback_thread = GetCurrentThreadId();
  });
  ASSERT_NE(tray.window(), nullptr);
  // Wine without a system tray may refuse the icon; the menu and its commands still work.
  if (!shown.ok()) std::printf("tray icon: %s\n", shown.error().c_str());

  // What TrackPopupMenu sends when the user picks the second and the third item.
  SendMessageW(tray.window(), WM_COMMAND, MAKEWPARAM(kTrayFirstCommand + 1, 0), 0);
  SendMessageW(tray.window(), WM_COMMAND, MAKEWPARAM(kTrayFirstCommand + 2, 0), 0);
  // Ids outside the menu are ignored.
  SendMessageW(tray.window(), WM_COMMAND, MAKEWPARAM(kTrayFirstCommand + 3, 0), 0);
  SendMessageW(tray.window(), WM_COMMAND, MAKEWPARAM(0, 0), 0);

  EXPECT_EQ(chosen, (std::vector<std::string>{"toggle_gaming", "quit"}));
  EXPECT_EQ(callback_thread, GetCurrentThreadId());
}

}  // namespace
}  // namespace zivo
