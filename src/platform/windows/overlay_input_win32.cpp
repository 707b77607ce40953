/*
 * Tracks this program's own overlay and lyrics windows and reads desktop input for the overlay:
 * cursor position, key states and facts about the foreground window. Win32OwnWindows is written by
 * whoever creates the windows and read, under its mutex, by Win32OverlayInput through a shared
 * const pointer, so own windows are never judged foreign or full screen by the monitor rule. A
 * window counts as full screen when the shell reports a Direct3D game or presentation, or when
 * covers_monitor accepts it: visible, not a desktop or taskbar class, without a title bar, and
 * reaching its monitor's edges.
 */
#include "platform/windows/overlay_input_win32.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/overlay/app_context.h"
#include "core/overlay/screen_rect.h"
#include "platform/windows/wide.h"

namespace zivo {

void Win32OwnWindows::set(OverlayWindow window, HWND hwnd) {
  std::lock_guard lock(mutex_);
  // Every window other than kNotch shares slot 1.
  overlay_[window == OverlayWindow::kNotch ? 0 : 1] = hwnd;
}

void Win32OwnWindows::set_lyrics(HWND hwnd) {
  std::lock_guard lock(mutex_);
  lyrics_ = hwnd;
}

HWND Win32OwnWindows::get(OverlayWindow window) const {
  std::lock_guard lock(mutex_);
  return overlay_[window == OverlayWindow::kNotch ? 0 : 1];
}

bool Win32OwnWindows::contains(HWND hwnd) const {
  // Null is refused first because unset slots are null and would otherwise match.
  if (hwnd == nullptr) return false;
  std::lock_guard lock(mutex_);
  return hwnd == overlay_[0] || hwnd == overlay_[1] || hwnd == lyrics_;
}

bool covers_monitor(const ForegroundFacts& facts) {
  static constexpr std::array<std::wstring_view, 3> kShellClasses{L"Progman", L"WorkerW", L"Shell_TrayWnd"};
  if (!facts.visible) return false;
  if (std::find(kShellClasses.begin(), kShellClasses.end(), facts.class_name) != kShellClasses.end()) return false;
  // WS_CAPTION is two bits, so only a window with both border and dialog frame, a full title bar,
  // is excluded here.
  if ((facts.style & WS_CAPTION) == WS_CAPTION) return false;
  const RECT& w = facts.window;
  const RECT& m = facts.monitor;
  return reaches_monitor_edges({w.left, w.top, w.right, w.bottom}, {m.left, m.top, m.right, m.bottom});
}

namespace {

constexpr int kClassNameChars = 64;
constexpr DWORD kImagePathChars = 260;
constexpr int kGKey = 'G';

// The high bit of GetAsyncKeyState is set while the key is down now.
bool key_down(int virtual_key) { return (GetAsyncKeyState(virtual_key) & 0x8000) != 0; }

// Exclusive-mode games and presentations say so themselves; the rest is judged by the monitor rule.
bool system_says_full_screen() {
  QUERY_USER_NOTIFICATION_STATE state{};
  if (FAILED(SHQueryUserNotificationState(&state))) return false;
  return state == QUNS_RUNNING_D3D_FULL_SCREEN || state == QUNS_PRESENTATION_MODE;
}

bool window_covers_monitor(HWND window) {
  ForegroundFacts facts;
  facts.visible = IsWindowVisible(window) != FALSE;
  wchar_t class_name[kClassNameChars + 1] = {};
  const int length = GetClassNameW(window, class_name, kClassNameChars + 1);
  // GetClassNameW returns 0 on failure; the clamp keeps the length between 0 and 64 characters, so
  // a failure yields an empty name.
  facts.class_name.assign(class_name, static_cast<std::size_t>(std::clamp(length, 0, kClassNameChars)));
  facts.style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  // A failed rectangle or monitor query means "not full screen".
  if (!GetWindowRect(window, &facts.window)) return false;
  HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return false;
  facts.monitor = info.rcMonitor;
  return covers_monitor(facts);
}

std::string process_name_of(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == 0) return {};
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return {};
  wchar_t path[kImagePathChars] = {};
  DWORD size = kImagePathChars;
  const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &size);
  // The handle is closed before the result is checked, so it is released on both paths; on success
  // size holds the characters written.
  CloseHandle(process);
  if (!ok) return {};
  return executable_name(narrow(std::wstring_view(path, size)));
}

class Win32OverlayInput final : public OverlayInput {
 public:
  explicit Win32OverlayInput(std::shared_ptr<const Win32OwnWindows> own) : own_(std::move(own)) {}

  std::optional<ScreenPoint> pointer() override {
    POINT point{};
    if (!GetCursorPos(&point)) return std::nullopt;
    return ScreenPoint{point.x, point.y};
  }

  bool left_button() override { return key_down(VK_LBUTTON); }
  bool alt_key() override { return key_down(VK_MENU); }
  bool g_key() override { return key_down(kGKey); }
  // Windows puts the primary monitor's top-left at the virtual screen's origin.
  ScreenRect primary_monitor() override {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }

  std::optional<ForegroundInfo> foreground() override {
    HWND window = GetForegroundWindow();
    const bool own = own_ && own_->contains(window);
    ForegroundInfo info;
    // The system's own full-screen report holds even with no foreground window; the monitor rule
    // only applies to a foreign one.
    info.full_screen = system_says_full_screen() || (window != nullptr && !own && window_covers_monitor(window));
    if (window == nullptr) return info;
    info.foreign = !own;
    if (own) return info;
    info.zoomed = IsZoomed(window) != FALSE;
    // The process name is looked up only when the foreground window changes, sparing an
    // OpenProcess call on each poll.
    if (window != cached_window_) {
      cached_window_ = window;
      cached_name_ = process_name_of(window);
    }
    info.process_name = cached_name_;
    return info;
  }

  bool window_exists(OverlayWindow window) override {
    if (!own_) return false;
    HWND hwnd = own_->get(window);
    // IsWindow confirms the stored handle still names a live window.
    return hwnd != nullptr && IsWindow(hwnd);
  }

 private:
  std::shared_ptr<const Win32OwnWindows> own_;
  // Only the watcher thread calls foreground().
  HWND cached_window_ = nullptr;
  std::string cached_name_;
};

}  // namespace

std::unique_ptr<OverlayInput> make_win32_overlay_input(std::shared_ptr<const Win32OwnWindows> own) {
  return std::make_unique<Win32OverlayInput>(std::move(own));
}

}  // namespace zivo
