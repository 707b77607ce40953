/*
 * Runs the pre-shell start-up in a fixed order: the browser-argument variable, the data folder, a
 * truncated diag log, removal of stale temporary writes, the state load, the taskbar adjustment
 * for that state, and the boot line.
 */
#include "app/startup.h"

#include <system_error>

#include "app/diag_log.h"
#include "app/state_store.h"
#include "core/shell/diag_messages.h"
#include "core/shell/program_data.h"
#include "core/shell/shell_config.h"
#include "ports/environment.h"

namespace zivo {

std::filesystem::path ensure_program_data_folder() {
  std::error_code error;
  // The error_code overloads keep these calls from throwing; whatever path comes back is passed
  // on, and the error is not examined.
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  const auto folder = program_data_folder(get_environment("LOCALAPPDATA"), platform_data_home(), temp);
  std::filesystem::create_directories(folder, error);
  return folder;
}

Result<Startup> start_up() {
  // An existing value of the variable is left as it is; only a missing one is set.
  if (!get_environment(kBrowserArgumentsVariable)) {
    if (!set_environment(kBrowserArgumentsVariable, kBrowserArguments)) {
      return fail("failed to set " + std::string(kBrowserArgumentsVariable));
    }
  }

  Startup startup;
  startup.data_folder = ensure_program_data_folder();
  const DiagLog diag(startup.data_folder / kDiagLogName);
  diag.truncate();

  // Stale temporaries are cleared before the load, and the load falls back to the default
  // document, so the state file cannot make start-up fail.
  remove_left_over_writes(startup.data_folder / kStateFileName);
  startup.state = load_state_file(startup.data_folder / kStateFileName);
  adjust_taskbar_for_startup(startup.state);
  diag.append(boot_message(startup.state));
  return startup;
}

}  // namespace zivo
