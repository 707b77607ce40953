#include "app/app.h"

namespace zivo {

// Task commands: the trim and the start-up entry may block on the system.
void App::add_resource_commands() {
  router_.add("trim_ram", answer_with([this](const CommandCall&) -> Result<Json> { return Json(trimmer_.trim()); }));

  router_.add("get_launch_at_startup", answer_with([this](const CommandCall&) -> Result<Json> {
                return Json(platform_.startup_entry.is_enabled());
              }));
  router_.add("set_launch_at_startup", answer_with([this](const CommandCall& call) -> Result<Json> {
                auto now = platform_.startup_entry.set_enabled(call.params["enabled"].get<bool>());
                if (!now) return fail(now.error());
                return Json(now.value());
              }));
}

}  // namespace zivo
