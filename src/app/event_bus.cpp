#include "app/event_bus.h"

#include "core/bridge/bridge_protocol.h"

namespace zivo {

// A failed emission (a window closing at that moment, a payload that cannot be written) must not
// reach the emitter: the event is simply lost, as for a window that does not exist.
void EventBus::emit(std::string_view event, const Json& payload) {
  try {
    shell_.deliver_to_all(event_text(event, payload));
  } catch (...) {
  }
}

void EventBus::emit(std::string_view event, const Json& payload, const Json& saves) {
  try {
    shell_.deliver_to_all(event_text(event, payload, saves));
  } catch (...) {
  }
}

void EventBus::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  try {
    shell_.deliver_to(label, event_text(event, payload));
  } catch (...) {
  }
}

}  // namespace zivo
