#include "platform/windows/overlay_window_win32.h"

#include <cmath>

namespace zivo {
namespace {

constexpr double kBaseDpi = 96.0;

LONG_PTR extended_style(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

void set_extended_style(HWND window, LONG_PTR style) { SetWindowLongPtrW(window, GWL_EXSTYLE, style); }

// MDT_EFFECTIVE_DPI of shcore's GetDpiForMonitor; looked up at run time so the program still starts
// where shcore lacks it.
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

GetDpiForMonitorFn dpi_for_monitor() {
  static const GetDpiForMonitorFn fn = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (shcore == nullptr) return GetDpiForMonitorFn{nullptr};
    return reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  return fn;
}

double system_scale() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 1.0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi / kBaseDpi : 1.0;
}

double monitor_scale(HMONITOR monitor) {
  if (monitor != nullptr) {
    if (GetDpiForMonitorFn fn = dpi_for_monitor()) {
      UINT x = 0;
      UINT y = 0;
      if (SUCCEEDED(fn(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0) return x / kBaseDpi;
    }
  }
  return system_scale();
}

}  // namespace

void apply_overlay_styles(HWND window) {
  if (window == nullptr) return;
  set_extended_style(window, extended_style(window) | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  // The style bit alone does not lift a window into the topmost band; this does.
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void set_window_click_through(HWND window, bool click_through) {
  if (window == nullptr) return;
  const LONG_PTR style = extended_style(window);
  if (click_through) {
    set_extended_style(window, style | WS_EX_TRANSPARENT | WS_EX_LAYERED);
    // A window that just became layered draws nothing until it is given an opacity.
    if ((style & WS_EX_LAYERED) == 0) SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
  } else {
    // The layered bit stays: dropping it would repaint the whole transparent window.
    set_extended_style(window, style & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT));
  }
}

void set_window_focusable(HWND window, bool focusable) {
  if (window == nullptr) return;
  const LONG_PTR style = extended_style(window);
  if (!focusable) {
    set_extended_style(window, style | WS_EX_NOACTIVATE);
    return;
  }
  set_extended_style(window, style & ~static_cast<LONG_PTR>(WS_EX_NOACTIVATE));
  SetForegroundWindow(window);
  SetFocus(window);
}

double window_display_scale(HWND window) {
  if (window == nullptr) return monitor_scale(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  return monitor_scale(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

ScreenInfo primary_screen_info() {
  ScreenInfo info;
  info.width = GetSystemMetrics(SM_CXSCREEN);
  info.height = GetSystemMetrics(SM_CYSCREEN);
  info.scale = window_display_scale(nullptr);
  return info;
}

NotchPlacement place_notch_window(HWND window, std::string_view align, double scale) {
  const NotchPlacement placement = place_notch(align, GetSystemMetrics(SM_CXSCREEN), scale);
  if (window != nullptr) {
    SetWindowPos(window, nullptr, placement.x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return placement;
}

void set_window_rect_physical(HWND window, const WindowRect& rect) {
  if (window == nullptr) return;
  SetWindowPos(window, nullptr, rect.x, rect.y, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<WindowRect> window_rect_physical(HWND window) {
  RECT r{};
  if (window == nullptr || !GetWindowRect(window, &r)) return std::nullopt;
  return WindowRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void run_window_move_loop(HWND window, bool resize) {
  if (window == nullptr) return;
  // The page holds the mouse capture from its button press; the system's loop needs it.
  ReleaseCapture();
  SendMessageW(window, WM_NCLBUTTONDOWN, resize ? HTBOTTOMRIGHT : HTCAPTION, 0);
}

}  // namespace zivo
