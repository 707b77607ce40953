#pragma once
// Battery and mains state as the pages receive it (`PowerStatus`), and how each platform's reading
// becomes one. A reading that fails never fails a command: it becomes kPowerUnknown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"

namespace zivo {

struct PowerStatus {
  bool charging = true;              // on mains power, even with a full battery
  std::uint8_t battery_percent = 100;
  bool has_battery = false;
  bool operator==(const PowerStatus&) const = default;
};

// What a failed reading reports: a machine on mains without a battery.
inline constexpr PowerStatus kPowerUnknown{true, 100, false};

// Keys in the record's order.
Json to_json(const PowerStatus& status);

// Windows' SYSTEM_POWER_STATUS fields: ACLineStatus 1 is online; BatteryLifePercent 255 and
// BatteryFlag 128 mean "unknown" and "no system battery".
PowerStatus power_status_from_windows(std::uint8_t ac_line_status, std::uint8_t battery_life_percent,
                                      std::uint8_t battery_flag);

// UPower: the daemon's OnBattery and its display device (Type 2 is a battery).
inline constexpr std::uint32_t kUpowerBatteryType = 2;
PowerStatus power_status_from_upower(bool on_battery, std::uint32_t display_type, bool display_present,
                                     double display_percentage);

// One folder of /sys/class/power_supply, as read; a file that could not be read is absent.
struct PowerSupplyFacts {
  std::string type;    // "Mains", "USB", "Battery", "UPS" ...
  std::string scope;   // "Device" for a peripheral's own battery (a mouse), else empty or "System"
  std::string status;  // a battery's "Charging", "Discharging", "Full" ...
  std::optional<bool> online;
  std::optional<bool> present;
  std::optional<std::int64_t> capacity;  // percent
};

// Mains when any mains or USB supply is online, or when there is none and no battery discharges;
// the first system battery gives the percentage.
PowerStatus power_status_from_supplies(const std::vector<PowerSupplyFacts>& supplies);

}  // namespace zivo
