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

  // Memory and the other windows follow at once; the reply waits for the file.
  router_.add("save_persisted_state", [this](const CommandCall& call, Reply reply) {
    auto next = read_state_json(call.params["next"]);
    if (!next) return reply(fail(next.error()));
    app_state_.mirror(next.value());
    Json announced = state_to_json(next.value());
    store_.replace(std::move(next).value());
    bus_.emit(events::kStateSync, announced);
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
