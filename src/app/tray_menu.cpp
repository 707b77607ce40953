#include "app/tray_menu.h"

#include "app/app.h"
#include "app/taskbar/taskbar_feature.h"
#include "core/events/event_names.h"
#include "core/shell/shell_config.h"
#include "core/shell/windows.h"

namespace zivo {

std::string tray_tooltip() { return std::string(kProductName) + "\nDynamic notch for your desktop"; }

std::vector<TrayItem> App::tray_items() const {
  std::vector<TrayItem> items;
  for (const auto& entry : kTrayMenu) items.push_back({std::string(entry.id), std::string(entry.text)});
  return items;
}

void App::on_tray_item(std::string_view id) {
  if (id == "toggle") {
    // A failed question counts as visible: the notch is hidden.
    if (shell_.is_window_visible(kNotchLabel) == false) {
      shell_.show_window(kNotchLabel);
    } else {
      shell_.hide_window(kNotchLabel);
    }
  } else if (id == "toggle_autohide") {
    bus_.emit(events::kToggleAutohide, true);
  } else if (id == "toggle_eco_sleep") {
    // Memory only: every start begins with eco sleep on.
    app_state_.eco_sleep = !app_state_.eco_sleep;
  } else if (id == "toggle_startup") {
    toggle_launch_at_startup();
  } else if (id == "toggle_gaming") {
    const bool on = !app_state_.gaming_mode;
    app_state_.gaming_mode = on;
    bus_.emit(events::kGamingMode, on);
  } else if (id == "restore_taskbar") {
    restore_native_taskbar();
  } else if (id == "pos_center" || id == "pos_right") {
    // The theme keeps its own position: the next start and the next save use it again.
    place_notch(id == "pos_center" ? "center" : "right");
  } else if (id == "updates") {
    bus_.emit(events::kOpenUpdater, true);
  } else if (id == "trim") {
    // Emptying working sets may take a while on Windows: off the loop.
    pool_.submit([this] { trimmer_.trim(); });
  } else if (id == "quit") {
    quit();
  }
}

void App::toggle_launch_at_startup() {
  pool_.submit([this] {
    StartupEntry& entry = platform_.startup_entry;
    auto now = entry.set_enabled(!entry.is_enabled());
    // The menu has nowhere to show a failure; the settings screens report it on their own call.
    if (now) bus_.emit(events::kStartupChanged, now.value());
  });
}

void App::restore_native_taskbar() {
  // The file write is best effort; memory already holds the change.
  taskbar_->disable_and_save(false, [](Status) {});
}

}  // namespace zivo
