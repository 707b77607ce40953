#include "core/bridge/bridge_protocol.h"

#include "core/common/strict_json.h"
#include "core/events/event_names.h"

namespace zivo {
namespace {

constexpr std::string_view kNotAnObject = "bridge message must be a JSON object";
constexpr std::string_view kBadId = "bridge call needs a numeric or string \"id\"";
constexpr std::string_view kBadCmd = "bridge call needs a string \"cmd\"";
constexpr std::string_view kBadEvent = "bridge emit needs an event name of the form zivo://name";
constexpr std::string_view kUnknownShape = "bridge message is neither a call nor an emit";

// Text that reaches a page must be valid JSON even when a native string holds broken UTF-8.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Result<PageMessage> parse_page_message(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return fail(parsed.error());
  Json& message = parsed.value();
  if (!message.is_object()) return fail(std::string(kNotAnObject));

  if (message.contains("cmd")) {
    const auto id = message.find("id");
    if (id == message.end() || !(id->is_number_integer() || id->is_string())) return fail(std::string(kBadId));
    const auto cmd = message.find("cmd");
    if (!cmd->is_string()) return fail(std::string(kBadCmd));
    Json args = message.contains("args") ? message["args"] : Json();
    return PageMessage{CallMessage{*id, cmd->get<std::string>(), std::move(args)}};
  }
  if (message.contains("emit")) {
    const auto& name = message["emit"];
    if (!name.is_string() || !events::is_valid_event_name(name.get<std::string>())) {
      return fail(std::string(kBadEvent));
    }
    Json payload = message.contains("payload") ? message["payload"] : Json();
    return PageMessage{EmitMessage{name.get<std::string>(), std::move(payload)}};
  }
  return fail(std::string(kUnknownShape));
}

std::string reply_text(const Json& id, const Result<Json>& result) {
  Json reply = Json::object();
  reply["id"] = id;
  reply["ok"] = result.ok();
  if (result.ok()) {
    reply["value"] = result.value();
  } else {
    reply["error"] = result.error();
  }
  return dump(reply);
}

std::string event_text(std::string_view event, const Json& payload) {
  Json message = Json::object();
  message["event"] = event;
  message["payload"] = payload;
  return dump(message);
}

}  // namespace zivo
