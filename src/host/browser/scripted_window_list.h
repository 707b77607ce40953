#pragma once
// The window list of a run started with --test-hooks: whatever a test last posted to
// test/open-windows, and a log of the window commands the pages sent, which act on that list the
// way a desktop would (a close removes the window, a focus brings it forward or minimizes it).
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "ports/window_list.h"

namespace zivo {

class ScriptedWindowList : public WindowList {
 public:
  // test/open-windows: a JSON array of RunningWindowInfo; the error names the bad entry.
  Status set_windows(const Json& list);
  // test/window-actions: [{"cmd": ..., "hwnd": number or null}, ...] since start, in order.
  Json actions() const;

  WindowSnapshot snapshot() override { return {}; }
  std::optional<std::vector<RunningWindowInfo>> listed() override;
  std::optional<std::string> path_icon(const std::string&) override { return std::nullopt; }
  std::optional<std::string> window_icon(std::int64_t) override { return std::nullopt; }
  void focus_or_toggle(std::int64_t handle) override;
  Status close(std::int64_t handle) override;
  void show_desktop_toggle() override;

 private:
  mutable std::mutex mutex_;
  std::vector<RunningWindowInfo> windows_;
  Json actions_ = Json::array();
};

}  // namespace zivo
