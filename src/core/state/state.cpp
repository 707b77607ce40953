/*
 * Converts the state document between JSON and the record structs in both directions. Reading
 * walks the JSON top-down through one read overload per type, building a dotted, indexed path as
 * it descends and throwing ReadError with that path at the first mismatch; read_state_json catches
 * it into a failed Result, and read_state_text runs the strict parser first. Each record is read
 * into a default-constructed value, so keys left out keep their defaults. Writing goes back
 * through the to_json overloads and list_to_json.
 */
#include "core/state/state.h"

#include <limits>
#include <utility>

#include "core/common/strict_json.h"
#include "core/common/unicode_text.h"

namespace zivo {
namespace {

// Root of every error path, so messages read like `state.theme.bg_opacity: ...`.
constexpr std::string_view kRootPath = "state";
constexpr std::string_view kExpectedObject = "expected an object";
constexpr std::string_view kExpectedArray = "expected an array";
constexpr std::string_view kExpectedString = "expected a string";
constexpr std::string_view kExpectedBoolean = "expected true or false";
constexpr std::string_view kExpectedIntegerUpTo = "expected an integer from 0 to ";
constexpr std::string_view kOrNull = " or null";
constexpr std::string_view kFound = ", found ";
constexpr std::string_view kMissingField = "missing field ";
constexpr std::string_view kInvalidUtf8 = "text is not valid UTF-8";

// The reader stops at the first fault; the document is either read whole or not at all.
struct ReadError {
  std::string text;
};

// Names the value found, for an error message: booleans, null and numbers appear as written, while
// strings, arrays and objects are named only by their kind, so their contents never enter the
// message.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.dump();
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

// Builds `path: expected[ or null], found value` and throws it; being noreturn lets each reader
// carry straight on after a check as if it had passed. For 300 at `state.theme.bg_opacity` this
// gives `expected an integer from 0 to 255, found 300`.
[[noreturn]] void reject(const std::string& path, std::string_view expected, bool nullable, const Json& found) {
  throw ReadError{path + ": " + std::string(expected) + (nullable ? std::string(kOrNull) : std::string()) +
                  std::string(kFound) + describe(found)};
}

// Every reader fills `out` from `value` or throws; `nullable` only changes the wording of the error.
void read(const Json& value, const std::string& path, std::string& out, bool nullable = false);
// All of these are declared before any is defined because the optional and vector templates and
// Fields call read on every one of these types, and the record readers call the templates back in
// turn.
void read(const Json& value, const std::string& path, bool& out, bool nullable = false);
void read(const Json& value, const std::string& path, std::uint8_t& out, bool nullable = false);
void read(const Json& value, const std::string& path, std::uint32_t& out, bool nullable = false);
void read(const Json& value, const std::string& path, std::uint64_t& out, bool nullable = false);
void read(const Json& value, const std::string& path, TodoItem& out, bool nullable = false);
void read(const Json& value, const std::string& path, WaterDay& out, bool nullable = false);
void read(const Json& value, const std::string& path, ShelfFile& out, bool nullable = false);
void read(const Json& value, const std::string& path, ZivoThemeConfig& out, bool nullable = false);
void read(const Json& value, const std::string& path, ZivoUpdaterConfig& out, bool nullable = false);
void read(const Json& value, const std::string& path, WidgetIconConfig& out, bool nullable = false);
void read(const Json& value, const std::string& path, DockWidgetItem& out, bool nullable = false);
void read(const Json& value, const std::string& path, AppShortcut& out, bool nullable = false);
void read(const Json& value, const std::string& path, CalendarEvent& out, bool nullable = false);
void read(const Json& value, const std::string& path, WidgetPreferences& out, bool nullable = false);
void read(const Json& value, const std::string& path, TaskbarConfig& out, bool nullable = false);
void read(const Json& value, const std::string& path, ZivoPersistedState& out, bool nullable = false);

// Null clears the optional; anything else is read into a default T with nullable set, so a wrong
// value is reported as `expected a string or null`. The trailing flag is ignored since null is
// already accepted here.
template <class T>
void read(const Json& value, const std::string& path, std::optional<T>& out, bool = false) {
  if (value.is_null()) {
    out.reset();
    return;
  }
  T item{};
  read(value, path, item, true);
  out = std::move(item);
}

template <class T>
void read(const Json& value, const std::string& path, std::vector<T>& out, bool nullable = false) {
  if (!value.is_array()) reject(path, kExpectedArray, nullable, value);
  std::vector<T> items;
  items.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    T item{};
    read(value[i], path + "[" + std::to_string(i) + "]", item);
    items.push_back(std::move(item));
  }
  out = std::move(items);
}

// Accepts only values stored as JSON integers and checks them against Int's range: for a uint8_t
// field 255 passes, 256 fails the bound, and -1, stored as a signed integer, fails the sign test.
template <class Int>
void read_unsigned(const Json& value, const std::string& path, Int& out, bool nullable) {
  // Every Int used here has a maximum that fits in 64 unsigned bits, so the comparisons below
  // cannot overflow.
  constexpr std::uint64_t kMax = std::numeric_limits<Int>::max();
  // Only JSON integers count: 1.0 and 1e2 are floats and are refused like any fraction.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= kMax) {
      out = static_cast<Int>(number);
      return;
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && static_cast<std::uint64_t>(number) <= kMax) {
      out = static_cast<Int>(number);
      return;
    }
  }
  // Reached by floats, negatives, numbers above kMax and non-numbers alike; the message states the
  // bound, e.g. `0 to 4294967295` for a uint32_t.
  reject(path, std::string(kExpectedIntegerUpTo) + std::to_string(kMax), nullable, value);
}

void read(const Json& value, const std::string& path, std::string& out, bool nullable) {
  if (!value.is_string()) reject(path, kExpectedString, nullable, value);
  // The type is checked before the text is looked at; a string with bad UTF-8 throws its own
  // message, which has no `found` part.
  const auto& text = value.get_ref<const std::string&>();
  // A document built in memory may carry bytes the file could never hold.
  if (!is_valid_utf8(text)) throw ReadError{path + ": " + std::string(kInvalidUtf8)};
  out = text;
}

void read(const Json& value, const std::string& path, bool& out, bool nullable) {
  if (!value.is_boolean()) reject(path, kExpectedBoolean, nullable, value);
  out = value.get<bool>();
}

// The three unsigned widths share read_unsigned and differ only in the bound.
void read(const Json& value, const std::string& path, std::uint8_t& out, bool nullable) {
  read_unsigned(value, path, out, nullable);
}
void read(const Json& value, const std::string& path, std::uint32_t& out, bool nullable) {
  read_unsigned(value, path, out, nullable);
}
void read(const Json& value, const std::string& path, std::uint64_t& out, bool nullable) {
  read_unsigned(value, path, out, nullable);
}

// The keys of one JSON object. `field` leaves `out` as it is when the key is missing (so a record
// read into its default value keeps that field's default); `required` refuses a missing key.
class Fields {
 public:
  // Refuses a non-object at once. Fields keeps references to the value and the path, so it must
  // not outlive either; each reader below builds it from its own parameters.
  Fields(const Json& value, const std::string& path, bool nullable) : value_(value), path_(path) {
    if (!value.is_object()) reject(path, kExpectedObject, nullable, value);
  }

  template <class T>
  void field(const char* key, T& out) {
    const auto found = value_.find(key);
    // Only listed keys are looked up, so keys a record does not know are ignored rather than
    // refused. Nested paths join with a dot, e.g. `state.theme.accent_color`.
    if (found != value_.end()) read(*found, path_ + "." + key, out);
  }

  template <class T>
  void required(const char* key, T& out) {
    const auto found = value_.find(key);
    if (found == value_.end()) throw ReadError{path_ + ": " + std::string(kMissingField) + "`" + key + "`"};
    read(*found, path_ + "." + key, out);
  }

 private:
  const Json& value_;
  const std::string& path_;
};

void read(const Json& value, const std::string& path, TodoItem& out, bool nullable) {
  Fields f(value, path, nullable);
  f.required("id", out.id);
  f.required("text", out.text);
  f.required("done", out.done);
  f.field("created_at", out.created_at);
}

// Every field of a water day must be present, and ml must fit 32 unsigned bits.
void read(const Json& value, const std::string& path, WaterDay& out, bool nullable) {
  Fields f(value, path, nullable);
  f.required("date", out.date);
  f.required("label", out.label);
  f.required("ml", out.ml);
}

// size_bytes may be left out (keeping 0), and preview_data_url may be left out or null; every
// other key is required.
void read(const Json& value, const std::string& path, ShelfFile& out, bool nullable) {
  Fields f(value, path, nullable);
  f.required("id", out.id);
  f.required("path", out.path);
  f.required("name", out.name);
  f.required("ext", out.ext);
  f.field("size_bytes", out.size_bytes);
  f.required("is_dir", out.is_dir);
  f.field("preview_data_url", out.preview_data_url);
}

// Every theme key is optional. For the optional text fields a missing key and null differ: missing
// keeps the default (accent_secondary stays its built-in colour), null clears it to no value. The
// uint8_t fields take 0 to 255.
void read(const Json& value, const std::string& path, ZivoThemeConfig& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("accent_color", out.accent_color);
  f.field("accent_secondary", out.accent_secondary);
  f.field("accent_gradient", out.accent_gradient);
  f.field("eye_color", out.eye_color);
  f.field("eye_style", out.eye_style);
  f.field("custom_idle_file", out.custom_idle_file);
  f.field("custom_idle_name", out.custom_idle_name);
  f.field("bg_mode", out.bg_mode);
  f.field("normal_bg", out.normal_bg);
  f.field("animated_bg", out.animated_bg);
  f.field("bg_opacity", out.bg_opacity);
  f.field("notch_position", out.notch_position);
  f.field("open_trigger", out.open_trigger);
  f.field("auto_hide_maximized", out.auto_hide_maximized);
  f.field("custom_bg_file", out.custom_bg_file);
  f.field("custom_bg_name", out.custom_bg_name);
  f.field("custom_bg_kind", out.custom_bg_kind);
  f.field("custom_bg_dim", out.custom_bg_dim);
  f.field("custom_bg_blur", out.custom_bg_blur);
  f.field("custom_bg_motion", out.custom_bg_motion);
  f.field("custom_bg_idle_sync", out.custom_bg_idle_sync);
  f.field("custom_bg_live_video", out.custom_bg_live_video);
  f.field("font_family", out.font_family);
  f.field("font_scale", out.font_scale);
  f.field("anim_style", out.anim_style);
  f.field("capture_windows_notifs", out.capture_windows_notifs);
  f.field("suppress_windows_toast_popup", out.suppress_windows_toast_popup);
  f.field("notif_scope", out.notif_scope);
  f.field("show_pill_lyrics", out.show_pill_lyrics);
  f.field("pause_on_call", out.pause_on_call);
}

// A blank feed_url read here stays blank; apply_load_fallbacks is what replaces it.
void read(const Json& value, const std::string& path, ZivoUpdaterConfig& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("feed_url", out.feed_url);
  f.field("auto_check", out.auto_check);
}

void read(const Json& value, const std::string& path, WidgetIconConfig& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("kind", out.kind);
  f.field("value", out.value);
}

// An icon given as an object is read into a default icon config, so an icon with only `value` gets
// kind `lucide`; null leaves the item without an icon.
void read(const Json& value, const std::string& path, DockWidgetItem& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("id", out.id);
  f.field("enabled", out.enabled);
  f.field("custom_label", out.custom_label);
  f.field("icon", out.icon);
}

void read(const Json& value, const std::string& path, AppShortcut& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("id", out.id);
  f.field("name", out.name);
  f.field("target", out.target);
  f.field("kind", out.kind);
  f.field("icon", out.icon);
}

void read(const Json& value, const std::string& path, CalendarEvent& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("id", out.id);
  f.field("title", out.title);
  f.field("time_hm", out.time_hm);
  f.field("date_iso", out.date_iso);
  f.field("done", out.done);
}

// Each list present in the document replaces its default list whole, so stored dock items and
// shortcuts are never merged with the defaults.
void read(const Json& value, const std::string& path, WidgetPreferences& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("home_right_widget", out.home_right_widget);
  f.field("dock_items", out.dock_items);
  f.field("shortcuts", out.shortcuts);
  f.field("quick_note", out.quick_note);
  f.field("weather_city", out.weather_city);
  f.field("weather_unit", out.weather_unit);
  f.field("calendar_events", out.calendar_events);
  f.field("calendar_url", out.calendar_url);
  f.field("calendar_ics_url", out.calendar_ics_url);
}

void read(const Json& value, const std::string& path, TaskbarConfig& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("enabled", out.enabled);
  f.field("start_with_zivo_taskbar", out.start_with_zivo_taskbar);
  f.field("gaming_mode", out.gaming_mode);
  f.field("hide_native_taskbar", out.hide_native_taskbar);
  f.field("auto_hide_maximized", out.auto_hide_maximized);
  f.field("position", out.position);
  f.field("style_mode", out.style_mode);
  f.field("show_labels", out.show_labels);
  f.field("show_running_apps", out.show_running_apps);
  f.field("show_system_pod", out.show_system_pod);
}

// The root is itself an object of optional keys, so `{}` reads as the default state, while a
// present record such as theme is read over that record's own defaults.
void read(const Json& value, const std::string& path, ZivoPersistedState& out, bool nullable) {
  Fields f(value, path, nullable);
  f.field("todos", out.todos);
  f.field("water_goal_ml", out.water_goal_ml);
  f.field("water_reminder_enabled", out.water_reminder_enabled);
  f.field("water_history", out.water_history);
  f.field("shelf_files", out.shelf_files);
  f.field("focus_minutes", out.focus_minutes);
  f.field("break_minutes", out.break_minutes);
  f.field("completed_focus_sessions", out.completed_focus_sessions);
  f.field("focus_sound_enabled", out.focus_sound_enabled);
  f.field("quiet_mode", out.quiet_mode);
  f.field("has_accepted_eula", out.has_accepted_eula);
  f.field("has_seen_guide", out.has_seen_guide);
  f.field("theme", out.theme);
  f.field("updater", out.updater);
  f.field("widgets", out.widgets);
  f.field("taskbar", out.taskbar);
}

// --- writing --------------------------------------------------------------------------------------

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json to_json(const WidgetIconConfig& icon) { return Json{{"kind", icon.kind}, {"value", icon.value}}; }

// A missing icon is written as null, which the optional reader turns back into no icon.
Json optional_icon(const std::optional<WidgetIconConfig>& icon) { return icon ? to_json(*icon) : Json(nullptr); }

Json to_json(const TodoItem& item) {
  return Json{{"id", item.id}, {"text", item.text}, {"done", item.done}, {"created_at", item.created_at}};
}

Json to_json(const WaterDay& day) { return Json{{"date", day.date}, {"label", day.label}, {"ml", day.ml}}; }

Json to_json(const ShelfFile& file) {
  return Json{{"id", file.id},
              {"path", file.path},
              {"name", file.name},
              {"ext", file.ext},
              {"size_bytes", file.size_bytes},
              {"is_dir", file.is_dir},
              {"preview_data_url", optional_text(file.preview_data_url)}};
}

// Each optional text field without a value is written as null, so a cleared field stays cleared on
// the next read instead of reverting to its default.
Json to_json(const ZivoThemeConfig& t) {
  return Json{{"accent_color", t.accent_color},
              {"accent_secondary", optional_text(t.accent_secondary)},
              {"accent_gradient", t.accent_gradient},
              {"eye_color", t.eye_color},
              {"eye_style", t.eye_style},
              {"custom_idle_file", optional_text(t.custom_idle_file)},
              {"custom_idle_name", optional_text(t.custom_idle_name)},
              {"bg_mode", t.bg_mode},
              {"normal_bg", t.normal_bg},
              {"animated_bg", t.animated_bg},
              {"bg_opacity", t.bg_opacity},
              {"notch_position", t.notch_position},
              {"open_trigger", t.open_trigger},
              {"auto_hide_maximized", t.auto_hide_maximized},
              {"custom_bg_file", optional_text(t.custom_bg_file)},
              {"custom_bg_name", optional_text(t.custom_bg_name)},
              {"custom_bg_kind", t.custom_bg_kind},
              {"custom_bg_dim", t.custom_bg_dim},
              {"custom_bg_blur", t.custom_bg_blur},
              {"custom_bg_motion", t.custom_bg_motion},
              {"custom_bg_idle_sync", t.custom_bg_idle_sync},
              {"custom_bg_live_video", t.custom_bg_live_video},
              {"font_family", t.font_family},
              {"font_scale", t.font_scale},
              {"anim_style", t.anim_style},
              {"capture_windows_notifs", t.capture_windows_notifs},
              {"suppress_windows_toast_popup", t.suppress_windows_toast_popup},
              {"notif_scope", t.notif_scope},
              {"show_pill_lyrics", t.show_pill_lyrics},
              {"pause_on_call", t.pause_on_call}};
}

Json to_json(const ZivoUpdaterConfig& u) { return Json{{"feed_url", u.feed_url}, {"auto_check", u.auto_check}}; }

// custom_label and icon go out as null when absent, so they stay absent after a read.
Json to_json(const DockWidgetItem& item) {
  return Json{{"id", item.id},
              {"enabled", item.enabled},
              {"custom_label", optional_text(item.custom_label)},
              {"icon", optional_icon(item.icon)}};
}

Json to_json(const AppShortcut& s) {
  return Json{{"id", s.id}, {"name", s.name}, {"target", s.target}, {"kind", s.kind}, {"icon", optional_icon(s.icon)}};
}

Json to_json(const CalendarEvent& e) {
  return Json{
      {"id", e.id}, {"title", e.title}, {"time_hm", e.time_hm}, {"date_iso", e.date_iso}, {"done", e.done}};
}

// Starts from an explicit empty array so an empty list is written as [] rather than as null, which
// the vector reader would refuse.
template <class T>
Json list_to_json(const std::vector<T>& items) {
  Json list = Json::array();
  for (const auto& item : items) list.push_back(to_json(item));
  return list;
}

// All three lists go through list_to_json, so an emptied list is saved as [] and reads back empty
// rather than as the defaults.
Json to_json(const WidgetPreferences& w) {
  return Json{{"home_right_widget", w.home_right_widget},
              {"dock_items", list_to_json(w.dock_items)},
              {"shortcuts", list_to_json(w.shortcuts)},
              {"quick_note", w.quick_note},
              {"weather_city", w.weather_city},
              {"weather_unit", w.weather_unit},
              {"calendar_events", list_to_json(w.calendar_events)},
              {"calendar_url", w.calendar_url},
              {"calendar_ics_url", w.calendar_ics_url}};
}

Json to_json(const TaskbarConfig& t) {
  return Json{{"enabled", t.enabled},
              {"start_with_zivo_taskbar", t.start_with_zivo_taskbar},
              {"gaming_mode", t.gaming_mode},
              {"hide_native_taskbar", t.hide_native_taskbar},
              {"auto_hide_maximized", t.auto_hide_maximized},
              {"position", t.position},
              {"style_mode", t.style_mode},
              {"show_labels", t.show_labels},
              {"show_running_apps", t.show_running_apps},
              {"show_system_pod", t.show_system_pod}};
}

}  // namespace

Json shelf_file_to_json(const ShelfFile& file) { return to_json(file); }

std::vector<TodoItem> default_todos() {
  return {{"t1", "Review daily goals", false, 1}, {"t2", "Customize Zivo eyes & wallpaper", false, 2}};
}

std::vector<WaterDay> default_water_history() {
  return {{"d1", "Mon", 1500}, {"d2", "Tue", 1750}, {"d3", "Wed", 2000}, {"d4", "Thu", 1250},
          {"d5", "Fri", 2000}, {"d6", "Sat", 1500}, {"today", "Today", 750}};
}

// Each table entry becomes a dock item with its id and enabled flag and no label or icon; the
// vector keeps the table's order.
std::vector<DockWidgetItem> default_dock_items() {
  const std::pair<const char*, bool> items[] = {
      {"media", true},   {"focus", true},  {"shortcuts", true}, {"notes", true}, {"weather", true},
      {"taskbar", true}, {"calendar", false}, {"shelf", false},   {"tasks", false}, {"water", false},
      {"clip", false},   {"notifs", false}, {"style", true},      {"system", true}};
  std::vector<DockWidgetItem> dock;
  for (const auto& [id, enabled] : items) dock.push_back(DockWidgetItem{id, enabled, std::nullopt, std::nullopt});
  return dock;
}

// Every sample shortcut gets a lucide icon built by the helper; kind is `app` for the two program
// targets and `url` for the two web addresses.
std::vector<AppShortcut> default_shortcuts() {
  const auto lucide = [](const char* name) { return WidgetIconConfig{"lucide", name}; };
  return {{"sc-spotify", "Spotify", "spotify:", "app", lucide("music")},
          {"sc-youtube", "YouTube", "https://www.youtube.com/", "url", lucide("radio")},
          {"sc-github", "GitHub", "https://github.com/", "url", lucide("terminal")},
          {"sc-explorer", "Files", "explorer.exe", "app", lucide("folder")}};
}

std::vector<CalendarEvent> default_calendar_events() {
  return {{"ev-welcome", "Deep work sprint", "14:00", "", false}};
}

// The defaults live in the member initialisers, so this is just a default-constructed record.
ZivoPersistedState default_state() { return ZivoPersistedState{}; }

// A parse failure is returned unchanged; a parsed value goes through the same reader as a bridge
// argument.
Result<ZivoPersistedState> read_state_text(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return fail(parsed.error());
  return read_state_json(parsed.value());
}

// The state is built in a local and returned only after the whole read succeeds, so a caller never
// sees a part-read document. Only ReadError becomes a failure; any other exception propagates.
Result<ZivoPersistedState> read_state_json(const Json& value) {
  try {
    ZivoPersistedState state;
    read(value, std::string(kRootPath), state);
    return state;
  } catch (const ReadError& error) {
    return fail(error.text);
  }
}

// Writes every field, defaults included, so a saved document never depends on a missing key
// falling back.
Json state_to_json(const ZivoPersistedState& s) {
  return Json{{"todos", list_to_json(s.todos)},
              {"water_goal_ml", s.water_goal_ml},
              {"water_reminder_enabled", s.water_reminder_enabled},
              {"water_history", list_to_json(s.water_history)},
              {"shelf_files", list_to_json(s.shelf_files)},
              {"focus_minutes", s.focus_minutes},
              {"break_minutes", s.break_minutes},
              {"completed_focus_sessions", s.completed_focus_sessions},
              {"focus_sound_enabled", s.focus_sound_enabled},
              {"quiet_mode", s.quiet_mode},
              {"has_accepted_eula", s.has_accepted_eula},
              {"has_seen_guide", s.has_seen_guide},
              {"theme", to_json(s.theme)},
              {"updater", to_json(s.updater)},
              {"widgets", to_json(s.widgets)},
              {"taskbar", to_json(s.taskbar)}};
}

std::string write_state_text(const ZivoPersistedState& state) {
  // Native editors may store OS text (a file path) that is not UTF-8; it is written with
  // replacement characters rather than failing the whole save.
  return state_to_json(state).dump(2, ' ', false, Json::error_handler_t::replace);
}

// Only the feed address is patched: one that is empty or only white space, e.g. " ", becomes
// kDefaultFeedUrl; any other text, valid address or not, is kept.
void apply_load_fallbacks(ZivoPersistedState& state) {
  if (trim_white_space(state.updater.feed_url).empty()) state.updater.feed_url = std::string(kDefaultFeedUrl);
}

// Overwrites the stored enabled flag: a taskbar saved as enabled but with start_with_zivo_taskbar
// false starts disabled, and gaming mode is cleared whatever was saved.
void adjust_taskbar_for_startup(ZivoPersistedState& state) {
  state.taskbar.enabled = state.has_accepted_eula && state.taskbar.start_with_zivo_taskbar;
  state.taskbar.gaming_mode = false;
}

}  // namespace zivo
