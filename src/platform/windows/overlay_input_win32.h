#pragma once
// The overlay watcher's inputs on Windows, and the registry of Zivo's own top-level windows that
// the foreground checks leave out.
#include <windows.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "ports/overlay_input.h"

namespace zivo {

// Any thread. The host registers each window when it is built and forgets it when it closes.
class Win32OwnWindows {
 public:
  void set(OverlayWindow window, HWND hwnd);  // nullptr forgets it
  void set_lyrics(HWND hwnd);
  HWND get(OverlayWindow window) const;
  bool contains(HWND hwnd) const;

 private:
  mutable std::mutex mutex_;
  std::array<HWND, 2> overlay_{};
  HWND lyrics_ = nullptr;
};

// What the monitor rule looks at in a foreground window.
struct ForegroundFacts {
  bool visible = false;
  std::wstring class_name;  // at most 64 characters
  DWORD style = 0;
  RECT window{};
  RECT monitor{};
};

// Not the desktop or the system taskbar, no full caption, and its rectangle covers its whole
// monitor to within one pixel on every side: borderless games look like this.
bool covers_monitor(const ForegroundFacts& facts);

// Reads the pointer and keys with GetCursorPos and GetAsyncKeyState; full screen from
// SHQueryUserNotificationState and the monitor rule; process names cached per window handle.
std::unique_ptr<OverlayInput> make_win32_overlay_input(std::shared_ptr<const Win32OwnWindows> own);

}  // namespace zivo
