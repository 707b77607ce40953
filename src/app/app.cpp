#include "app/app.h"

#include "app/media_folder.h"
#include "core/events/event_names.h"
#include "core/shell/program_data.h"
#include "core/shell/windows.h"

namespace zivo {

AppPaths app_paths(const std::filesystem::path& data_folder) {
  return AppPaths{data_folder, data_folder / kStateFileName, data_folder / kMediaFolderName,
                  data_folder / kDiagLogName};
}

App::App(Shell& shell, Launcher& launcher, AppPaths paths, ZivoPersistedState initial)
    : shell_(shell),
      launcher_(launcher),
      paths_(std::move(paths)),
      diag_(paths_.diag_log),
      bus_(shell),
      app_state_(initial),
      store_(paths_.state_file, std::move(initial), [this](std::function<void()> job) { pool_.submit(std::move(job)); }),
      router_(shell, pool_) {
  add_shell_commands();
  add_state_commands();
  add_overlay_commands();
}

App::~App() = default;

void App::on_call(std::string_view label, std::string_view cmd, const Json& args, Reply reply) {
  router_.call(label, cmd, args, std::move(reply));
}

void App::on_emit(std::string_view, std::string_view event, const Json& payload) {
  if (events::is_valid_event_name(event)) bus_.emit(event, payload);
}

MediaResponse App::on_media_request(std::string_view path, std::optional<std::string_view> range) {
  return serve_media(paths_.media_folder, path, range);
}

void App::on_setup() {
  const Status built = shell_.create_window(notch_window_spec());
  if (!built) {
    diag_.append("notch window build failed: " + built.error());
    return;
  }
  // Click-through until the overlay watcher finds the pointer over the pill.
  shell_.set_click_through(kNotchLabel, true);
}

void App::on_exit() { restore_all(); }

Json App::debug_snapshot() { return app_state_.snapshot(); }

void App::restore_all() {
  // Nothing to restore until the replacement taskbar can hide the native one.
}

void App::quit() {
  restore_all();
  shell_.quit(0);
}

}  // namespace zivo
