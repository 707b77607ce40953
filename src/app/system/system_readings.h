#pragma once
// The System tab's readings from the platform's ports: one telemetry record, one connectivity
// record. Both block on the platform (bounded by the adapters), so they run on blocking workers
// and on the status poll loop's thread; neither ever fails.
#include <chrono>
#include <functional>

#include "ports/system.h"

namespace zivo {

// Waits between the two processor samples; benchmarks pass one that returns at once.
using SampleWait = std::function<void(std::chrono::milliseconds)>;
void sleep_for_sample(std::chrono::milliseconds wait);

// Null ports give the degraded figures: zeros, no ports, kPowerUnknown.
SystemTelemetry read_system_telemetry(SystemInfo* info, PowerSource* power, const SampleWait& wait);

PowerStatus read_power(PowerSource* power);

ConnectivityStatus read_connectivity(ConnectivitySource* connectivity, PowerSource* power);

}  // namespace zivo
