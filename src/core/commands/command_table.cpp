/*
 * Holds the static table of every command the pages can name, with each argument's page key,
 * native name, JSON type and null rule, plus each command's result kind and RunsOn value. A call
 * is handled in two steps: find_command looks up the spec by name, then check_command_args
 * validates the call's arguments against that spec and renames them to native parameter names.
 * Argument failures start with the command name and quote the offending key.
 */
#include "core/commands/command_table.h"

#include <array>

namespace zivo {
namespace {

using A = ArgSpec;
using T = ArgType;

// The fragments are joined with spaces and backquoted keys, giving texts such as "set_volume:
// missing required argument `level`".
constexpr std::string_view kUnknownCommand = "unknown command";
constexpr std::string_view kMissingArgument = "missing required argument";
constexpr std::string_view kArgumentMustBe = "must be";
constexpr std::string_view kArgumentsMustBeObject = "arguments must be a JSON object";

// Each argument table lists, in order, the key the page sends, the native parameter name, the JSON
// type and, when true, that null or a missing key is accepted. Tables are shared: kHitBox serves
// both hit-box commands.
constexpr A kHitBox[] = {{"hitBox", "hit_box", T::Object}};
constexpr A kAlign[] = {{"align", "align", T::Text}};
constexpr A kFocused[] = {{"focused", "focused", T::Boolean}};
constexpr A kPinned[] = {{"pinned", "pinned", T::Boolean}};
constexpr A kEnabled[] = {{"enabled", "enabled", T::Boolean}};
constexpr A kExpanded[] = {{"expanded", "expanded", T::Boolean}};
constexpr A kNext[] = {{"next", "next", T::Object}};
constexpr A kUrl[] = {{"url", "url", T::Text}};
// seekSecs is nullable, so control_media can be called with just an action; check_command_args
// then yields seek_secs as null.
constexpr A kControlMedia[] = {{"action", "action", T::Text}, {"seekSecs", "seek_secs", T::Number, true}};
constexpr A kSourceApp[] = {{"sourceApp", "source_app", T::Text, true}};
constexpr A kLyrics[] = {{"title", "title", T::Text}, {"artist", "artist", T::Text},
                         {"durationSecs", "duration_secs", T::Number}};
constexpr A kLevel[] = {{"level", "level", T::Number}};
constexpr A kDeviceId[] = {{"deviceId", "device_id", T::Text}};
// Both coordinates may be left out; the result then carries x and y as null rather than omitting
// them.
constexpr A kPoint[] = {{"x", "x", T::Integer, true}, {"y", "y", T::Integer, true}};
constexpr A kSize[] = {{"width", "width", T::Number}, {"height", "height", T::Number}};
constexpr A kPurpose[] = {{"purpose", "purpose", T::Text}};
constexpr A kSlotId[] = {{"slotId", "slot_id", T::Text}};
constexpr A kConfig[] = {{"config", "config", T::Object}};
constexpr A kHwnd[] = {{"hwnd", "hwnd", T::Integer}};
constexpr A kTarget[] = {{"target", "target", T::Text}};
constexpr A kTargets[] = {{"targets", "targets", T::TextList}};
constexpr A kPid[] = {{"pid", "pid", T::Integer}};
constexpr A kPowerAction[] = {{"action", "action", T::Text}};
constexpr A kUri[] = {{"uri", "uri", T::Text}};
constexpr A kText[] = {{"text", "text", T::Text}};
constexpr A kPaths[] = {{"paths", "paths", T::TextList}};
constexpr A kPath[] = {{"path", "path", T::Text}};
constexpr A kWeather[] = {{"city", "city", T::Text}, {"unit", "unit", T::Text}};
constexpr A kFeedUrl[] = {{"feedUrl", "feed_url", T::Text}};
constexpr A kInstall[] = {{"downloadUrl", "download_url", T::Text}, {"sha256", "sha256", T::Text, true}};

// An empty span for commands without arguments: check_command_args then accepts null or any object
// and returns {}.
constexpr std::span<const A> kNone{};
using R = ResultKind;
constexpr RunsOn kLoop = RunsOn::Loop;
constexpr RunsOn kTask = RunsOn::Task;

// The size 66 is written out and must match the entries; an entry added without raising it fails
// to compile. find_command scans in this order, so a repeated name would only ever reach its first
// entry.
constexpr std::array<CommandSpec, 66> kCommands{{
    {"get_persisted_state", kNone, R::Record, kTask},
    {"save_persisted_state", kNext, R::Nothing, kTask},
    {"update_hit_box", kHitBox, R::Nothing, kLoop},
    {"set_notch_position", kAlign, R::Nothing, kLoop},
    {"set_input_focus", kFocused, R::Nothing, kLoop},
    {"set_pinned_open", kPinned, R::Nothing, kLoop},
    {"set_gaming_mode", kEnabled, R::Nothing, kLoop},
    {"update_taskbar_hit_box", kHitBox, R::Nothing, kLoop},
    {"set_taskbar_input_focus", kFocused, R::Nothing, kLoop},
    {"set_taskbar_expanded_canvas", kExpanded, R::Nothing, kLoop},
    {"get_eco_sleep", kNone, R::Boolean, kLoop},
    {"set_eco_sleep", kEnabled, R::Boolean, kLoop},
    {"trim_ram", kNone, R::Integer, kTask},
    {"get_launch_at_startup", kNone, R::Boolean, kTask},
    {"set_launch_at_startup", kEnabled, R::Boolean, kTask},
    {"quit_zivo", kNone, R::NoReturn, kLoop},
    {"get_app_version", kNone, R::Text, kLoop},
    {"open_external_url", kUrl, R::Nothing, kLoop},
    {"get_media_snapshot", kNone, R::Record, kTask},
    {"control_media", kControlMedia, R::Nothing, kTask},
    {"set_preferred_media_source", kSourceApp, R::Record, kTask},
    {"get_synced_lyrics", kLyrics, R::Record, kTask},
    {"get_audio_state", kNone, R::Record, kTask},
    {"set_volume", kLevel, R::Nothing, kTask},
    {"toggle_mic_mute", kNone, R::Boolean, kTask},
    {"get_audio_output_devices", kNone, R::List, kTask},
    {"set_audio_output_device", kDeviceId, R::Nothing, kTask},
    {"detach_floating_lyrics", kPoint, R::Nothing, kTask},
    {"dock_floating_lyrics", kNone, R::Nothing, kLoop},
    {"start_floating_lyrics_drag", kNone, R::Nothing, kLoop},
    {"start_floating_lyrics_resize", kNone, R::Nothing, kLoop},
    {"set_floating_lyrics_size", kSize, R::Nothing, kLoop},
    {"check_floating_lyrics_snap_dock", kNone, R::Boolean, kLoop},
    {"pick_custom_media", kPurpose, R::Record, kTask},
    {"clear_custom_bg", kNone, R::Nothing, kLoop},
    {"pick_widget_icon", kSlotId, R::Text, kTask},
    {"get_open_windows", kNone, R::List, kTask},
    {"update_taskbar_config", kConfig, R::Record, kTask},
    {"restore_windows_taskbar", kNone, R::Nothing, kTask},
    {"focus_or_toggle_window", kHwnd, R::Nothing, kTask},
    {"close_window", kHwnd, R::Nothing, kTask},
    {"pick_shortcut_app", kNone, R::Record, kTask},
    {"launch_shortcut", kTarget, R::Nothing, kLoop},
    {"get_installed_apps", kNone, R::List, kTask},
    {"get_shortcut_icons", kTargets, R::Map, kTask},
    {"get_system_telemetry", kNone, R::Record, kTask},
    {"kill_process_by_pid", kPid, R::Nothing, kTask},
    {"get_connectivity_status", kNone, R::Record, kTask},
    {"show_desktop_toggle", kNone, R::Nothing, kTask},
    {"system_power_action", kPowerAction, R::Nothing, kTask},
    {"open_system_settings_uri", kUri, R::Nothing, kLoop},
    {"open_windows_quick_settings", kNone, R::Nothing, kLoop},
    {"get_notifications", kNone, R::List, kLoop},
    {"clear_notifications", kNone, R::Nothing, kLoop},
    {"trigger_demo_notification", kNone, R::Record, kLoop},
    {"get_clipboard_history", kNone, R::List, kTask},
    {"copy_clipboard_text", kText, R::Nothing, kTask},
    {"clear_clipboard_history", kNone, R::Nothing, kLoop},
    {"add_shelf_paths", kPaths, R::List, kLoop},
    {"copy_shelf_files", kPaths, R::Nothing, kTask},
    {"reveal_shelf_file", kPath, R::Nothing, kTask},
    {"open_shelf_file", kPath, R::Nothing, kTask},
    {"get_weather", kWeather, R::Record, kTask},
    {"fetch_ics_calendar", kUrl, R::List, kTask},
    {"check_for_updates", kFeedUrl, R::Record, kTask},
    {"install_update", kInstall, R::Nothing, kTask},
}};

// Wording for the "must be" error, one phrase per ArgType; the trailing return covers a value
// outside the enumerators.
std::string_view type_name(ArgType type) {
  switch (type) {
    case ArgType::Boolean: return "a boolean";
    case ArgType::Number: return "a number";
    case ArgType::Integer: return "an integer";
    case ArgType::Text: return "a string";
    case ArgType::TextList: return "a list of strings";
    case ArgType::Object: return "an object";
  }
  return "a value";
}

// Number accepts integers too, while Integer refuses a float such as 3.0; an empty array passes as
// TextList because no element fails.
bool has_type(const Json& value, ArgType type) {
  switch (type) {
    case ArgType::Boolean: return value.is_boolean();
    case ArgType::Number: return value.is_number();
    case ArgType::Integer: return value.is_number_integer();
    case ArgType::Text: return value.is_string();
    case ArgType::Object: return value.is_object();
    case ArgType::TextList:
      if (!value.is_array()) return false;
      for (const auto& item : value) {
        if (!item.is_string()) return false;
      }
      return true;
  }
  return false;
}

// Backquotes wrap keys and names in error texts.
std::string quoted(std::string_view text) { return "`" + std::string(text) + "`"; }

}  // namespace

// The span points into the static table, so it stays valid for the whole program.
std::span<const CommandSpec> all_commands() { return kCommands; }

// Linear scan with exact, case-sensitive comparison; nullptr when no entry matches. The pointer
// refers to the static table.
const CommandSpec* find_command(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// For example "unknown command `foo`".
std::string unknown_command_text(std::string_view name) {
  return std::string(kUnknownCommand) + " " + quoted(name);
}

Result<Json> check_command_args(const CommandSpec& command, const Json& args) {
  // Used in place of null arguments so the loop below reads one object either way; being static,
  // it is built once.
  static const Json kEmpty = Json::object();
  // An array, string or number as the whole argument value is refused before any key is looked at.
  if (!args.is_null() && !args.is_object()) {
    return fail(std::string(command.name) + ": " + std::string(kArgumentsMustBeObject));
  }
  const Json& given = args.is_null() ? kEmpty : args;
  Json params = Json::object();
  // Keys are checked in spec order and the first problem ends the call, so only one failure is
  // reported; keys the spec does not list are never read.
  for (const auto& arg : command.args) {
    const auto found = given.find(std::string(arg.key));
    // An explicit null and a missing key are treated alike.
    if (found == given.end() || found->is_null()) {
      if (!arg.nullable) {
        return fail(std::string(command.name) + ": " + std::string(kMissingArgument) + " " + quoted(arg.key));
      }
      // A nullable argument always appears in the result, as null when not given, so every native
      // parameter name is present.
      params[std::string(arg.param)] = nullptr;
      continue;
    }
    if (!has_type(*found, arg.type)) {
      // Example: seekSecs given as "ten" yields "control_media: argument `seekSecs` must be a
      // number or null".
      return fail(std::string(command.name) + ": argument " + quoted(arg.key) + " " +
                  std::string(kArgumentMustBe) + " " + std::string(type_name(arg.type)) +
                  (arg.nullable ? " or null" : ""));
    }
    // The value is copied under the native name: hitBox becomes hit_box.
    params[std::string(arg.param)] = *found;
  }
  return params;
}

}  // namespace zivo
