/*
 * Stands in for the live window list: set_windows loads a listing, listed hands out copies, and
 * each command appends a record to actions_ and changes the listing the way the desktop would. One
 * mutex guards both.
 */
#include "host/browser/scripted_window_list.h"

#include <algorithm>

#include "core/taskbar/window_list.h"

namespace zivo {

Status ScriptedWindowList::set_windows(const Json& list) {
  // Parsed before locking; a bad list returns its error and leaves the current listing in place.
  auto windows = running_windows_from_json(list);
  if (!windows) return fail(windows.error());
  std::lock_guard lock(mutex_);
  windows_ = std::move(windows.value());
  return ok_status();
}

Json ScriptedWindowList::actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

std::optional<std::vector<RunningWindowInfo>> ScriptedWindowList::listed() {
  std::lock_guard lock(mutex_);
  return windows_;
}

void ScriptedWindowList::focus_or_toggle(std::int64_t handle) {
  std::lock_guard lock(mutex_);
  actions_.push_back({{"cmd", "focus_or_toggle_window"}, {"hwnd", handle}});
  const auto target = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.hwnd == handle; });
  if (target == windows_.end()) return;
  // A window in front and shown is minimized; any other is restored as the only foreground window.
  if (target->is_foreground && !target->is_minimized) {
    target->is_minimized = true;
    target->is_foreground = false;
    return;
  }
  for (auto& w : windows_) w.is_foreground = false;
  target->is_minimized = false;
  target->is_foreground = true;
}

Status ScriptedWindowList::close(std::int64_t handle) {
  std::lock_guard lock(mutex_);
  actions_.push_back({{"cmd", "close_window"}, {"hwnd", handle}});
  // The command is recorded first, so an unknown handle fails yet still appears in actions().
  if (std::erase_if(windows_, [&](const auto& w) { return w.hwnd == handle; }) == 0) return fail(std::string(kInvalidWindowHandleText));
  return ok_status();
}

void ScriptedWindowList::show_desktop_toggle() {
  std::lock_guard lock(mutex_);
  actions_.push_back({{"cmd", "show_desktop_toggle"}, {"hwnd", nullptr}});
}

}  // namespace zivo
