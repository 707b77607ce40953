#pragma once
// Icons from the desktop's applications and icon theme, for windows and paths that carry none of
// their own. Any thread; each call may read files and never holds a lock while it does.
#include <optional>
#include <string>

#include "core/icons/app_icons.h"

namespace zivo {

// The icon of the application `who` belongs to (its desktop entry's icon), as a PNG data URL.
std::optional<std::string> app_icon_for(const AppIdentity& who);

// A folder: the theme's folder icon; a .desktop file: its Icon; an executable: its application's
// icon. Nothing for anything else.
std::optional<std::string> app_icon_for_path(const std::string& path);

}  // namespace zivo
