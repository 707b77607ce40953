#pragma once
// The System panel on Linux: /proc for processor, memory, processes and listening sockets;
// signals through a pidfd for ending a process; UPower (or /sys) for the battery; NetworkManager
// and BlueZ for Wi-Fi and Bluetooth; logind for power actions; GNOME Settings for the settings
// pages. Everything on the system bus is bounded by kSystemBusCallTimeoutMs.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ports/system.h"

namespace zivo {

std::unique_ptr<SystemInfo> make_proc_system_info();

std::unique_ptr<ProcessControl> make_signal_process_control();

struct LinuxPowerOptions {
  // Empty: DBUS_SYSTEM_BUS_ADDRESS, else the standard system bus.
  std::string bus_address;
  // Read when UPower does not answer.
  std::filesystem::path supplies_folder = "/sys/class/power_supply";
};
std::unique_ptr<PowerSource> make_linux_power_source(LinuxPowerOptions options);

// NetworkManager and BlueZ on the system bus (`bus_address` empty: as for power).
std::unique_ptr<ConnectivitySource> make_linux_connectivity(std::string bus_address);

struct LinuxControlOptions {
  std::string bus_address;  // logind's bus; empty: as for power
  // The settings program given a panel name (ZIVO_SETTINGS_APP, else gnome-control-center).
  std::string settings_app;
};
std::unique_ptr<SystemControls> make_linux_system_controls(LinuxControlOptions options);

}  // namespace zivo
