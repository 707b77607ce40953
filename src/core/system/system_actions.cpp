/*
 * Maps the exact texts the pages send onto power actions and GNOME Settings panels, checks
 * settings addresses against the allowed list, and builds the messages shown when a request is
 * refused or fails. Each lookup is a linear scan of a small constant table using exact,
 * case-sensitive comparison, so unknown text gives nullopt or false rather than an error.
 */
#include "core/system/system_actions.h"

#include <algorithm>
#include <utility>

namespace zivo {
namespace {

constexpr std::pair<std::string_view, PowerAction> kPowerActions[] = {
    {"sleep", PowerAction::kSleep}, {"restart", PowerAction::kRestart}, {"shutdown", PowerAction::kShutdown}};

// GNOME 43's panels: airplane mode is a switch on the Wi-Fi panel, battery saving lives on Power.
constexpr std::pair<std::string_view, std::string_view> kGnomePanels[] = {
    {"ms-settings:network-wifi", "wifi"},       {"ms-settings:bluetooth", "bluetooth"},
    {"ms-settings:network-airplanemode", "wifi"}, {"ms-settings:sound", "sound"},
    {"ms-settings:batterysaver", "power"},
};

}  // namespace

std::optional<PowerAction> power_action_named(std::string_view text) {
  for (const auto& [name, action] : kPowerActions) {
    if (name == text) return action;
  }
  return std::nullopt;
}

std::string unsupported_power_action_text(std::string_view text) {
  return std::string(kUnsupportedPowerActionText) + std::string(text);
}

std::string power_action_failure_text(PowerAction action, std::string_view platform_text) {
  // Any action other than sleep or restart keeps this verb, so kShutdown gives "Failed to shut
  // down PC: " followed by the platform text.
  std::string_view verb = "shut down";
  if (action == PowerAction::kSleep) verb = "sleep";
  if (action == PowerAction::kRestart) verb = "restart";
  return "Failed to " + std::string(verb) + " PC: " + std::string(platform_text);
}

bool settings_address_allowed(std::string_view address) {
  return std::find(std::begin(kSettingsAddresses), std::end(kSettingsAddresses), address) != std::end(kSettingsAddresses);
}

std::optional<std::string_view> gnome_settings_panel(std::string_view address) {
  for (const auto& [allowed, panel] : kGnomePanels) {
    if (allowed == address) return panel;
  }
  return std::nullopt;
}

}  // namespace zivo
