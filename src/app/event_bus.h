#pragma once
// Named events to every window or to one labelled window. Emitting never blocks on the pages and
// never fails the emitter.
#include <string_view>

#include "core/common/json.h"
#include "ports/shell.h"

namespace zivo {

class EventBus {
 public:
  explicit EventBus(Shell& shell) : shell_(shell) {}

  void emit(std::string_view event, const Json& payload);
  // To every window, naming the page saves the payload includes (see event_text).
  void emit(std::string_view event, const Json& payload, const Json& saves);
  void emit_to(std::string_view label, std::string_view event, const Json& payload);

 private:
  Shell& shell_;
};

}  // namespace zivo
