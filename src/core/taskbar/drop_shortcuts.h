#pragma once
// Files dropped on the taskbar become pinned shortcuts: how each is named and marked, and which
// drops are already pinned.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/state/state.h"

namespace zivo {

inline constexpr std::string_view kDropShortcutIdPrefix = "sc-drop-";
inline constexpr std::string_view kDropShortcutFallbackName = "Shortcut";

struct DroppedPath {
  std::string path;
  bool is_directory = false;
};

// The name a dropped path is shown with: its file stem, else its file name ('/' or '\\'
// separated, trailing separators ignored), else "Shortcut".
std::string drop_shortcut_name(std::string_view path);

// The shortcut for one drop; `count` is the list's length just before it is added.
AppShortcut drop_shortcut(const DroppedPath& dropped, std::uint64_t unix_ms, std::size_t count);

// Appends a shortcut for every dropped path that is not blank and not yet a target (compared
// trimmed and case-folded, earlier drops of the same batch included). Returns how many were added.
std::size_t add_drop_shortcuts(std::vector<AppShortcut>& shortcuts, const std::vector<DroppedPath>& dropped,
                               std::uint64_t unix_ms);

}  // namespace zivo
