/*
 * Gathers the System tab's figures from the platform ports. Telemetry comes from two processor
 * samples taken a set window apart, plus memory, this process's resident size and the listening
 * ports. Connectivity comes from Wi-Fi and Bluetooth facts. A null port leaves its part at
 * defaults.
 */
#include "app/system/system_readings.h"

#include <thread>

namespace zivo {

void sleep_for_sample(std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }

SystemTelemetry read_system_telemetry(SystemInfo* info, PowerSource* power, const SampleWait& wait) {
  TelemetryReading reading;
  if (info != nullptr) {
    reading.cpu_before = info->processor_times();
    // The two processor snapshots bracket this wait and reach telemetry_from together in the
    // reading, so the wait sets the sample window.
    wait(std::chrono::milliseconds(kCpuSampleWindowMs));
    reading.cpu_after = info->processor_times();
    reading.memory = info->memory();
    if (auto own = info->process(info->own_pid())) reading.own_resident_bytes = own->resident_bytes;
    // Each listener's pid is resolved through the same info port, so listening_ports stays empty
    // when info is null.
    reading.listening_ports =
        select_listening_ports(info->tcp_listeners(), [info](std::uint32_t pid) { return info->process(pid); });
  }
  reading.power = read_power(power);
  return telemetry_from(reading);
}

PowerStatus read_power(PowerSource* power) { return power != nullptr ? power->power_status() : kPowerUnknown; }

ConnectivityStatus read_connectivity(ConnectivitySource* connectivity, PowerSource* power) {
  const WifiFacts wifi = connectivity != nullptr ? connectivity->wifi() : WifiFacts{};
  const BluetoothFacts bluetooth = connectivity != nullptr ? connectivity->bluetooth() : BluetoothFacts{};
  return connectivity_status(wifi, bluetooth, read_power(power));
}

}  // namespace zivo
