/*
 * Builds the open-window list. The port's own decided list is used when it has one; otherwise its
 * snapshot is filtered by listed_window and arranged by the shared WindowOrder under a mutex.
 * Icons come from the executable path, with the window's own icon as fallback.
 */
#include "app/taskbar/open_windows.h"

namespace zivo {

std::vector<RunningWindowInfo> OpenWindows::list() {
  if (windows_ == nullptr) return {};
  if (auto decided = windows_->listed()) return std::move(*decided);
  const WindowSnapshot snapshot = windows_->snapshot();
  std::vector<RunningWindowInfo> listed;
  for (const WindowFacts& facts : snapshot.windows) {
    if (auto window = listed_window(facts, snapshot.own_pid, snapshot.foreground)) listed.push_back(std::move(*window));
  }
  {
    std::lock_guard lock(order_mutex_);
    order_.arrange(listed);
  }
  // Icons only for the windows that made the cut: each may cost a round trip to its owner.
  for (RunningWindowInfo& window : listed) {
    window.icon_data_url = path_icon(window.exe_path);
    if (!window.icon_data_url) window.icon_data_url = windows_->window_icon(window.hwnd);
  }
  return listed;
}

std::optional<std::string> OpenWindows::path_icon(const std::string& path) {
  const std::string key = icon_cache_key(path);
  if (key.empty() || windows_ == nullptr) return std::nullopt;
  // Path icons are cached under icon_cache_key; a failed lookup is not cached, so it is asked
  // again next time.
  if (auto cached = icons_.find(key)) return cached;
  auto found = windows_->path_icon(path);
  if (found) icons_.insert(key, *found);
  return found;
}

}  // namespace zivo
