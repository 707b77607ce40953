/*
 * Turns dropped paths into pinned taskbar shortcuts. add_drop_shortcuts skips drops whose folded
 * path is blank or already a target. For each remaining drop it calls drop_shortcut, which names
 * the entry from the path's stem via drop_shortcut_name.
 */
#include "core/taskbar/drop_shortcuts.h"

#include <algorithm>

#include "core/icons/icon_cache.h"

namespace zivo {

std::string drop_shortcut_name(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Only a separator-free path counts as a bare drive, so "D:\\" (trimmed to "D:") gets the
  // fallback name.
  if (name.size() >= 2 && name[1] == ':' && slash == std::string_view::npos) name = {};  // a bare drive "C:"
  if (name.empty() || name == "." || name == "..") return std::string(kDropShortcutFallbackName);
  // A leading dot starts a hidden name, not an extension.
  const std::size_t dot = name.find_last_of('.');
  // Example: "C:\\Tools\\app.exe" gives "app", "notes.tar.gz" gives "notes.tar", and ".bashrc"
  // stays ".bashrc".
  if (dot != std::string_view::npos && dot > 0) return std::string(name.substr(0, dot));
  return std::string(name);
}

AppShortcut drop_shortcut(const DroppedPath& dropped, std::uint64_t unix_ms, std::size_t count) {
  AppShortcut shortcut;
  // Each push raises shortcuts.size(), so drops from one batch share unix_ms but still get
  // distinct ids.
  shortcut.id = std::string(kDropShortcutIdPrefix) + std::to_string(unix_ms) + "-" + std::to_string(count);
  shortcut.name = drop_shortcut_name(dropped.path);
  shortcut.target = dropped.path;
  shortcut.kind = dropped.is_directory ? "folder" : "app";
  shortcut.icon = WidgetIconConfig{"lucide", dropped.is_directory ? "folder" : "rocket"};
  return shortcut;
}

std::size_t add_drop_shortcuts(std::vector<AppShortcut>& shortcuts, const std::vector<DroppedPath>& dropped,
                               std::uint64_t unix_ms) {
  std::size_t added = 0;
  for (const DroppedPath& one : dropped) {
    // Same folding as the icon cache: trimmed, ASCII letters lower-cased.
    const std::string key = icon_cache_key(one.path);
    if (key.empty()) continue;
    // Every existing target is folded again for each drop, so the cost grows with list length
    // times batch size.
    const bool pinned = std::any_of(shortcuts.begin(), shortcuts.end(),
                                    [&](const AppShortcut& s) { return icon_cache_key(s.target) == key; });
    if (pinned) continue;
    shortcuts.push_back(drop_shortcut(one, unix_ms, shortcuts.size()));
    ++added;
  }
  return added;
}

}  // namespace zivo
