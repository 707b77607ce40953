#pragma once
// The JSON messages between a page and the native half, the same for every host:
//   call   {"id": 7, "cmd": "get_audio_state", "args": {...}, "page": "k3x9..."}
//   reply  {"id": 7, "ok": true, "value": ...} or {"id": 7, "ok": false, "error": "text"}
//   event  {"event": "zivo://media", "payload": ...}
//   emit   {"emit": "zivo://lyrics-sync", "payload": ...}   (page to page, fanned out natively)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

struct CallMessage {
  Json id;  // echoed back as given (a number or a string)
  std::string cmd;
  Json args;         // object or null
  std::string page;  // names one load of the sending page; empty when the page did not say
};

// Where a call stands in the order its page sent it. A page's bridge raises the call id with every
// call, so within one load of a page a higher id was sent later, whatever order the calls arrive in.
struct CallOrder {
  std::string page;
  std::uint64_t sequence = 0;
};

// The order of a call that names its page load and has a positive whole-number id; none otherwise.
std::optional<CallOrder> call_order(const CallMessage& call);

struct EmitMessage {
  std::string event;
  Json payload;
};

using PageMessage = std::variant<CallMessage, EmitMessage>;

// Parses one message from a page. Duplicate keys and malformed shapes are refused with a text.
Result<PageMessage> parse_page_message(std::string_view text);

std::string reply_text(const Json& id, const Result<Json>& result);
std::string event_text(std::string_view event, const Json& payload);
// An event that also names, per page load, the last of that page's saves its payload includes:
//   {"event": "zivo://state-sync", "payload": {...}, "saves": {"k3x9...": 12}}
std::string event_text(std::string_view event, const Json& payload, const Json& saves);

}  // namespace zivo
