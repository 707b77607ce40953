// The shell taskbar on Windows: its app-bar state (SHAppBarMessage), the primary and secondary
// taskbar windows made invisible, click-through and disabled (or put back), and the work area.
// Everything is best effort: a missing or restarting shell only means nothing happens this time.
#include <windows.h>
#include <shellapi.h>

#include <string_view>
#include <vector>

#include "ports/native_taskbar.h"

namespace zivo {
namespace {

constexpr const wchar_t* kPrimaryTaskbarClass = L"Shell_TrayWnd";
constexpr std::wstring_view kSecondaryTaskbarClass = L"Shell_SecondaryTrayWnd";
constexpr int kTaskbarClassUnits = 64;
constexpr LONG_PTR kClickThrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;

BOOL CALLBACK collect_secondary_taskbar(HWND window, LPARAM context) {
  wchar_t name[kTaskbarClassUnits] = {};
  const int length = GetClassNameW(window, name, kTaskbarClassUnits);
  if (length > 0 && std::wstring_view(name, static_cast<std::size_t>(length)) == kSecondaryTaskbarClass) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  }
  return TRUE;
}

// The primary taskbar first, then every secondary one.
std::vector<HWND> taskbar_windows() {
  std::vector<HWND> windows;
  if (HWND primary = FindWindowW(kPrimaryTaskbarClass, nullptr)) windows.push_back(primary);
  EnumWindows(collect_secondary_taskbar, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

APPBARDATA app_bar_of(HWND taskbar) {
  APPBARDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = taskbar;
  return data;
}

// The taskbar belongs to the shell's thread, which may hang: showing and hiding go asynchronously.
void hide_taskbar_window(HWND window) {
  EnableWindow(window, FALSE);
  const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if ((ex_style & kClickThrough) != kClickThrough) SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style | kClickThrough);
  SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
  if (IsWindowVisible(window)) ShowWindowAsync(window, SW_HIDE);
}

// Only a window that bears this program's hiding is shown: a shell that keeps its taskbar window
// hidden on purpose (Wine's, without a virtual desktop) is left as it is. The layered bit stays:
// taking it away would repaint the whole bar for nothing.
void show_taskbar_window(HWND window) {
  const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if ((ex_style & WS_EX_TRANSPARENT) == 0 && IsWindowEnabled(window)) return;
  EnableWindow(window, TRUE);
  SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
  if ((ex_style & WS_EX_TRANSPARENT) != 0) SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style & ~LONG_PTR{WS_EX_TRANSPARENT});
  ShowWindowAsync(window, SW_SHOW);
}

class Win32NativeTaskbar : public NativeTaskbar {
 public:
  bool can_hide() const override { return true; }

  std::optional<std::uint32_t> app_bar_state() override {
    HWND taskbar = FindWindowW(kPrimaryTaskbarClass, nullptr);
    if (taskbar == nullptr) return std::nullopt;
    APPBARDATA data = app_bar_of(taskbar);
    return static_cast<std::uint32_t>(SHAppBarMessage(ABM_GETSTATE, &data));
  }

  void set_app_bar_state(std::uint32_t state) override {
    HWND taskbar = FindWindowW(kPrimaryTaskbarClass, nullptr);
    if (taskbar == nullptr) return;
    APPBARDATA data = app_bar_of(taskbar);
    data.lParam = static_cast<LPARAM>(state);
    SHAppBarMessage(ABM_SETSTATE, &data);
  }

  void set_app_bar_auto_hide() override { set_app_bar_state(ABS_AUTOHIDE); }

  void hide_windows() override {
    for (HWND window : taskbar_windows()) hide_taskbar_window(window);
  }

  void show_windows() override {
    for (HWND window : taskbar_windows()) show_taskbar_window(window);
  }

  std::optional<ScreenArea> work_area() override {
    RECT rect{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0)) return std::nullopt;
    return ScreenArea{rect.left, rect.top, rect.right, rect.bottom};
  }

  // SPIF_SENDCHANGE would broadcast without a bound; the same broadcast is sent here with one.
  void set_work_area(const ScreenArea& area) override {
    RECT rect{area.left, area.top, area.right, area.bottom};
    if (!SystemParametersInfoW(SPI_SETWORKAREA, 0, &rect, 0)) return;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, SMTO_ABORTIFHUNG,
                        kWorkAreaBroadcastTimeoutMs, &ignored);
  }

  ScreenArea screen() override { return ScreenArea{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
};

}  // namespace

std::unique_ptr<NativeTaskbar> make_system_native_taskbar() { return std::make_unique<Win32NativeTaskbar>(); }

}  // namespace zivo
