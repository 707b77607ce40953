#pragma once
// The open-window list behind get_open_windows and the window-list duty: the platform's windows
// through the listing rules, in first-seen order, with icons from the path cache or the window.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/icons/icon_cache.h"
#include "core/taskbar/window_list.h"
#include "ports/window_list.h"

namespace zivo {

class OpenWindows {
 public:
  explicit OpenWindows(WindowList* windows) : windows_(windows) {}

  // Any thread; empty without a window list.
  std::vector<RunningWindowInfo> list();
  // The path icon lookup with the process-wide cache; nothing for a blank path or no icon.
  std::optional<std::string> path_icon(const std::string& path);

 private:
  WindowList* windows_;
  IconCache icons_;
  std::mutex order_mutex_;
  WindowOrder order_;
};

}  // namespace zivo
