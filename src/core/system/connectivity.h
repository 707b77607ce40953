#pragma once
// Wi-Fi, Bluetooth and power as the taskbar's pod and the System tab show them
// (`ConnectivityStatus`), and the status poll loop's two duties that push them: "zivo://connectivity"
// to the taskbar when anything it shows changed, "zivo://power-toast" to the notch when the charger
// is plugged in or out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/status_loop/status_loop.h"
#include "core/system/power_status.h"

namespace zivo {

inline constexpr std::size_t kMaxSsidBytes = 32;
inline constexpr std::size_t kMaxBluetoothDevices = 8;

struct ConnectivityStatus {
  bool wifi_available = false;
  bool wifi_enabled = false;
  bool wifi_connected = false;
  std::string wifi_ssid;
  std::uint8_t wifi_signal = 0;
  bool bluetooth_enabled = false;
  std::vector<std::string> bluetooth_devices;
  PowerStatus power;
  bool operator==(const ConnectivityStatus&) const = default;
};

// Keys in the record's order.
Json to_json(const ConnectivityStatus& status);

// What the platform said, before Zivo's rules. Any failing call leaves its part at the defaults.
struct WifiConnection {
  std::string ssid;  // raw bytes
  std::uint32_t signal_percent = 0;
};
struct WifiFacts {
  bool has_interface = false;
  std::optional<WifiConnection> connection;  // the first connected interface whose link was read
};
struct BluetoothFacts {
  bool has_radio = false;
  std::vector<std::string> connected_names;  // in the platform's order, as given
};

ConnectivityStatus connectivity_status(const WifiFacts& wifi, const BluetoothFacts& bluetooth, const PowerStatus& power);

// Both duties look every 5 s: the connectivity one only while the taskbar shows, the power one
// only while the notch is awake.
inline constexpr int kConnectivityDutyPeriodMs = 5000;
inline constexpr int kPowerDutyPeriodMs = 5000;

// What the taskbar shows; `wifi_available` and `has_battery` alone are not news.
std::string connectivity_signature(const ConnectivityStatus& status);

struct ConnectivityDutyMemory {
  std::optional<std::string> last_sent;
};
bool connectivity_duty_due(const StatusLoopView& view);
// Whether `status` is to be sent; remembers it when it is.
bool connectivity_changed(ConnectivityDutyMemory& memory, const ConnectivityStatus& status);

struct PowerDutyMemory {
  std::optional<bool> charging;  // read in the loop's first iteration, then what was last sent
};
// The first iteration primes the memory whatever is visible, so a change in the first seconds
// still counts; after that every 5 s while the notch is awake. A change while it sleeps is sent
// at the first check after it wakes.
bool power_duty_due(const PowerDutyMemory& memory, const StatusLoopView& view);
// Whether `status` is a plug or unplug to announce; the first reading only primes.
bool power_changed(PowerDutyMemory& memory, const PowerStatus& status);

}  // namespace zivo
