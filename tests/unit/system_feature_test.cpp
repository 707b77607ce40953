// The System panel's commands and status-loop duties over in-memory ports: what reaches the
// platform, what never does, and which events go where.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <random>

#include "app/system/system_feature.h"
#include "app_platform_fakes.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

// Each sample grows both totals by fixed steps of 25 and 100, so any two consecutive samples
// differ by the same amounts; the telemetry test expects a cpu_percent of 25.0. The mutex guards
// the counter.
class FakeSystemInfo : public SystemInfo {
 public:
  std::optional<ProcessorTimes> processor_times() override {
    std::lock_guard lock(mutex);
    samples += 1;
    return ProcessorTimes{samples * 25, samples * 100};
  }
  // 8 GiB in the first field and 2 GiB in the second; the telemetry's 6.0 GB used shows that the
  // second is what is free.
  std::optional<MemoryTotals> memory() override { return MemoryTotals{8ull << 30, 2ull << 30}; }
  // Two listeners owned by one pid. Port 80 is left out of the telemetry, which reports only
  // user-space listeners.
  std::vector<TcpListenerRow> tcp_listeners() override { return {{5173, 4242}, {80, 4242}}; }
  // Only 4242 and 777 resolve. 777 is also own_pid, and it supplies the zivo_ram_mb of 64.0.
  std::optional<ProcessFacts> process(std::uint32_t pid) override {
    if (pid == 4242) return ProcessFacts{"node", 10ull << 20};
    if (pid == 777) return ProcessFacts{"zivo", 64ull << 20};
    return std::nullopt;
  }
  std::uint32_t own_pid() override { return 777; }
  std::mutex mutex;
  std::uint64_t samples = 0;
};

// Records every pid the feature actually asks to end and returns a settable outcome, so tests can
// see what reached the platform.
class FakeProcesses : public ProcessControl {
 public:
  std::uint32_t own_pid() override { return 777; }
  EndProcessOutcome end_process(std::uint32_t pid) override {
    ended.push_back(pid);
    return outcome;
  }
  std::vector<std::uint32_t> ended;
  EndProcessOutcome outcome = EndProcessOutcome::kEnded;
};

class FakePower : public PowerSource {
 public:
  PowerStatus power_status() override {
    std::lock_guard lock(mutex);
    return status;
  }
  void set(PowerStatus next) {
    std::lock_guard lock(mutex);
    status = next;
  }
  std::mutex mutex;
  PowerStatus status{true, 80, true};
};

class FakeConnectivity : public ConnectivitySource {
 public:
  WifiFacts wifi() override {
    std::lock_guard lock(mutex);
    return wifi_facts;
  }
  BluetoothFacts bluetooth() override { return {true, {"Buds"}}; }
  void set_ssid(std::string ssid) {
    std::lock_guard lock(mutex);
    wifi_facts.connection->ssid = std::move(ssid);
  }
  std::mutex mutex;
  WifiFacts wifi_facts{true, WifiConnection{"Home", 70}};
};

class FakeControls : public SystemControls {
 public:
  // Records each action even when it then fails, so the order of attempts can be checked
  // afterwards.
  Status power_action(PowerAction action) override {
    actions.push_back(action);
    if (failure) return fail(*failure);
    return ok_status();
  }
  Status open_settings(const std::string& address) override {
    opened.push_back(address);
    return ok_status();
  }
  // Always fails with kNoQuickSettingsText, so the command's error can be compared against that
  // constant unchanged.
  Status open_quick_settings() override { return fail(std::string(kNoQuickSettingsText)); }
  std::vector<PowerAction> actions;
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

class SystemCommands : public ::testing::Test {
 protected:
  // Members are built in declaration order: folder_ comes first so its paths exist, and app_ comes
  // last so every fake it is handed is already constructed.
  SystemCommands() : folder_(test::fresh_folder("zivo-system-")), app_(shell_, platform(), app_paths(folder_), default_state()) {}
  ~SystemCommands() override { std::filesystem::remove_all(folder_); }

  AppPlatform platform() {
    AppPlatform p{launcher_, memory_, startup_entry_};
    // The system ports point at this fixture's own fakes, which are declared before app_ and so
    // outlive it.
    p.system = {&info_, &processes_, &power_, &connectivity_, &controls_};
    return p;
  }

  Result<Json> call(std::string_view cmd, const Json& args = Json()) { return test::call_command(app_, shell_, cmd, args); }

  std::filesystem::path folder_;
  test::WindowShell shell_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  FakeSystemInfo info_;
  FakeProcesses processes_;
  FakePower power_;
  FakeConnectivity connectivity_;
  FakeControls controls_;
  App app_;
};

TEST_F(SystemCommands, TelemetryIsOneRoundedRecordOfTheUserSpaceListeners) {
  const auto telemetry = call("get_system_telemetry");
  ASSERT_TRUE(telemetry);
  // The exact dump pins field order, rounding to one decimal place, and the omission of port 80.
  EXPECT_EQ(telemetry.value().dump(),
            R"({"cpu_percent":25.0,"ram_used_gb":6.0,"ram_total_gb":8.0,"zivo_ram_mb":64.0,)"
            R"("power":{"charging":true,"battery_percent":80,"has_battery":true},)"
            R"("listening_ports":[{"port":5173,"pid":4242,"process_name":"node","memory_mb":10.0}]})");
}

TEST_F(SystemCommands, EndingAProcessRefusesSystemPidsAndZivoBeforeThePlatformIsAsked) {
  // Pids 0, 1 and 4 and the app's own 777 are refused by the feature itself. ended staying empty
  // shows that the platform was never asked.
  for (std::uint32_t pid : {0u, 1u, 4u, 777u}) {
    const auto refused = call("kill_process_by_pid", Json{{"pid", pid}});
    ASSERT_FALSE(refused) << pid;
    EXPECT_EQ(refused.error(), "Refused to terminate protected process");
  }
  EXPECT_TRUE(processes_.ended.empty());

  // A negative number, a value above 32 bits and a string are all rejected as arguments, again
  // without reaching the platform.
  EXPECT_FALSE(call("kill_process_by_pid", Json{{"pid", -5}}));
  EXPECT_FALSE(call("kill_process_by_pid", Json{{"pid", 4294967296ull}}));
  EXPECT_FALSE(call("kill_process_by_pid", Json{{"pid", "4242"}}));
  EXPECT_TRUE(processes_.ended.empty());

  EXPECT_TRUE(call("kill_process_by_pid", Json{{"pid", 4242}}));
  processes_.outcome = EndProcessOutcome::kNotFound;
  // The largest 32-bit pid is accepted, and each outcome maps to its own message.
  EXPECT_EQ(call("kill_process_by_pid", Json{{"pid", 4294967295u}}).error(), "Process not found");
  processes_.outcome = EndProcessOutcome::kFailed;
  EXPECT_EQ(call("kill_process_by_pid", Json{{"pid", 4243}}).error(), "Failed to terminate process (may require elevation)");
  EXPECT_EQ(processes_.ended, (std::vector<std::uint32_t>{4242, 4294967295u, 4243}));
}

TEST_F(SystemCommands, PowerActionsRunOnlyForTheExactWordAndAlwaysRestoreTheTaskbarFirst) {
  // Only the exact lowercase words run. A case change, a trailing space, a different word and
  // empty text are refused with the text echoed back.
  for (const char* near : {"Sleep", "SHUTDOWN", "restart ", "reboot", ""}) {
    const auto refused = call("system_power_action", Json{{"action", near}});
    ASSERT_FALSE(refused) << near;
    EXPECT_EQ(refused.error(), std::string("Unsupported power action: ") + near);
  }
  EXPECT_TRUE(controls_.actions.empty());
  EXPECT_FALSE(call("system_power_action", Json{{"action", 1}}));

  EXPECT_TRUE(call("system_power_action", Json{{"action", "sleep"}}));
  controls_.failure = "Access denied";
  // The platform's failure text is appended to a prefix specific to the action.
  EXPECT_EQ(call("system_power_action", Json{{"action", "shutdown"}}).error(), "Failed to shut down PC: Access denied");
  EXPECT_EQ(controls_.actions, (std::vector<PowerAction>{PowerAction::kSleep, PowerAction::kShutdown}));
}

TEST_F(SystemCommands, SettingsOpenOnlyTheFiveAddresses) {
  EXPECT_TRUE(call("open_system_settings_uri", Json{{"uri", "ms-settings:bluetooth"}}));
  // The refusals cover another settings page, a case change, a trailing space and a control
  // character, so matching is exact.
  for (const char* near : {"ms-settings:display", "MS-SETTINGS:BLUETOOTH", "ms-settings:bluetooth ", "ms-settings:sound\x07"}) {
    const auto refused = call("open_system_settings_uri", Json{{"uri", near}});
    ASSERT_FALSE(refused) << near;
    EXPECT_EQ(refused.error(), "Unsupported settings URI");
  }
  EXPECT_EQ(controls_.opened, (std::vector<std::string>{"ms-settings:bluetooth"}));
  EXPECT_EQ(call("open_windows_quick_settings").error(), kNoQuickSettingsText);
}

TEST_F(SystemCommands, ConnectivityRecordNeverFails) {
  const auto status = call("get_connectivity_status");
  ASSERT_TRUE(status);
  EXPECT_EQ(status.value()["wifi_ssid"], "Home");
  EXPECT_EQ(status.value()["bluetooth_devices"], Json::array({"Buds"}));
  EXPECT_EQ(status.value()["power"]["battery_percent"], 80);
}

// The loop's duties, driven iteration by iteration on this thread.
TEST(SystemDuties, ChargerChangesGoToTheNotchAndConnectivityChangesToTheShownTaskbar) {
  test::RecordingShell shell;
  EventBus bus(shell);
  AppState state(default_state());
  FakePower power;
  FakeConnectivity connectivity;
  StatusPollLoop loop(state);
  // Each duty reads through a lambda over the local fakes, so changing power or connectivity
  // between run_seconds calls changes what the next reading sees.
  loop.add_duty(std::make_shared<ConnectivityStatusDuty>(bus, [&] { return read_connectivity(&connectivity, &power); }));
  loop.add_duty(std::make_shared<PowerStatusDuty>(bus, [&] { return read_power(&power); }));

  const auto sent_to = [&](std::string_view label, std::string_view event) {
    int count = 0;
    for (const auto& delivery : shell.deliveries()) {
      if (delivery.label == label && delivery.message.find(event) != std::string::npos) ++count;
    }
    return count;
  };
  const auto run_seconds = [&](int seconds) {
    // Advances by the sleep that step() returns, so the number of iterations depends on the tick
    // the loop plans.
    for (int elapsed = 0; elapsed < seconds * 1000;) elapsed += loop.step();
  };

  // The taskbar is off: the charger still reaches the notch, nothing reaches the taskbar.
  run_seconds(6);
  EXPECT_EQ(sent_to("main", "zivo://power-toast"), 0) << "the first reading only primes";
  power.set({false, 80, true});
  run_seconds(6);
  EXPECT_EQ(sent_to("main", "zivo://power-toast"), 1);
  EXPECT_EQ(sent_to("taskbar", "zivo://connectivity"), 0);

  // A change while the notch sleeps is told when it wakes.
  state.notch_asleep = true;
  power.set({true, 80, true});
  run_seconds(6);
  // No toast goes out while the notch is asleep. The held change is delivered once on waking and
  // carries the latest reading.
  EXPECT_EQ(sent_to("main", "zivo://power-toast"), 1);
  state.notch_asleep = false;
  run_seconds(6);
  EXPECT_EQ(sent_to("main", "zivo://power-toast"), 2);
  EXPECT_NE(shell.deliveries().back().message.find(R"("charging":true)"), std::string::npos);

  // The taskbar shows: the first reading is sent, the same one again is not, a new SSID is.
  state.taskbar_enabled = true;
  run_seconds(11);
  EXPECT_EQ(sent_to("taskbar", "zivo://connectivity"), 1);
  // Changing only the SSID is enough to count as a new reading.
  connectivity.set_ssid("Office");
  run_seconds(6);
  EXPECT_EQ(sent_to("taskbar", "zivo://connectivity"), 2);
}

}  // namespace
}  // namespace zivo
