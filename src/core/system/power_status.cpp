/*
 * Maps three platform readings onto one PowerStatus: Windows' power status bytes, UPower's display
 * device, and a list of /sys/class/power_supply folders. Each path sets charging, a percentage
 * clamped to 0..100, and whether a system battery exists. Without a battery the percentage is 100.
 */
#include "core/system/power_status.h"

#include <algorithm>
#include <cmath>

namespace zivo {
namespace {

constexpr std::uint8_t kWindowsAcOnline = 1;
constexpr std::uint8_t kWindowsPercentUnknown = 255;
constexpr std::uint8_t kWindowsNoSystemBattery = 128;

std::uint8_t percent_of(double value) {
  // Non-finite input gives 100. Otherwise lround rounds half away from zero (57.5 becomes 58), and
  // the clamp turns -3 into 0 and 120 into 100.
  if (!std::isfinite(value)) return 100;
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 100L));
}

// A USB supply counts as mains, just as a "Mains" one does.
bool mains_like(const PowerSupplyFacts& supply) { return supply.type == "Mains" || supply.type == "USB"; }

bool system_battery(const PowerSupplyFacts& supply) {
  // A missing present file counts as present, and a peripheral's own battery (scope "Device") is
  // excluded.
  return supply.type == "Battery" && supply.scope != "Device" && supply.present.value_or(true);
}

}  // namespace

Json to_json(const PowerStatus& status) {
  Json out = Json::object();
  out["charging"] = status.charging;
  out["battery_percent"] = status.battery_percent;
  out["has_battery"] = status.has_battery;
  return out;
}

PowerStatus power_status_from_windows(std::uint8_t ac_line_status, std::uint8_t battery_life_percent,
                                      std::uint8_t battery_flag) {
  PowerStatus status;
  status.charging = ac_line_status == kWindowsAcOnline;
  // The unknown value 255 clamps to 100, and has_battery is false in that case.
  status.battery_percent = std::min<std::uint8_t>(battery_life_percent, 100);
  status.has_battery = battery_life_percent != kWindowsPercentUnknown && battery_flag != kWindowsNoSystemBattery;
  return status;
}

PowerStatus power_status_from_upower(bool on_battery, std::uint32_t display_type, bool display_present,
                                     double display_percentage) {
  PowerStatus status;
  status.charging = !on_battery;
  status.has_battery = display_present && display_type == kUpowerBatteryType;
  // The display percentage is used only when the display device is a present battery.
  status.battery_percent = status.has_battery ? percent_of(display_percentage) : 100;
  return status;
}

PowerStatus power_status_from_supplies(const std::vector<PowerSupplyFacts>& supplies) {
  PowerStatus status;
  bool any_mains = false;
  bool mains_online = false;
  bool discharging = false;
  const PowerSupplyFacts* battery = nullptr;
  for (const auto& supply : supplies) {
    // A supply matching neither test, such as a UPS or a device battery, is ignored.
    if (mains_like(supply)) {
      any_mains = true;
      // A missing online file counts as offline.
      mains_online = mains_online || supply.online.value_or(false);
    } else if (system_battery(supply)) {
      // Only the first system battery gives the percentage, but any system battery reporting
      // Discharging counts.
      if (battery == nullptr) battery = &supply;
      discharging = discharging || supply.status == "Discharging";
    }
  }
  // Mains presence decides when any mains or USB supply is listed. With none listed, the machine
  // counts as charging unless a battery says Discharging, so a battery reading "Full" reports
  // charging.
  status.charging = any_mains ? mains_online : !discharging;
  status.has_battery = battery != nullptr;
  // A battery without a readable capacity reports 100.
  status.battery_percent = battery != nullptr ? percent_of(static_cast<double>(battery->capacity.value_or(100))) : 100;
  return status;
}

}  // namespace zivo
