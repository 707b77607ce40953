/*
 * Converts between the taskbar's window record and JSON, and decides from raw WindowFacts whether
 * a top-level window is listed. listed_window runs cheap flag and size checks first. It then
 * cleans the title and derives the executable name, rejecting shell windows by class, title or
 * lower-cased executable. to_json and running_window_from_json cover the same eight keys in kKeys,
 * and the parser refuses anything but that exact set.
 */
#include "core/taskbar/running_window.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/common/ascii.h"
#include "core/common/unicode_text.h"

namespace zivo {
namespace {

constexpr std::array<std::string_view, 3> kShellClasses = {"Windows.UI.Core.CoreWindow", "Progman", "WorkerW"};
constexpr std::array<std::string_view, 3> kShellTitles = {"Program Manager", "Windows Input Experience",
                                                          "Microsoft Text Input Application"};
constexpr std::array<std::string_view, 7> kShellExecutables = {
    "textinputhost.exe", "searchhost.exe",   "shellexperiencehost.exe", "startmenuexperiencehost.exe",
    "lockapp.exe",       "widgetservice.exe", "systemsettings.exe"};

// Exact, case-sensitive match; only the executable check lowers its text first.
template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

constexpr std::array<std::string_view, 8> kKeys = {"hwnd",          "pid",           "title",        "exe_name",
                                                   "exe_path",      "icon_data_url", "is_foreground", "is_minimized"};

}  // namespace

Json to_json(const RunningWindowInfo& w) {
  // An absent icon becomes JSON null, which running_window_from_json accepts back.
  return Json{{"hwnd", w.hwnd},
              {"pid", w.pid},
              {"title", w.title},
              {"exe_name", w.exe_name},
              {"exe_path", w.exe_path},
              {"icon_data_url", w.icon_data_url ? Json(*w.icon_data_url) : Json()},
              {"is_foreground", w.is_foreground},
              {"is_minimized", w.is_minimized}};
}

Json to_json(const std::vector<RunningWindowInfo>& windows) {
  Json list = Json::array();
  for (const auto& window : windows) list.push_back(to_json(window));
  return list;
}

Result<RunningWindowInfo> running_window_from_json(const Json& value) {
  if (!value.is_object()) return fail("a window must be an object");
  // Extra keys are checked before missing ones, so an object with both faults reports the unknown
  // key.
  for (const auto& [key, item] : value.items()) {
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) return fail("unknown key " + key);
  }
  for (std::string_view key : kKeys) {
    if (!value.contains(key)) return fail("missing " + std::string(key));
  }
  RunningWindowInfo w;
  const Json& hwnd = value["hwnd"];
  if (!hwnd.is_number_integer()) return fail("hwnd must be an integer");
  // An integer above the int64 maximum is stored unsigned and cannot fit hwnd, so it is refused
  // with the non-integer message; negative handles pass.
  if (hwnd.is_number_unsigned() && hwnd.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
    return fail("hwnd must be an integer");
  }
  w.hwnd = hwnd.get<std::int64_t>();
  const Json& pid = value["pid"];
  // Negative numbers are not stored unsigned, so a negative pid fails here; 4294967295 is the
  // largest accepted.
  if (!pid.is_number_unsigned() || pid.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return fail("pid must be an unsigned 32-bit integer");
  }
  w.pid = pid.get<std::uint32_t>();
  for (auto [key, field] : {std::pair{"title", &w.title}, {"exe_name", &w.exe_name}, {"exe_path", &w.exe_path}}) {
    if (!value[key].is_string()) return fail(std::string(key) + " must be a text");
    *field = value[key].get<std::string>();
  }
  const Json& icon = value["icon_data_url"];
  if (!icon.is_null() && !icon.is_string()) return fail("icon_data_url must be a text or null");
  if (icon.is_string()) w.icon_data_url = icon.get<std::string>();
  for (auto [key, field] : {std::pair{"is_foreground", &w.is_foreground}, {"is_minimized", &w.is_minimized}}) {
    if (!value[key].is_boolean()) return fail(std::string(key) + " must be a boolean");
    *field = value[key].get<bool>();
  }
  return w;
}

Result<std::vector<RunningWindowInfo>> running_windows_from_json(const Json& value) {
  if (!value.is_array()) return fail("the window list must be an array");
  std::vector<RunningWindowInfo> windows;
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto window = running_window_from_json(value[i]);
    // The first bad element stops the parse, and its index prefixes the message, e.g. "window 2:
    // missing pid".
    if (!window) return fail("window " + std::to_string(i) + ": " + window.error());
    windows.push_back(std::move(window.value()));
  }
  return windows;
}

std::string exe_name_of(std::string_view exe_path) {
  const auto slash = exe_path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? exe_path : exe_path.substr(slash + 1);
  // An empty path, or one ending in a separator, gives the fallback name.
  return name.empty() ? std::string(kFallbackExeName) : std::string(name);
}

std::string window_title_text(std::string_view raw) {
  const std::string valid = replace_invalid_utf8(raw, std::numeric_limits<std::size_t>::max());
  return std::string(trim_white_space(valid));
}

std::optional<RunningWindowInfo> listed_window(const WindowFacts& f, std::uint32_t own_pid, std::int64_t foreground) {
  if (!f.visible || f.cloaked || f.title.empty()) return std::nullopt;
  // app_window overrides the tool-window and no-activate exclusions here, and the owner exclusion
  // on the next check.
  if ((f.tool_window || f.no_activate) && !f.app_window) return std::nullopt;
  if (f.has_owner && !f.app_window) return std::nullopt;
  if (f.class_name && is_one_of(*f.class_name, kShellClasses)) return std::nullopt;
  // A frame of a pixel or less is a helper window; minimized frames lie off screen and do not count.
  if (!f.minimized && ((f.width && *f.width <= 1) || (f.height && *f.height <= 1))) return std::nullopt;
  // Pid 0 means the owner is unknown; the caller's own pid keeps this program's windows off the
  // list.
  if (f.pid == 0 || f.pid == own_pid) return std::nullopt;
  std::string title = window_title_text(f.title);
  // Checked again after cleaning, because a title of only white space is non-empty raw but empty
  // once trimmed; shell titles are matched on the cleaned text.
  if (title.empty() || is_one_of(title, kShellTitles)) return std::nullopt;
  std::string exe_name = exe_name_of(f.exe_path);
  // Lower-casing makes "SearchHost.exe" match like "searchhost.exe", while the record keeps the
  // original case.
  if (is_one_of(ascii_lowered(exe_name), kShellExecutables)) return std::nullopt;
  return RunningWindowInfo{.hwnd = f.handle,
                           .pid = f.pid,
                           .title = std::move(title),
                           .exe_name = std::move(exe_name),
                           .exe_path = f.exe_path,
                           .icon_data_url = std::nullopt,
                           .is_foreground = f.handle == foreground,
                           .is_minimized = f.minimized};
}

}  // namespace zivo
