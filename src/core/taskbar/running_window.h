#pragma once
// One open application window as the taskbar page sees it, and the rules that decide which
// windows are listed, with which title and executable name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

struct RunningWindowInfo {
  std::int64_t hwnd = 0;
  std::uint32_t pid = 0;
  std::string title;
  std::string exe_name;
  std::string exe_path;
  std::optional<std::string> icon_data_url;
  bool is_foreground = false;
  bool is_minimized = false;
  bool operator==(const RunningWindowInfo&) const = default;
};

// Keys in the record's order.
Json to_json(const RunningWindowInfo& window);
Json to_json(const std::vector<RunningWindowInfo>& windows);
// Strict: every key present with its type, nothing else; the error names the key.
Result<RunningWindowInfo> running_window_from_json(const Json& value);
Result<std::vector<RunningWindowInfo>> running_windows_from_json(const Json& value);

inline constexpr std::string_view kFallbackExeName = "app.exe";

// The file-name part of an executable path ('/' or '\\' separated), case kept; "app.exe" when
// there is none.
std::string exe_name_of(std::string_view exe_path);

// What a platform knows about one top-level window before it is listed. Titles come in as UTF-8
// that may be malformed; a platform fills what it can and leaves the rest at the neutral value.
struct WindowFacts {
  std::int64_t handle = 0;
  bool visible = true;
  bool cloaked = false;       // on another virtual desktop
  bool tool_window = false;   // kept out of taskbars by the window itself
  bool no_activate = false;
  bool app_window = false;    // asks to be in taskbars in spite of the above
  bool has_owner = false;     // a dialog or other transient of another window
  std::optional<std::string> class_name;
  bool minimized = false;
  std::optional<int> width, height;  // physical px, when the frame could be read
  std::uint32_t pid = 0;
  std::string title;
  std::string exe_path;
};

// The record for `facts`, or nothing when the window is not listed. The icon is left empty: it
// is looked up only for the windows that pass.
std::optional<RunningWindowInfo> listed_window(const WindowFacts& facts, std::uint32_t own_pid,
                                               std::int64_t foreground);

// The title as shown: malformed UTF-8 replaced, white space trimmed.
std::string window_title_text(std::string_view raw);

}  // namespace zivo
