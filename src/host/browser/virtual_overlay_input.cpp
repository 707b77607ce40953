/*
 * Backs the browser host's test hooks: tests post JSON bodies that are checked into pointer, key
 * and foreground state under one mutex, and the overlay watcher reads that state through the
 * OverlayInput overrides. Each setter checks the whole body first and, on a bad body, returns the
 * shape message and changes nothing. RecordedPillWindows stores what it is told to show or hide,
 * and to_json turns that state into the frames for the screen size given at construction.
 */
#include "host/browser/virtual_overlay_input.h"

#include <cstdint>
#include <limits>

#include "core/shell/windows.h"

namespace zivo {
namespace {

constexpr std::string_view kPointerShape = R"(test/pointer needs {"x": integer, "y": integer} or null)";
constexpr std::string_view kKeysShape = R"(test/keys takes booleans "alt", "g" and "left_button")";
constexpr std::string_view kForegroundShape =
    R"(test/foreground needs null or {"process_name": text, "full_screen": boolean, "zoomed": boolean})";

// Only JSON integers that fit 32 bits pass: 2147483648 is refused, and 1.0 is refused because it
// is not an integer.
bool is_int32(const Json& value) {
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

// A key the body leaves out keeps `current`; a key of the wrong type fails.
bool read_flag(const Json& body, const char* key, bool& current) {
  const auto found = body.find(key);
  if (found == body.end()) return true;
  if (!found->is_boolean()) return false;
  current = found->get<bool>();
  return true;
}

}  // namespace

// The object check comes first, so `value` is never called on a non-object. {"x": 5} fails because
// the missing "y" reads as null. A null body empties the pointer.
Status VirtualOverlayInput::set_pointer(const Json& body) {
  std::optional<ScreenPoint> point;
  if (!body.is_null()) {
    if (!body.is_object() || !is_int32(body.value("x", Json())) || !is_int32(body.value("y", Json()))) {
      return fail(std::string(kPointerShape));
    }
    // Both coordinates are known to fit std::int32_t, so these reads cannot narrow.
    point = ScreenPoint{body["x"].get<std::int32_t>(), body["y"].get<std::int32_t>()};
  }
  std::lock_guard lock(mutex_);
  pointer_ = point;
  return ok_status();
}

Status VirtualOverlayInput::set_keys(const Json& body) {
  // Non-objects are refused before the lock is taken.
  if (!body.is_object()) return fail(std::string(kKeysShape));
  std::lock_guard lock(mutex_);
  // The flags are read into copies, so the update is all or nothing: {"alt": true, "g": 1} fails
  // and leaves alt unchanged.
  bool alt = alt_, g = g_, left = left_button_;
  if (!read_flag(body, "alt", alt) || !read_flag(body, "g", g) || !read_flag(body, "left_button", left)) {
    return fail(std::string(kKeysShape));
  }
  alt_ = alt;
  g_ = g;
  left_button_ = left;
  return ok_status();
}

Status VirtualOverlayInput::set_foreground(const Json& body) {
  std::optional<ForegroundInfo> front;
  if (!body.is_null()) {
    if (!body.is_object()) return fail(std::string(kForegroundShape));
    ForegroundInfo info;
    // Every window a test puts in front is foreign.
    info.foreign = true;
    const auto name = body.find("process_name");
    // A body without "process_name" keeps the default name in ForegroundInfo.
    if (name != body.end()) {
      if (!name->is_string()) return fail(std::string(kForegroundShape));
      info.process_name = name->get<std::string>();
    }
    if (!read_flag(body, "full_screen", info.full_screen) || !read_flag(body, "zoomed", info.zoomed)) {
      return fail(std::string(kForegroundShape));
    }
    front = std::move(info);
  }
  std::lock_guard lock(mutex_);
  foreground_ = std::move(front);
  return ok_status();
}

Json VirtualOverlayInput::to_json() const {
  std::lock_guard lock(mutex_);
  Json out;
  // An empty pointer is reported as JSON null, the same state that a null body to set_pointer
  // sets.
  out["pointer"] = pointer_ ? Json{{"x", pointer_->x}, {"y", pointer_->y}} : Json();
  out["alt"] = alt_;
  out["g"] = g_;
  out["left_button"] = left_button_;
  // Lets a test see how many times the watcher has read the pointer.
  out["reads"] = reads_;
  out["foreground"] = foreground_ ? Json{{"process_name", foreground_->process_name},
                                         {"full_screen", foreground_->full_screen},
                                         {"zoomed", foreground_->zoomed}}
                                  : Json();
  return out;
}

std::optional<ScreenPoint> VirtualOverlayInput::pointer() {
  std::lock_guard lock(mutex_);
  // Only pointer reads are counted; reading keys or the foreground does not move `reads_`.
  ++reads_;
  return pointer_;
}

bool VirtualOverlayInput::left_button() {
  std::lock_guard lock(mutex_);
  return left_button_;
}

bool VirtualOverlayInput::alt_key() {
  std::lock_guard lock(mutex_);
  return alt_;
}

bool VirtualOverlayInput::g_key() {
  std::lock_guard lock(mutex_);
  return g_;
}

std::optional<ForegroundInfo> VirtualOverlayInput::foreground() {
  std::lock_guard lock(mutex_);
  return foreground_;
}

bool VirtualOverlayInput::window_exists(OverlayWindow window) {
  // The host callback is asked by label. Any window other than kNotch maps to the taskbar label.
  return window_exists_(window == OverlayWindow::kNotch ? kNotchLabel : kTaskbarLabel);
}

void RecordedPillWindows::show(PillKind kind, std::string accent, std::string position, double scale) {
  std::lock_guard lock(mutex_);
  show_pill(state_, kind, std::move(accent), std::move(position), scale);
}

void RecordedPillWindows::hide(PillKind kind) {
  std::lock_guard lock(mutex_);
  hide_pill(state_, kind);
}

Json RecordedPillWindows::to_json() const {
  // The state is copied under the lock, so the frame arithmetic below runs without holding the
  // mutex.
  PeekPillState state;
  {
    std::lock_guard lock(mutex_);
    state = state_;
  }
  const std::int32_t width = pill_screen_width(screen_width_);
  const std::int32_t height = pill_screen_height(screen_height_);
  const auto describe = [](bool shown, const PillFrame& frame, const std::string& accent,
                           const std::string& position, double scale) {
    return Json{{"shown", shown},         {"x", frame.x},          {"y", frame.y},
                {"width", frame.width},   {"height", frame.height}, {"accent", accent},
                {"position", position},   {"scale", scale}};
  };
  return Json{
      {"notch", describe(state.notch_shown, notch_pill_frame(state.notch_position, state.notch_scale, width),
                         state.notch_accent, state.notch_position, state.notch_scale)},
      {"taskbar", describe(state.taskbar_shown,
                           taskbar_pill_frame(state.taskbar_position, state.taskbar_scale, width, height),
                           state.taskbar_accent, state.taskbar_position, state.taskbar_scale)},
  };
}

}  // namespace zivo
