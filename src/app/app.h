#pragma once
// The application behind every host: shared state, the event bus, the command surface, set-up and
// the exit hook. A host owns the windows and the loop; it hands page messages to this object.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/command_router.h"
#include "app/delayed_task.h"
#include "app/diag_log.h"
#include "app/event_bus.h"
#include "app/feature.h"
#include "app/memory_trimmer.h"
#include "app/overlay_watcher.h"
#include "app/state_store.h"
#include "app/status_loop/status_poll_loop.h"
#include "app/task_pool.h"
#include "ports/audio_endpoints.h"
#include "ports/http_client.h"
#include "ports/clipboard.h"
#include "ports/file_reveal.h"
#include "ports/launcher.h"
#include "ports/media_sessions.h"
#include "ports/native_taskbar.h"
#include "ports/loopback_capture.h"
#include "ports/notification_sources.h"
#include "ports/overlay_input.h"
#include "ports/page_bridge.h"
#include "ports/peek_pill_windows.h"
#include "ports/process_memory.h"
#include "ports/self_update.h"
#include "ports/shell.h"
#include "ports/startup_entry.h"
#include "ports/system.h"
#include "ports/tray.h"
#include "ports/window_list.h"

namespace zivo {

AppPaths app_paths(const std::filesystem::path& data_folder);

// The OS parts a host hands over beside its Shell; each must outlive the App.
struct AppPlatform {
  Launcher& launcher;
  ProcessMemory& memory;
  StartupEntry& startup_entry;
  PeekPillWindows* pill_windows = nullptr;  // null: this host shows no peek pill
  OverlayInput* overlay_input = nullptr;    // null: no overlay watcher runs
  Tray* tray = nullptr;                     // null: no tray icon
  MediaSessions* media_sessions = nullptr;  // null: no media sessions; snapshots are empty
  AudioEndpoints* audio = nullptr;          // null: audio reads answer defaults
  LoopbackCapture* loopback = nullptr;      // null: no spectrum thread
  HttpClient* http = nullptr;               // null: no outgoing requests
  SelfUpdate* self_update = nullptr;        // null: updates cannot be installed
  SystemPorts system{};                     // null members: degraded telemetry, refused actions
  ToastBanner* toast_banner = nullptr;      // null: no system banner to hide
  DesktopNotifications* desktop_notifications = nullptr;  // null: no desktop notifications to watch
  Clipboard* clipboard = nullptr;           // null: no clipboard history; copies fail
  FileReveal* file_reveal = nullptr;        // null: revealing opens the folder
  WindowList* window_list = nullptr;        // null: the taskbar lists no windows
  NativeTaskbar* native_taskbar = nullptr;  // null: the native taskbar cannot be hidden here
};

// The start-up trim waits this long so the web view has settled first.
inline constexpr std::chrono::milliseconds kStartupTrimDelay{4000};
inline constexpr std::chrono::milliseconds kSuspendTrimDelay{250};

class App : public PageBridge {
 public:
  App(Shell& shell, AppPlatform platform, AppPaths paths, ZivoPersistedState initial);
  ~App() override;

  void on_call(std::string_view label, std::string_view cmd, const Json& args, const std::optional<CallOrder>& order,
               Reply reply) override;
  void on_emit(std::string_view label, std::string_view event, const Json& payload) override;
  MediaResponse on_media_request(std::string_view path, std::optional<std::string_view> range) override;
  // Builds the notch window, then the tray and the watcher. Without the notch window Zivo has
  // nothing to show: the failure is written to diag.log and kept for setup_failure().
  Status on_setup() override;
  void on_exit() override;
  void on_drag_over(std::string_view label, bool over) override;
  void on_files_dropped(std::string_view label, std::vector<std::string> paths) override;
  Json debug_snapshot() override;
  // Why set-up failed, once it has.
  const std::optional<std::string>& setup_failure() const { return setup_failure_; }

  AppState& state() { return app_state_; }
  EventBus& bus() { return bus_; }
  StateStore& store() { return store_; }
  const CommandRouter& commands() const { return router_; }

  // The tray menu: the eleven items in order, and what choosing one does (event-loop thread; an
  // unknown id is ignored).
  std::vector<TrayItem> tray_items() const;
  void on_tray_item(std::string_view id);

  // Places the notch window at the top edge of the primary screen; event-loop thread.
  void place_notch(std::string_view align);
  // The rate-limited trim every trigger shares; any thread.
  std::uint32_t trim_memory() { return trimmer_.trim(); }
  // A web view has reported a finished suspend: trim shortly after, on a worker, so the pages it
  // gave back are counted. Any thread.
  void trim_memory_after_suspend();

  // Shows the native taskbar and restores the work area; runs before every exit.
  void restore_all();
  // restore_all, then ends the event loop with code 0.
  void quit();

 private:
  void add_shell_commands();
  void add_state_commands();
  void add_overlay_commands();
  void add_resource_commands();
  void add_features();
  void stop_threads();
  // The focus switch: false keeps the window from ever taking the keyboard focus.
  void switch_focus(std::string_view label, bool focused);
  OverlayWatcherHooks watcher_hooks();
  void toggle_launch_at_startup();
  void restore_native_taskbar();

  Shell& shell_;
  AppPlatform platform_;
  Launcher& launcher_;
  AppPaths paths_;
  DiagLog diag_;
  EventBus bus_;
  AppState app_state_;
  StateStore store_;
  CommandRouter router_;
  MemoryTrimmer trimmer_;
  StatusPollLoop status_loop_;
  AppContext context_;
  // In set-up order; each registers its commands and duties when made.
  std::vector<std::unique_ptr<Feature>> features_;
  class ShelfFeature* shelf_ = nullptr;  // one of features_: drops on the notch go to it
  class TaskbarFeature* taskbar_ = nullptr;  // one of features_: restore_all and the tray use it
  std::unique_ptr<OverlayWatcher> watcher_;
  DelayedTask startup_trim_;
  std::optional<std::string> setup_failure_;
  // Last, so it is the first to go: its drained jobs may still use every member above.
  TaskPool pool_;
};

}  // namespace zivo
