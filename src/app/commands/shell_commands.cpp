#include "app/app.h"
#include "core/shell/shell_config.h"
#include "core/url/external_url.h"
#include "ports/idna.h"

namespace zivo {

void App::add_shell_commands() {
  router_.add("get_app_version", answer_with([](const CommandCall&) -> Result<Json> {
                return Json(std::string(app_version()));
              }));

  router_.add("open_external_url", answer_with([this](const CommandCall& call) -> Result<Json> {
                auto target = external_url_target(call.params["url"].get<std::string>(), idna_to_ascii);
                if (!target) return fail(target.error());
                const Status opened = launcher_.shell_open(target.value());
                if (!opened) return fail(opened.error());
                return Json();
              }));

  // Runs on the loop; the reply may never reach the page because the loop ends right after.
  router_.add("quit_zivo", [this](const CommandCall&, Reply reply) {
    reply(Json());
    quit();
  });
}

}  // namespace zivo
