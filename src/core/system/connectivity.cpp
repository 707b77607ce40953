/*
 * Turns the platform's Wi-Fi, Bluetooth and power facts into a bounded ConnectivityStatus and
 * decides when its two duties fire. The connectivity duty compares a JSON signature of the shown
 * fields with the last one sent. The power duty remembers only the charging bit. Each *_changed
 * call updates its memory as it answers, so it should be called once per reading, after the
 * matching *_due check.
 */
#include "core/system/connectivity.h"

#include <algorithm>

#include "core/common/unicode_text.h"

namespace zivo {

Json to_json(const ConnectivityStatus& status) {
  Json out = Json::object();
  out["wifi_available"] = status.wifi_available;
  out["wifi_enabled"] = status.wifi_enabled;
  out["wifi_connected"] = status.wifi_connected;
  out["wifi_ssid"] = status.wifi_ssid;
  out["wifi_signal"] = status.wifi_signal;
  out["bluetooth_enabled"] = status.bluetooth_enabled;
  out["bluetooth_devices"] = status.bluetooth_devices;
  out["power"] = to_json(status.power);
  return out;
}

ConnectivityStatus connectivity_status(const WifiFacts& wifi, const BluetoothFacts& bluetooth, const PowerStatus& power) {
  ConnectivityStatus status;
  status.wifi_available = wifi.has_interface;
  // Enabled simply mirrors the presence of an interface; no separate radio state is read.
  status.wifi_enabled = wifi.has_interface;
  if (wifi.has_interface && wifi.connection) {
    status.wifi_connected = true;
    // An SSID is up to 32 raw bytes with no promised encoding.
    const std::string_view ssid = wifi.connection->ssid;
    // The SSID is cut to at most kMaxSsidBytes raw bytes before invalid UTF-8 is replaced. The cut
    // may split a multibyte character, which the replacement then covers.
    status.wifi_ssid = replace_invalid_utf8(ssid.substr(0, std::min(ssid.size(), kMaxSsidBytes)), 3 * kMaxSsidBytes);
    // Clamped to 100 before the narrowing cast, so a reading of 300 becomes 100 and never wraps.
    status.wifi_signal = static_cast<std::uint8_t>(std::min<std::uint32_t>(wifi.connection->signal_percent, 100));
  }
  status.bluetooth_enabled = bluetooth.has_radio;
  if (bluetooth.has_radio) {
    for (const auto& raw : bluetooth.connected_names) {
      // Stops at 8 accepted names. Blank names and duplicates do not count toward the limit, so a
      // list of 10 with 2 duplicates still yields 8.
      if (status.bluetooth_devices.size() == kMaxBluetoothDevices) break;
      const std::string name(trim_white_space(replace_invalid_utf8(raw, raw.size() * 3)));
      if (name.empty()) continue;
      // Names are compared after cleaning, so "Buds" and " Buds " give one entry.
      if (std::find(status.bluetooth_devices.begin(), status.bluetooth_devices.end(), name) != status.bluetooth_devices.end()) continue;
      status.bluetooth_devices.push_back(name);
    }
  }
  status.power = power;
  return status;
}

std::string connectivity_signature(const ConnectivityStatus& status) {
  // A JSON list rather than a joined text, so an SSID with the separator in it cannot collide.
  Json fields = Json::array({status.wifi_connected, status.wifi_ssid, status.wifi_signal, status.bluetooth_enabled,
                             status.bluetooth_devices, status.power.battery_percent, status.power.charging});
  return fields.dump();
}

bool connectivity_duty_due(const StatusLoopView& view) {
  // Only while the taskbar shows; a hidden taskbar gets no connectivity pushes at all.
  return view.taskbar_showing && duty_due(view, kConnectivityDutyPeriodMs);
}

bool connectivity_changed(ConnectivityDutyMemory& memory, const ConnectivityStatus& status) {
  std::string signature = connectivity_signature(status);
  // An empty memory never equals a signature, so the first reading is always sent.
  if (memory.last_sent == signature) return false;
  memory.last_sent = std::move(signature);
  return true;
}

bool power_duty_due(const PowerDutyMemory& memory, const StatusLoopView& view) {
  // Until the first reading is stored, the duty is due in every iteration regardless of what is
  // visible.
  if (!memory.charging) return true;
  return !view.flags.notch_asleep && duty_due(view, kPowerDutyPeriodMs);
}

bool power_changed(PowerDutyMemory& memory, const PowerStatus& status) {
  const bool first = !memory.charging.has_value();
  // The first reading only primes the memory: it reports no change even though it is stored.
  const bool changed = !first && *memory.charging != status.charging;
  memory.charging = status.charging;
  return changed;
}

}  // namespace zivo
