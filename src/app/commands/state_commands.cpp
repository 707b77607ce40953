#include "app/app.h"
#include "core/events/event_names.h"
#include "core/shell/diag_messages.h"

namespace zivo {

void App::add_state_commands() {
  router_.add("get_persisted_state", answer_with([this](const CommandCall&) -> Result<Json> {
                const ZivoPersistedState copy = store_.snapshot();
                diag_.append(get_persisted_state_message(copy));
                return state_to_json(copy);
              }));

  store_.set_diag([this](const std::string& line) { diag_.append(line); });

  // Mirrors and the echo follow memory's order, however the saves that changed it overlapped.
  store_.set_announcer([this](const ZivoPersistedState& document, const Json& saves) {
    app_state_.mirror(document);
    bus_.emit(events::kStateSync, state_to_json(document), saves);
  });

  // Memory and the other windows follow at once; the reply waits for the file.
  router_.add("save_persisted_state", [this](const CommandCall& call, Reply reply) {
    auto next = read_state_json(call.params["next"]);
    if (!next) return reply(fail(next.error()));
    // A save older than one already applied from the same page holds nothing that one lacks.
    if (!store_.replace_in_order(call.order, std::move(next).value())) return reply(Json());
    store_.announce();
    store_.write_async([reply](Status written) {
      if (written) {
        reply(Json());
      } else {
        reply(fail(written.error()));
      }
    });
  });
}

}  // namespace zivo
