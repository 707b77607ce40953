#pragma once
// The Linux launch-at-start-up entry: an XDG autostart desktop file whose Exec line runs Zivo.
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace zivo {

inline constexpr std::string_view kAutostartFileName = "zivo.desktop";

// The failure texts the settings screens show.
inline constexpr std::string_view kRegisterStartupFailed = "Failed to register startup entry";
inline constexpr std::string_view kRemoveStartupFailed = "Failed to remove startup entry";
inline constexpr std::string_view kResolveExecutableFailed = "Failed to resolve Zivo executable path: ";

// "$XDG_CONFIG_HOME/autostart" when that variable is an absolute path, else "$HOME/.config/autostart";
// nullopt when neither can be used. Arguments are the raw variables (nullopt when unset).
std::optional<std::string> autostart_folder(const std::optional<std::string>& xdg_config_home,
                                            const std::optional<std::string>& home);

// The executable path as the entry stores it: white space and double quotes trimmed from both ends.
std::string clean_executable_path(std::string_view path);

// One Exec argument: enclosed in double quotes with ", `, $ and \ escaped, then the string value's
// own backslash escape applied and % doubled so it is not read as a field code. A path with a
// control character cannot be written on one line and is refused.
Result<std::string> quote_exec_argument(std::string_view path);

// The whole file for an executable path (already cleaned).
Result<std::string> autostart_entry_text(std::string_view executable);

// Whether a file with this text starts Zivo: it has a non-empty Exec line and is not Hidden=true.
bool autostart_entry_enabled(std::string_view file_text);

}  // namespace zivo
