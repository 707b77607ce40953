#pragma once
// The JSON messages between a page and the native half, the same for every host:
//   call   {"id": 7, "cmd": "get_audio_state", "args": {...}}
//   reply  {"id": 7, "ok": true, "value": ...} or {"id": 7, "ok": false, "error": "text"}
//   event  {"event": "zivo://media", "payload": ...}
//   emit   {"emit": "zivo://lyrics-sync", "payload": ...}   (page to page, fanned out natively)
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

struct CallMessage {
  Json id;  // echoed back as given (a number or a string)
  std::string cmd;
  Json args;  // object or null
};

struct EmitMessage {
  std::string event;
  Json payload;
};

using PageMessage = std::variant<CallMessage, EmitMessage>;

// Parses one message from a page. Duplicate keys and malformed shapes are refused with a text.
Result<PageMessage> parse_page_message(std::string_view text);

std::string reply_text(const Json& id, const Result<Json>& result);
std::string event_text(std::string_view event, const Json& payload);

}  // namespace zivo
