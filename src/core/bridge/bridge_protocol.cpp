/*
 * Reads messages from pages and writes the native replies and events. parse_page_message checks a
 * message strictly and sorts it into a call, keyed by "cmd", or an emit, keyed by "emit".
 * call_order turns a call's page and id into an ordering key. Each text writer builds one JSON
 * object and dumps it through the same replacing dump.
 */
#include "core/bridge/bridge_protocol.h"

#include "core/common/strict_json.h"
#include "core/events/event_names.h"

namespace zivo {
namespace {

constexpr std::string_view kMessageNotAnObject = "bridge message must be a JSON object";
constexpr std::string_view kBadId = "bridge call needs a numeric or string \"id\"";
constexpr std::string_view kBadCmd = "bridge call needs a string \"cmd\"";
constexpr std::string_view kBadEvent = "bridge emit needs an event name of the form zivo://name";
constexpr std::string_view kUnknownShape = "bridge message is neither a call nor an emit";
constexpr std::string_view kBadPage = "bridge call \"page\" must be 1 to 64 of A-Z, a-z, 0-9, '-' and '_'";
constexpr std::size_t kMaxPageLength = 64;

// Example: "k3x9-a_1" passes, while an empty string, 65 characters or a "." anywhere fails.
bool is_valid_page(const Json& page) {
  if (!page.is_string()) return false;
  const auto& text = page.get_ref<const std::string&>();
  if (text.empty() || text.size() > kMaxPageLength) return false;
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Text that reaches a page must be valid JSON even when a native string holds broken UTF-8.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

Result<PageMessage> parse_page_message(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return fail(parsed.error());
  Json& message = parsed.value();
  if (!message.is_object()) return fail(std::string(kMessageNotAnObject));

  // "cmd" is tested first, so a message holding both "cmd" and "emit" is read as a call and its
  // "emit" is ignored.
  if (message.contains("cmd")) {
    const auto id = message.find("id");
    // An id like 7.5, true or null is refused; only whole numbers and strings are echoed back.
    if (id == message.end() || !(id->is_number_integer() || id->is_string())) return fail(std::string(kBadId));
    const auto cmd = message.find("cmd");
    if (!cmd->is_string()) return fail(std::string(kBadCmd));
    // A missing "args" becomes null, and a present one is taken whatever its type.
    Json args = message.contains("args") ? message["args"] : Json();
    std::string page;
    // A "page" that is present must be valid. An absent one leaves the page empty, which
    // call_order reads as no order.
    if (const auto given = message.find("page"); given != message.end()) {
      if (!is_valid_page(*given)) return fail(std::string(kBadPage));
      page = given->get<std::string>();
    }
    return PageMessage{CallMessage{*id, cmd->get<std::string>(), std::move(args), std::move(page)}};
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

std::optional<CallOrder> call_order(const CallMessage& call) {
  // Example: id 7 with a page gives sequence 7, while id 0, -3, "7" or an empty page give none.
  if (call.page.empty() || !call.id.is_number_integer()) return std::nullopt;
  if (call.id.is_number_unsigned()) {
    const auto id = call.id.get<std::uint64_t>();
    if (id > 0) return CallOrder{call.page, id};
    return std::nullopt;
  }
  // Negative and zero ids are refused before the cast, so none can wrap into a huge sequence.
  const auto id = call.id.get<std::int64_t>();
  if (id <= 0) return std::nullopt;
  return CallOrder{call.page, static_cast<std::uint64_t>(id)};
}

std::string reply_text(const Json& id, const Result<Json>& result) {
  Json reply = Json::object();
  reply["id"] = id;
  // Exactly one of "value" and "error" is written, chosen by ok().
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

std::string event_text(std::string_view event, const Json& payload, const Json& saves) {
  Json message = Json::object();
  message["event"] = event;
  message["payload"] = payload;
  message["saves"] = saves;
  return dump(message);
}

}  // namespace zivo
