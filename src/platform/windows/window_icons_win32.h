#pragma once
// Icons on Windows as PNG data URLs: from an icon handle, from a file's icon resources, and from
// any path the shell knows (executables, shortcuts, folders). Nothing here caches.
#include <windows.h>

#include <optional>
#include <string>

namespace zivo {

// Reads `icon` (at most 64 x 64) and encodes it; the handle stays the caller's.
std::optional<std::string> icon_handle_data_url(HICON icon);

// The icon at `index` of the file at `path` (environment references in known folders expanded).
std::optional<std::string> icon_from_location(const std::string& path, int index);

// The icon of an executable, shortcut or folder: the file's own icon resources, a shortcut's icon
// location or target, then the shell's. Joins the single-threaded COM apartment on this thread.
std::optional<std::string> path_icon_data_url(const std::string& path);

}  // namespace zivo
