// The System panel: one get_system_telemetry with 300 more processes on the machine (the 80 ms
// processor window left out, so the figure is the reading's own cost), with the socket owners
// remembered from the last call and found afresh; and the CPU the connectivity and power duties
// take at rest against NetworkManager, BlueZ and UPower mocks on a bus of the benchmark's own.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "../tests/support/child_process.h"
#include "process_cpu.h"
#include "../tests/support/private_bus.h"
#include "../tests/support/recording_shell.h"
#include "app/system/system_feature.h"
#include "platform/linux/gdbus_calls.h"
#include "platform/linux/system_linux.h"

namespace {

using namespace std::chrono_literals;
using zivo::test::ChildProcess;
using zivo::test::PrivateBus;

void no_wait(std::chrono::milliseconds) {}

struct ManyProcesses {
  std::vector<std::unique_ptr<ChildProcess>> children;
  int listener = -1;
  ManyProcesses() {
    for (int i = 0; i < 300; ++i) children.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"sleep", "600"}));
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    // Timed only once every child runs "sleep": the exec storm is not part of a reading.
    zivo::test::wait_until([&] {
      auto info = zivo::make_proc_system_info();
      for (const auto& child : children) {
        const auto facts = info->process(static_cast<std::uint32_t>(child->pid()));
        if (!facts || facts->name != "sleep") return false;
      }
      return true;
    }, 60s);
  }
  ~ManyProcesses() {
    for (auto& child : children) kill(child->pid(), SIGKILL);
    children.clear();
    close(listener);
  }
};

void SystemTelemetryWith300Processes(benchmark::State& state) {
  ManyProcesses many;
  const bool warm = state.range(0) != 0;
  auto info = zivo::make_proc_system_info();
  zivo::read_system_telemetry(info.get(), nullptr, no_wait);  // as the shared object is after its first call
  std::size_t ports = 0;
  for (auto _ : state) {
    if (!warm) info = zivo::make_proc_system_info();
    const zivo::SystemTelemetry telemetry = zivo::read_system_telemetry(info.get(), nullptr, no_wait);
    ports = telemetry.listening_ports.size();
    benchmark::DoNotOptimize(telemetry);
  }
  state.counters["ports"] = static_cast<double>(ports);
  state.SetLabel(warm ? "owners remembered (the shared object); goal under 5 ms" : "owners found afresh");
}
BENCHMARK(SystemTelemetryWith300Processes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loop with only these two duties, the taskbar showing (350 ms ticks, both duties every 5 s):
// the whole process's CPU over the window.
void ConnectivityAndPowerDutiesCpuAtRest(benchmark::State& state) {
  PrivateBus bus;
  std::vector<std::unique_ptr<ChildProcess>> mocks;
  for (const char* name : {"networkmanager", "bluez5", "upower"}) {
    mocks.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--session", "--template", name},
        std::vector<std::string>{bus.env()}));
  }
  auto connectivity = zivo::make_linux_connectivity(bus.address());
  auto power = zivo::make_linux_power_source({.bus_address = bus.address(), .supplies_folder = "/nonexistent"});
  // Until every mock owns its name.
  const auto owned = [&](const char* name) {
    const auto connection = zivo::gdbus::connect_with_deadline(bus.address(), 1000);
    if (!connection) return false;
    auto reply = zivo::gdbus::call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), 1000);
    gboolean has = FALSE;
    if (reply.reply) g_variant_get(reply.reply.get(), "(b)", &has);
    return has == TRUE;
  };
  if (!zivo::test::wait_until([&] {
        return owned("org.freedesktop.NetworkManager") && owned("org.bluez") && owned("org.freedesktop.UPower");
      })) {
    state.SkipWithError("the mocks did not start");
    return;
  }
  const auto window = std::chrono::seconds(state.range(0));
  double cpu_percent = 0;
  for (auto _ : state) {
    zivo::test::RecordingShell shell;
    zivo::EventBus events(shell);
    zivo::AppState app_state(zivo::default_state());
    app_state.taskbar_enabled = true;
    zivo::StatusPollLoop loop(app_state);
    loop.add_duty(std::make_shared<zivo::ConnectivityStatusDuty>(
        events, [&] { return zivo::read_connectivity(connectivity.get(), power.get()); }));
    loop.add_duty(std::make_shared<zivo::PowerStatusDuty>(events, [&] { return zivo::read_power(power.get()); }));
    cpu_percent = zivo::bench::cpu_percent_while_running(loop, window);
    state.counters["events"] = static_cast<double>(shell.deliveries().size());
  }
  state.counters["cpu_pct_of_one_core"] = cpu_percent;
  state.SetLabel("Zivo's side only (the mocks are other processes)");
}
BENCHMARK(ConnectivityAndPowerDutiesCpuAtRest)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
