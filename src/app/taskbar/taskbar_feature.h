#pragma once
// The dynamic taskbar's native side: the "taskbar" window built, placed and closed after the
// TaskbarConfig, the native taskbar hidden and restored, the open-window commands, and the
// window-list and native-taskbar duties of the status poll loop.
#include <atomic>
#include <memory>

#include "app/delayed_task.h"
#include "app/feature.h"
#include "app/taskbar/native_taskbar_control.h"
#include "app/taskbar/open_windows.h"
#include "core/taskbar/window_list.h"
#include "ports/native_taskbar.h"
#include "ports/peek_pill_windows.h"
#include "ports/window_list.h"

namespace zivo {

inline constexpr std::chrono::milliseconds kLazyTaskbarBuildDelay{350};

class TaskbarFeature : public Feature {
 public:
  // Any port may be null: no windows are listed, nothing native is hidden, no pill is shown.
  TaskbarFeature(AppContext& ctx, WindowList* windows, NativeTaskbar* native, PeekPillWindows* pills = nullptr);
  ~TaskbarFeature() override;

  void setup() override;
  void shutdown() override;
  void add_debug(Json& snapshot) const override;

  // Event-loop thread: the window, the flags, then the native taskbar on a worker.
  void apply(const TaskbarConfig& config);
  // Shows the native taskbar and restores the work area; any thread, returns when done.
  void restore_all();
  // Enabled off, applied, "zivo://taskbar-config" sent, saved; the command also announces the
  // whole document, the tray does not.
  void disable_and_save(bool announce_state, std::function<void(Status)> done);
  // Places the taskbar window from the stored position and canvas height; event-loop thread.
  void place_window();
  // Files dragged over or dropped on the taskbar window; event-loop thread.
  void on_drag_over(bool over);
  void on_drop(std::vector<std::string> paths);

 private:
  void add_commands();
  void add_duties();
  void build_window();
  void apply_native(const TaskbarConfig& config);
  // Native applies run on a worker one at a time, the newest last.
  void apply_native_async(const TaskbarConfig& config);
  Result<TaskbarConfig> config_from(const Json& value) const;
  void store_and_apply(TaskbarConfig config, Reply reply);

  AppContext& ctx_;
  WindowList* windows_;
  PeekPillWindows* pills_;
  OpenWindows open_windows_;
  NativeTaskbarControl native_;
  std::unique_ptr<DelayedTask> lazy_build_;
  std::mutex native_queue_mutex_;
  std::optional<TaskbarConfig> native_pending_;
  bool native_draining_ = false;
  std::atomic<bool> push_reset_{false};
  std::atomic<bool> stopped_{false};
};

}  // namespace zivo
