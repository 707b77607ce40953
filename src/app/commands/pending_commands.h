#pragma once
// Commands whose features are not built yet. Each answers "<name> is not available yet" so that
// the pages can call every name from day one. Remove a name here when its handler is added.
#include <string>
#include <string_view>

namespace zivo {

inline constexpr std::string_view kPendingCommands[] = {
    "pick_custom_media",
    "clear_custom_bg",
    "pick_widget_icon",
    "pick_shortcut_app",
    "launch_shortcut",
    "get_installed_apps",
    "get_shortcut_icons",
};

inline std::string not_available_text(std::string_view name) {
  return std::string(name) + " is not available yet";
}

}  // namespace zivo
