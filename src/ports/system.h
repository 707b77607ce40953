#pragma once
// The machine as the System tab and the taskbar's pod see it: processor, memory, processes and
// listening sockets; ending a process; battery and mains; Wi-Fi and Bluetooth; power actions and
// settings pages. Plain facts only: what Zivo makes of them lives in core/system and app/system.
// Calls may block on another program (a bus service, "taskkill.exe"), so callers are blocking
// workers or the status poll loop, never the event loop; adapters bound every wait.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "core/system/connectivity.h"
#include "core/system/power_status.h"
#include "core/system/process_end.h"
#include "core/system/system_actions.h"
#include "core/system/telemetry.h"

namespace zivo {

// One long-lived reader that keeps what it learnt between calls warm (which socket belongs to
// which process). Safe to call from several threads at once: telemetry calls may overlap.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  virtual std::optional<ProcessorTimes> processor_times() = 0;
  virtual std::optional<MemoryTotals> memory() = 0;
  // IPv4 listening sockets in the platform's table order; the owner is 0 where it cannot be told.
  virtual std::vector<TcpListenerRow> tcp_listeners() = 0;
  // Nothing when no process has this id (any more).
  virtual std::optional<ProcessFacts> process(std::uint32_t pid) = 0;
  virtual std::uint32_t own_pid() = 0;
};

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  virtual std::uint32_t own_pid() = 0;
  // Asks the process to end and makes sure it has; never called for a refused pid.
  virtual EndProcessOutcome end_process(std::uint32_t pid) = 0;
};

class PowerSource {
 public:
  virtual ~PowerSource() = default;
  // kPowerUnknown when nothing could be read.
  virtual PowerStatus power_status() = 0;
};

class ConnectivitySource {
 public:
  virtual ~ConnectivitySource() = default;
  virtual WifiFacts wifi() = 0;
  virtual BluetoothFacts bluetooth() = 0;
};

class SystemControls {
 public:
  virtual ~SystemControls() = default;
  // Starts the action and returns without waiting for it. Failure: the platform's own text.
  virtual Status power_action(PowerAction action) = 0;
  // Only ever called with an allowed address. Failure: the text to show.
  virtual Status open_settings(const std::string& address) = 0;
  virtual Status open_quick_settings() = 0;
};

// What a host hands the app; a null port means this host lacks it.
struct SystemPorts {
  SystemInfo* info = nullptr;
  ProcessControl* processes = nullptr;
  PowerSource* power = nullptr;
  ConnectivitySource* connectivity = nullptr;
  SystemControls* controls = nullptr;
};

// This platform's adapters, owned together.
struct SystemAdapters {
  std::unique_ptr<SystemInfo> info;
  std::unique_ptr<ProcessControl> processes;
  std::unique_ptr<PowerSource> power;
  std::unique_ptr<ConnectivitySource> connectivity;
  std::unique_ptr<SystemControls> controls;
  SystemPorts ports() const { return {info.get(), processes.get(), power.get(), connectivity.get(), controls.get()}; }
};
SystemAdapters make_system_adapters();

}  // namespace zivo
