#pragma once
// The state document: every user setting and user datum, stored whole as state.json and sent whole
// to the pages. Fields are declared in the order they are written. A default-constructed record is
// that record's default value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

inline constexpr std::string_view kDefaultFeedUrl = "https://updates.zivo.app/latest.json";

struct TodoItem {
  std::string id;
  std::string text;
  bool done = false;
  std::uint64_t created_at = 0;  // ms since 1970, as the page sets it
  bool operator==(const TodoItem&) const = default;
};

struct WaterDay {
  std::string date;
  std::string label;
  std::uint32_t ml = 0;
  bool operator==(const WaterDay&) const = default;
};

struct ShelfFile {
  std::string id;
  std::string path;
  std::string name;
  std::string ext;
  std::uint64_t size_bytes = 0;
  bool is_dir = false;
  std::optional<std::string> preview_data_url;
  bool operator==(const ShelfFile&) const = default;
};

struct ZivoThemeConfig {
  std::string accent_color = "#22C55E";
  std::optional<std::string> accent_secondary = "#06B6D4";
  bool accent_gradient = false;
  std::string eye_color = "#38BDF8";
  std::string eye_style = "visor";
  std::optional<std::string> custom_idle_file;
  std::optional<std::string> custom_idle_name;
  std::string bg_mode = "blend";
  std::string normal_bg = "obsidian";
  std::string animated_bg = "aurora";
  std::uint8_t bg_opacity = 96;
  std::string notch_position = "center";
  std::string open_trigger = "hover";
  bool auto_hide_maximized = true;
  std::optional<std::string> custom_bg_file;
  std::optional<std::string> custom_bg_name;
  std::string custom_bg_kind = "image";
  std::uint8_t custom_bg_dim = 58;
  std::uint8_t custom_bg_blur = 0;
  bool custom_bg_motion = true;
  bool custom_bg_idle_sync = true;
  bool custom_bg_live_video = false;
  std::string font_family = "system";
  std::string font_scale = "md";
  std::string anim_style = "snappy";
  bool capture_windows_notifs = true;
  bool suppress_windows_toast_popup = true;
  std::string notif_scope = "all";
  bool show_pill_lyrics = true;
  bool pause_on_call = true;
  bool operator==(const ZivoThemeConfig&) const = default;
};

struct ZivoUpdaterConfig {
  std::string feed_url = std::string(kDefaultFeedUrl);
  bool auto_check = true;
  bool operator==(const ZivoUpdaterConfig&) const = default;
};

struct WidgetIconConfig {
  std::string kind = "lucide";
  std::string value = "sparkles";
  bool operator==(const WidgetIconConfig&) const = default;
};

struct DockWidgetItem {
  std::string id = "media";
  bool enabled = true;
  std::optional<std::string> custom_label;
  std::optional<WidgetIconConfig> icon;
  bool operator==(const DockWidgetItem&) const = default;
};

struct AppShortcut {
  std::string id = "sc-1";
  std::string name = "Shortcut";
  std::string target;
  std::string kind = "url";  // "app" or "url"
  std::optional<WidgetIconConfig> icon;
  bool operator==(const AppShortcut&) const = default;
};

struct CalendarEvent {
  std::string id = "ev-1";
  std::string title;
  std::string time_hm = "09:00";
  std::string date_iso;
  bool done = false;
  bool operator==(const CalendarEvent&) const = default;
};

// The sample content a fresh install starts with.
std::vector<TodoItem> default_todos();
std::vector<WaterDay> default_water_history();
std::vector<DockWidgetItem> default_dock_items();
std::vector<AppShortcut> default_shortcuts();
std::vector<CalendarEvent> default_calendar_events();

struct WidgetPreferences {
  std::string home_right_widget = "calendar";
  std::vector<DockWidgetItem> dock_items = default_dock_items();
  std::vector<AppShortcut> shortcuts = default_shortcuts();
  std::string quick_note;
  std::string weather_city = "Manila";
  std::string weather_unit = "C";
  std::vector<CalendarEvent> calendar_events = default_calendar_events();
  std::string calendar_url;
  std::string calendar_ics_url;
  bool operator==(const WidgetPreferences&) const = default;
};

struct TaskbarConfig {
  bool enabled = false;
  bool start_with_zivo_taskbar = false;
  bool gaming_mode = false;
  bool hide_native_taskbar = true;
  bool auto_hide_maximized = true;
  std::string position = "center";
  std::string style_mode = "sync";
  std::string show_labels = "active_hover";
  bool show_running_apps = true;
  bool show_system_pod = true;
  bool operator==(const TaskbarConfig&) const = default;
};

struct ZivoPersistedState {
  std::vector<TodoItem> todos = default_todos();
  std::uint32_t water_goal_ml = 2000;
  bool water_reminder_enabled = true;
  std::vector<WaterDay> water_history = default_water_history();
  std::vector<ShelfFile> shelf_files;
  std::uint32_t focus_minutes = 25;
  std::uint32_t break_minutes = 5;
  std::uint32_t completed_focus_sessions = 0;
  bool focus_sound_enabled = true;
  bool quiet_mode = false;  // carried through every load and save; nothing acts on it
  bool has_accepted_eula = false;
  bool has_seen_guide = false;
  ZivoThemeConfig theme;
  ZivoUpdaterConfig updater;
  WidgetPreferences widgets;
  TaskbarConfig taskbar;
  bool operator==(const ZivoPersistedState&) const = default;
};

ZivoPersistedState default_state();

// Reads state.json's text: exactly one JSON value (white space around it allowed), no key twice in
// any object, valid UTF-8, every field of the right type. The failure names the field or position.
Result<ZivoPersistedState> read_state_text(std::string_view text);

// Reads a document that arrived already parsed (a bridge argument) with the same rules.
Result<ZivoPersistedState> read_state_json(const Json& value);

// Pretty JSON, two-space indentation, keys in declaration order, no trailing newline.
std::string write_state_text(const ZivoPersistedState& state);
Json state_to_json(const ZivoPersistedState& state);
Json shelf_file_to_json(const ShelfFile& file);

// After a successful load from the file only: a blank feed address falls back to the built-in one.
void apply_load_fallbacks(ZivoPersistedState& state);

// In memory at start-up only: the taskbar starts enabled only for a user who accepted the licence
// and asked for it, and never in gaming mode.
void adjust_taskbar_for_startup(ZivoPersistedState& state);

}  // namespace zivo
