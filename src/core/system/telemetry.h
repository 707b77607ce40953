#pragma once
// The System tab's dashboard figures: `SystemTelemetry` with its `ListeningPort` rows, the units and
// rounding the pages rely on, and which listening sockets are worth showing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/system/power_status.h"

namespace zivo {

// Processor load is the busy share between two samples this far apart.
inline constexpr int kCpuSampleWindowMs = 80;

// Only user-space listeners: the idle and System processes are pids 0 and 4, and ports below 1024
// belong to system services.
inline constexpr std::uint32_t kMinListeningPid = 5;
inline constexpr std::uint16_t kMinListeningPort = 1024;
inline constexpr std::size_t kMaxListeningPorts = 12;

// Windows service hosts own many listeners no user would end; compared ignoring ASCII case.
inline constexpr const char* kHiddenListenerNames[] = {"svchost.exe", "lsass.exe"};

// Busy and total processor time since boot, in any one unit; only differences matter.
struct ProcessorTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};

struct MemoryTotals {
  std::uint64_t total_bytes = 0;
  std::uint64_t available_bytes = 0;
};

struct ProcessFacts {
  std::string name;
  std::uint64_t resident_bytes = 0;
};

// One row of the platform's IPv4 listening table, in table order. `pid` 0: the owner is unknown.
struct TcpListenerRow {
  std::uint16_t port = 0;
  std::uint32_t pid = 0;
};

struct ListeningPort {
  std::uint16_t port = 0;
  std::uint32_t pid = 0;
  std::string process_name;
  double memory_mb = 0;
  bool operator==(const ListeningPort&) const = default;
};

struct SystemTelemetry {
  double cpu_percent = 0;
  double ram_used_gb = 0;
  double ram_total_gb = 0;
  double zivo_ram_mb = 0;
  PowerStatus power;
  std::vector<ListeningPort> listening_ports;
  bool operator==(const SystemTelemetry&) const = default;
};

// Keys in the records' order.
Json to_json(const ListeningPort& port);
Json to_json(const SystemTelemetry& telemetry);

// The name of a process that is gone.
inline constexpr const char* kUnknownProcessName = "unknown";

// Percent busy between two samples, 0 when no time passed or the counters went backwards.
double cpu_percent_between(const ProcessorTimes& before, const ProcessorTimes& after);

// Rounded as the pages show them: one decimal for percent and MiB, two for GiB.
double rounded_percent(double percent);
double gib_rounded(std::uint64_t bytes);
double mib_rounded(std::uint64_t bytes);

// Memory in use from the totals: total minus available (never below 0).
std::uint64_t used_bytes(const MemoryTotals& memory);

using ProcessLookup = std::function<std::optional<ProcessFacts>(std::uint32_t pid)>;

// The rows worth showing: pid and port above the system ranges; the first row accepted for a port
// wins it; a service host's row is dropped without blocking a later row for the same port; sorted
// by port; at most kMaxListeningPorts. `lookup` is asked only for rows that pass the first rules.
std::vector<ListeningPort> select_listening_ports(const std::vector<TcpListenerRow>& rows, const ProcessLookup& lookup);

// The whole record from one reading.
struct TelemetryReading {
  std::optional<ProcessorTimes> cpu_before;
  std::optional<ProcessorTimes> cpu_after;
  std::optional<MemoryTotals> memory;
  std::optional<std::uint64_t> own_resident_bytes;
  PowerStatus power = kPowerUnknown;
  std::vector<ListeningPort> listening_ports;
};
SystemTelemetry telemetry_from(const TelemetryReading& reading);

}  // namespace zivo
