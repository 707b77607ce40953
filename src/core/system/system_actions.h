#pragma once
// The machine-wide actions the pages may ask for: sleep, restart and shut down, five settings
// pages, and the quick settings. Each is named exactly; anything else is refused before the
// platform is asked.
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

enum class PowerAction { kSleep, kRestart, kShutdown };

// "sleep", "restart" or "shutdown", exactly (lower case, nothing around them).
std::optional<PowerAction> power_action_named(std::string_view text);

inline constexpr std::string_view kUnsupportedPowerActionText = "Unsupported power action: ";
std::string unsupported_power_action_text(std::string_view text);
// "Failed to sleep PC: " and so on, then the platform's text.
std::string power_action_failure_text(PowerAction action, std::string_view platform_text);
// The platform text for a host that has no power controls at all.
inline constexpr std::string_view kNoPowerControlsText = "power actions are not available on this host";

// The settings pages Zivo opens, compared exactly (case, spaces and all).
inline constexpr std::string_view kSettingsAddresses[] = {
    "ms-settings:network-wifi", "ms-settings:bluetooth", "ms-settings:network-airplanemode",
    "ms-settings:sound",        "ms-settings:batterysaver",
};
inline constexpr std::string_view kUnsupportedSettingsText = "Unsupported settings URI";
bool settings_address_allowed(std::string_view address);

// GNOME Settings' panel for an allowed address; nothing for any other address.
std::optional<std::string_view> gnome_settings_panel(std::string_view address);

// Where the desktop has no counterpart.
inline constexpr std::string_view kNoSettingsAppText = "No settings app for this page on this desktop";
inline constexpr std::string_view kNoQuickSettingsText = "Quick settings are not available on this desktop";

}  // namespace zivo
