#pragma once
// The system's top-level windows for the taskbar: what each one is, its icons, and the few things
// the taskbar does to them. Every call may block briefly (a hung window's icon, a window manager
// round trip) and is bounded by the platform's time-out; callers keep them off the event loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "core/taskbar/running_window.h"

namespace zivo {

struct WindowSnapshot {
  std::uint32_t own_pid = 0;
  std::int64_t foreground = 0;  // 0: none
  std::vector<WindowFacts> windows;  // in the system's enumeration order
};

class WindowList {
 public:
  virtual ~WindowList() = default;
  virtual WindowSnapshot snapshot() = 0;
  // A list decided elsewhere (a scripted test run) that replaces enumeration; nothing normally.
  virtual std::optional<std::vector<RunningWindowInfo>> listed() { return std::nullopt; }
  // The icon of an executable, shortcut or folder as a PNG data URL; not cached here.
  virtual std::optional<std::string> path_icon(const std::string& path) = 0;
  // The window's own icon, for executables that have none.
  virtual std::optional<std::string> window_icon(std::int64_t handle) = 0;
  // Minimizes the window when it is in front and not minimized; else restores and activates it.
  // A handle that names no window is ignored.
  virtual void focus_or_toggle(std::int64_t handle) = 0;
  // Asks the window to close; the system's failure text when the request cannot be sent.
  virtual Status close(std::int64_t handle) = 0;
  virtual void show_desktop_toggle() = 0;
};

// The platform's window list; nullptr when there is none (no display).
std::unique_ptr<WindowList> make_system_window_list();

}  // namespace zivo
