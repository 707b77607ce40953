/*
 * Turns raw platform samples into the dashboard record and serialises it to JSON. telemetry_from
 * assembles the record: it derives processor load from two counter samples and memory figures
 * through the rounding helpers, and leaves a figure at 0 when its sample is missing.
 * select_listening_ports builds the port list separately, filtering the table rows and asking a
 * caller-supplied lookup for each remaining owner's name and memory.
 */
#include "core/system/telemetry.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace zivo {
namespace {

constexpr double kBytesPerGib = 1024.0 * 1024.0 * 1024.0;
constexpr double kBytesPerMib = 1024.0 * 1024.0;

// The two-range std::equal compares lengths first, so names of different lengths never match; only
// A–Z are folded, and other bytes must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool hidden_listener(std::string_view name) {
  return std::any_of(std::begin(kHiddenListenerNames), std::end(kHiddenListenerNames),
                     [name](const char* hidden) { return equals_ignoring_ascii_case(name, hidden); });
}

// Keeps 1/factor precision: factor 10 turns 12.345 into 12.3, and factor 100 turns 1.2345 into
// 1.23.
double round_to(double value, double factor) { return std::round(value * factor) / factor; }

}  // namespace

Json to_json(const ListeningPort& port) {
  Json out = Json::object();
  out["port"] = port.port;
  out["pid"] = port.pid;
  out["process_name"] = port.process_name;
  out["memory_mb"] = port.memory_mb;
  return out;
}

Json to_json(const SystemTelemetry& telemetry) {
  Json out = Json::object();
  out["cpu_percent"] = telemetry.cpu_percent;
  out["ram_used_gb"] = telemetry.ram_used_gb;
  out["ram_total_gb"] = telemetry.ram_total_gb;
  out["zivo_ram_mb"] = telemetry.zivo_ram_mb;
  out["power"] = to_json(telemetry.power);
  Json ports = Json::array();
  for (const auto& port : telemetry.listening_ports) ports.push_back(to_json(port));
  out["listening_ports"] = std::move(ports);
  return out;
}

double cpu_percent_between(const ProcessorTimes& before, const ProcessorTimes& after) {
  // Stalled or backward counters return 0 before any division, so total below is never zero.
  if (after.total <= before.total || after.busy < before.busy) return 0;
  const double busy = static_cast<double>(after.busy - before.busy);
  const double total = static_cast<double>(after.total - before.total);
  // Example: 30 busy ticks out of 120 total gives 25.0; the clamp bounds busy growing faster than
  // total.
  return std::clamp(busy / total * 100.0, 0.0, 100.0);
}

double rounded_percent(double percent) { return round_to(percent, 10); }
double gib_rounded(std::uint64_t bytes) { return round_to(static_cast<double>(bytes) / kBytesPerGib, 100); }
double mib_rounded(std::uint64_t bytes) { return round_to(static_cast<double>(bytes) / kBytesPerMib, 10); }

std::uint64_t used_bytes(const MemoryTotals& memory) {
  return memory.total_bytes > memory.available_bytes ? memory.total_bytes - memory.available_bytes : 0;
}

std::vector<ListeningPort> select_listening_ports(const std::vector<TcpListenerRow>& rows, const ProcessLookup& lookup) {
  std::vector<ListeningPort> accepted;
  std::set<std::uint16_t> taken;
  for (const auto& row : rows) {
    if (row.pid < kMinListeningPid || row.port < kMinListeningPort) continue;
    if (taken.contains(row.port)) continue;
    // When the lookup finds nothing, the row keeps kUnknownProcessName and 0 MiB and is still
    // shown.
    ListeningPort port{row.port, row.pid, kUnknownProcessName, 0};
    if (const auto facts = lookup(row.pid)) {
      port.process_name = facts->name;
      port.memory_mb = mib_rounded(facts->resident_bytes);
    }
    if (hidden_listener(port.process_name)) continue;
    taken.insert(row.port);
    accepted.push_back(std::move(port));
  }
  // Sorting before the cut keeps the kMaxListeningPorts lowest port numbers, not the first rows of
  // the table.
  std::stable_sort(accepted.begin(), accepted.end(), [](const auto& a, const auto& b) { return a.port < b.port; });
  if (accepted.size() > kMaxListeningPorts) accepted.resize(kMaxListeningPorts);
  return accepted;
}

SystemTelemetry telemetry_from(const TelemetryReading& reading) {
  SystemTelemetry telemetry;
  // Load needs both samples; with either one missing, cpu_percent stays 0.
  if (reading.cpu_before && reading.cpu_after) {
    telemetry.cpu_percent = rounded_percent(cpu_percent_between(*reading.cpu_before, *reading.cpu_after));
  }
  if (reading.memory) {
    telemetry.ram_used_gb = gib_rounded(used_bytes(*reading.memory));
    telemetry.ram_total_gb = gib_rounded(reading.memory->total_bytes);
  }
  if (reading.own_resident_bytes) telemetry.zivo_ram_mb = mib_rounded(*reading.own_resident_bytes);
  telemetry.power = reading.power;
  telemetry.listening_ports = reading.listening_ports;
  return telemetry;
}

}  // namespace zivo
