#pragma once
// The application behind every host: shared state, the event bus, the command surface, set-up and
// the exit hook. A host owns the windows and the loop; it hands page messages to this object.
#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/command_router.h"
#include "app/diag_log.h"
#include "app/event_bus.h"
#include "app/state_store.h"
#include "app/task_pool.h"
#include "ports/launcher.h"
#include "ports/page_bridge.h"
#include "ports/shell.h"

namespace zivo {

struct AppPaths {
  std::filesystem::path data_folder;
  std::filesystem::path state_file;
  std::filesystem::path media_folder;
  std::filesystem::path diag_log;
};

AppPaths app_paths(const std::filesystem::path& data_folder);

class App : public PageBridge {
 public:
  App(Shell& shell, Launcher& launcher, AppPaths paths, ZivoPersistedState initial);
  ~App() override;

  void on_call(std::string_view label, std::string_view cmd, const Json& args, Reply reply) override;
  void on_emit(std::string_view label, std::string_view event, const Json& payload) override;
  MediaResponse on_media_request(std::string_view path, std::optional<std::string_view> range) override;
  void on_setup() override;
  void on_exit() override;
  Json debug_snapshot() override;

  AppState& state() { return app_state_; }
  EventBus& bus() { return bus_; }
  StateStore& store() { return store_; }
  const CommandRouter& commands() const { return router_; }

  // Shows the native taskbar and restores the work area; runs before every exit.
  void restore_all();
  // restore_all, then ends the event loop with code 0.
  void quit();

 private:
  void add_shell_commands();
  void add_state_commands();
  void add_overlay_commands();

  Shell& shell_;
  Launcher& launcher_;
  AppPaths paths_;
  DiagLog diag_;
  TaskPool pool_;
  EventBus bus_;
  AppState app_state_;
  StateStore store_;
  CommandRouter router_;
};

}  // namespace zivo
