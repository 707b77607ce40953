// The System panel's rules: listening ports, rounding, power readings, the pid and action checks,
// the settings allow-list, and the connectivity record.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/system/connectivity.h"
#include "core/system/power_status.h"
#include "core/system/process_end.h"
#include "core/system/system_actions.h"
#include "core/system/telemetry.h"

namespace zivo {
namespace {

// A process table for the lookup; it counts the questions.
struct Processes {
  // Pids map to the facts the lookup returns; a pid missing from the table makes the lookup answer
  // nullopt, as a process that exited between listing and lookup would.
  std::map<std::uint32_t, ProcessFacts> table;
  // Counts every call to the lookup, hits and misses alike, so tests can prove which rows were
  // filtered out before any lookup.
  int asked = 0;
  // The lambda captures this, so the Processes object must outlive every use of the returned
  // lookup; each test keeps it on its own stack for that reason.
  ProcessLookup lookup() {
    return [this](std::uint32_t pid) -> std::optional<ProcessFacts> {
      ++asked;
      const auto found = table.find(pid);
      if (found == table.end()) return std::nullopt;
      return found->second;
    };
  }
};

std::vector<std::uint16_t> ports_of(const std::vector<ListeningPort>& ports) {
  std::vector<std::uint16_t> out;
  for (const auto& p : ports) out.push_back(p.port);
  return out;
}

// Only the row {1024, 900} survives: pid 0 and pid 4 rows go without a lookup, and so do ports 80,
// 443 and 1023, which sit below 1024.
TEST(ListeningPorts, SystemPidsAndPortsAreDroppedBeforeAnyLookup) {
  Processes processes;
  processes.table = {{4, {"System", 0}}, {900, {"node", 50u << 20}}};
  const auto ports = select_listening_ports({{8080, 0}, {8081, 4}, {80, 900}, {443, 900}, {1023, 900}, {1024, 900}},
                                            processes.lookup());
  EXPECT_EQ(ports_of(ports), std::vector<std::uint16_t>{1024});
  // A single question means filtering happens before lookup, and the surviving row costs exactly
  // one lookup.
  EXPECT_EQ(processes.asked, 1);
}

TEST(ListeningPorts, FirstAcceptedRowWinsAPortAndAServiceHostDoesNotBlockIt) {
  Processes processes;
  // The two service-host names differ in case from each other, so the expected drops show the name
  // check ignores case.
  processes.table = {{600, {"SVCHOST.EXE", 0}}, {700, {"python3", 3u << 20}}, {800, {"node", 0}}, {900, {"LsAsS.exe", 0}}};
  // 5000: svchost first (dropped), then python3 (wins), then node (too late).
  const auto ports = select_listening_ports({{5000, 600}, {5000, 700}, {5000, 800}, {6000, 900}, {7000, 800}},
                                            processes.lookup());
  ASSERT_EQ(ports.size(), 2u);
  // 3u << 20 bytes is 3 MiB, reported as memory_mb 3.0.
  EXPECT_EQ(ports[0], (ListeningPort{5000, 700, "python3", 3.0}));
  // Port 6000 is missing because its only row belongs to the mixed-case lsass entry; port 7000
  // keeps node even with zero memory, giving 0.0.
  EXPECT_EQ(ports[1], (ListeningPort{7000, 800, "node", 0.0}));
}

TEST(ListeningPorts, AVanishedProcessIsUnknownWithNoMemory) {
  Processes processes;
  const auto ports = select_listening_ports({{3000, 4242}}, processes.lookup());
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0], (ListeningPort{3000, 4242, "unknown", 0.0}));
}

// Rows arrive as ports 9020 down to 9001 (twenty of them), all for pid 100, which is not in the
// table and so is looked up as unknown.
TEST(ListeningPorts, SortedByPortAndCappedAtTwelve) {
  Processes processes;
  std::vector<TcpListenerRow> rows;
  for (std::uint16_t port = 9020; port > 9000; --port) rows.push_back({port, 100});
  const auto ports = select_listening_ports(rows, processes.lookup());
  // Sorting comes before the cap: the twelve kept are the lowest ports, 9001 through 9012, not the
  // first twelve rows given.
  ASSERT_EQ(ports.size(), 12u);
  EXPECT_EQ(ports.front().port, 9001);
  EXPECT_EQ(ports.back().port, 9012);
}

TEST(TelemetryFigures, RoundingAndUnits) {
  struct Case {
    double got;
    double want;
  };
  // Worked values: 15 GiB + 512 MiB + 4 MiB is about 15.504 GiB, giving 15.5; 1 MiB is about 0.001
  // GiB, giving 0.0; 123,456,789 bytes is about 117.74 MiB, giving 117.7; the 12.35000001 case
  // sits just past the halfway mark, so it must round up to 12.4.
  const Case cases[] = {
      {rounded_percent(12.34), 12.3},
      {rounded_percent(12.35000001), 12.4},
      {gib_rounded(8ull << 30), 8.0},
      {gib_rounded((15ull << 30) + (1ull << 29) + (1ull << 22)), 15.5},
      {gib_rounded(1ull << 20), 0.0},
      {mib_rounded(0), 0.0},
      {mib_rounded((42ull << 20) + (1ull << 19)), 42.5},
      {mib_rounded(123'456'789), 117.7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want);
}

TEST(TelemetryFigures, ProcessorLoadIsTheBusyShareBetweenSamples) {
  // The first fields grow by 50 while the second grow by 200, and 50/200 gives 25 percent.
  EXPECT_DOUBLE_EQ(cpu_percent_between({100, 1000}, {150, 1200}), 25.0);
  EXPECT_DOUBLE_EQ(cpu_percent_between({100, 1000}, {100, 1000}), 0.0) << "no time passed";
  // A negative delta is reported as 0 rather than a negative or wrapped percentage.
  EXPECT_DOUBLE_EQ(cpu_percent_between({500, 1000}, {100, 1200}), 0.0) << "counters went backwards";
}

// Only power is left unset here, so the JSON shows the fixed no-battery power record alongside the
// measured figures.
TEST(TelemetryFigures, RecordKeysInOrderAndDegradedReadings) {
  TelemetryReading reading;
  reading.cpu_before = ProcessorTimes{0, 0};
  reading.cpu_after = ProcessorTimes{123, 1000};
  reading.memory = MemoryTotals{16ull << 30, 6ull << 30};
  reading.own_resident_bytes = 95ull << 20;
  reading.listening_ports = {{5173, 321, "node", 88.2}};
  // Used RAM comes out as 16 GiB minus the 6 GiB second figure, giving 10.0; 123 of 1000 gives
  // 12.3; the dump also fixes the key order the frontend receives.
  EXPECT_EQ(to_json(telemetry_from(reading)).dump(),
            R"({"cpu_percent":12.3,"ram_used_gb":10.0,"ram_total_gb":16.0,"zivo_ram_mb":95.0,)"
            R"("power":{"charging":true,"battery_percent":100,"has_battery":false},)"
            R"("listening_ports":[{"port":5173,"pid":321,"process_name":"node","memory_mb":88.2}]})");
  // Nothing read at all: zeros and the fixed power record, never a failure.
  EXPECT_EQ(telemetry_from(TelemetryReading{}), SystemTelemetry{});
}

TEST(PowerReadings, Windows) {
  struct Case {
    std::uint8_t ac, percent, flag;
    PowerStatus want;
  };
  // Each case lists the AC byte, the percent byte, the flag byte and the expected record; an AC
  // byte of 1 alone means charging, and a percent above 100 is clamped, as 120 becomes 100.
  const Case cases[] = {
      {1, 255, 128, {true, 100, false}},  // a desktop: no battery, unknown percent
      {0, 57, 1, {false, 57, true}},
      {1, 100, 8, {true, 100, true}},     // full and plugged in still counts as charging
      {255, 80, 0, {false, 80, true}},    // AC status unknown is not mains
      {1, 120, 0, {true, 100, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(power_status_from_windows(c.ac, c.percent, c.flag), c.want) << int(c.ac) << " " << int(c.percent);
  }
}

TEST(PowerReadings, UpowerAndPowerSupplies) {
  // The percent 56.6 rounds to 57; with the first flag set, charging comes out false.
  EXPECT_EQ(power_status_from_upower(true, kUpowerBatteryType, true, 56.6), (PowerStatus{false, 57, true}));
  // A reading without the battery type gives the same fixed record as a desktop: charging, 100
  // percent, no battery.
  EXPECT_EQ(power_status_from_upower(false, 0, false, 0), (PowerStatus{true, 100, false}));
  // The percent 140 is clamped to 100.
  EXPECT_EQ(power_status_from_upower(false, kUpowerBatteryType, true, 140), (PowerStatus{true, 100, true}));

  const PowerSupplyFacts ac_off{"Mains", "", "", false, std::nullopt, std::nullopt};
  const PowerSupplyFacts ac_on{"Mains", "", "", true, std::nullopt, std::nullopt};
  const PowerSupplyFacts battery{"Battery", "", "Discharging", std::nullopt, true, 41};
  // The same battery facts as the battery below, except for the "Device" second field, which marks
  // it as a peripheral's battery.
  const PowerSupplyFacts mouse{"Battery", "Device", "Discharging", std::nullopt, true, 5};
  EXPECT_EQ(power_status_from_supplies({}), kPowerUnknown) << "a desktop has no supplies";
  EXPECT_EQ(power_status_from_supplies({ac_off, battery}), (PowerStatus{false, 41, true}));
  EXPECT_EQ(power_status_from_supplies({ac_on, battery}), (PowerStatus{true, 41, true}));
  EXPECT_EQ(power_status_from_supplies({mouse}), kPowerUnknown) << "a mouse's battery is not the system's";
  // With no mains entry at all, charging defaults to false while the battery's own 41 percent is
  // still reported.
  EXPECT_EQ(power_status_from_supplies({battery}), (PowerStatus{false, 41, true})) << "no mains supply listed";
}

TEST(EndingProcesses, PidArgument) {
  // Both ends of the unsigned 32-bit range are accepted.
  EXPECT_EQ(pid_argument(Json(0)).value(), 0u);
  EXPECT_EQ(pid_argument(Json(4294967295ull)).value(), 4294967295u);
  // Out-of-range numbers, a numeric string and a null Json are all refused the same way, with
  // kPidArgumentText as the error.
  for (const Json& bad : {Json(-1), Json(4294967296ull), Json(std::numeric_limits<std::int64_t>::min()), Json("12"), Json()}) {
    const auto pid = pid_argument(bad);
    ASSERT_FALSE(pid) << bad.dump();
    EXPECT_EQ(pid.error(), kPidArgumentText);
  }
}

TEST(EndingProcesses, SystemPidsAndZivoItselfAreRefused) {
  // The second argument is zivo's own pid, so 777 is refused next to the system pids listed here.
  for (std::uint32_t pid : {0u, 1u, 2u, 4u, 777u}) EXPECT_TRUE(end_process_refused(pid, 777)) << pid;
  for (std::uint32_t pid : {5u, 778u, 4294967295u}) EXPECT_FALSE(end_process_refused(pid, 777)) << pid;
  // Only a successful end gives no text; each failure outcome maps to a fixed message for the
  // caller.
  EXPECT_EQ(end_process_failure_text(EndProcessOutcome::kEnded), std::nullopt);
  EXPECT_EQ(end_process_failure_text(EndProcessOutcome::kNotFound), "Process not found");
  EXPECT_EQ(end_process_failure_text(EndProcessOutcome::kFailed), "Failed to terminate process (may require elevation)");
}

TEST(PowerActions, OnlyTheExactLowerCaseWords) {
  EXPECT_EQ(power_action_named("sleep"), PowerAction::kSleep);
  EXPECT_EQ(power_action_named("restart"), PowerAction::kRestart);
  EXPECT_EQ(power_action_named("shutdown"), PowerAction::kShutdown);
  // The six-character view holds "sleep" plus an embedded nul, so matching must compare the whole
  // view rather than stop at the nul the way a C string would.
  for (std::string_view near : std::initializer_list<std::string_view>{"Sleep", "SHUTDOWN", " restart", "shutdown ", "shut down", "hibernate", "",
                                std::string_view("sleep\0", 6), "sleep\n"}) {
    EXPECT_EQ(power_action_named(near), std::nullopt) << near;
  }
  // The unsupported message repeats the input exactly as given, capital letter included.
  EXPECT_EQ(unsupported_power_action_text("Sleep"), "Unsupported power action: Sleep");
  EXPECT_EQ(power_action_failure_text(PowerAction::kSleep, "denied"), "Failed to sleep PC: denied");
  EXPECT_EQ(power_action_failure_text(PowerAction::kRestart, "denied"), "Failed to restart PC: denied");
  // Shutdown is worded as "shut down" in the message, not the enum's name.
  EXPECT_EQ(power_action_failure_text(PowerAction::kShutdown, "denied"), "Failed to shut down PC: denied");
}

TEST(SettingsAddresses, ExactlyTheFiveAndEachHasAGnomePanel) {
  // Every listed address must pass the allow-list and also map to a GNOME panel, so the two checks
  // cannot drift apart.
  for (std::string_view allowed : kSettingsAddresses) {
    EXPECT_TRUE(settings_address_allowed(allowed)) << allowed;
    EXPECT_TRUE(gnome_settings_panel(allowed).has_value()) << allowed;
  }
  // The GNOME panel name is the text after the "ms-settings:" prefix in this case.
  EXPECT_EQ(gnome_settings_panel("ms-settings:sound"), "sound");
  // Near misses cover case changes, surrounding whitespace, control bytes, an embedded nul (18
  // bytes in all), an empty suffix, an unlisted page, a different scheme and an appended command;
  // each must fail both checks.
  for (std::string_view near : std::initializer_list<std::string_view>{"ms-settings:display", "MS-SETTINGS:SOUND", "ms-settings:Sound", "ms-settings:sound ",
                                " ms-settings:sound", "ms-settings:sound\n", "ms-settings:sound\t", "ms-settings:",
                                std::string_view("ms-settings:sound\0", 18), "ms-settings:bluetooth\x1b", "file:///etc/passwd",
                                "ms-settings:network-wifi;calc", ""}) {
    EXPECT_FALSE(settings_address_allowed(near)) << near;
    EXPECT_EQ(gnome_settings_panel(near), std::nullopt) << near;
  }
}

TEST(Connectivity, RecordFromPlatformFacts) {
  // A signal of 140 is expected to be clamped to 100 in the record.
  WifiFacts wifi{true, WifiConnection{"CafeNet", 140}};
  // Names are trimmed, blank ones dropped, and the repeated "Buds" kept only once at its first
  // position, which leaves Buds, Mouse, Keys.
  BluetoothFacts bluetooth{true, {"  Buds  ", "", "Mouse", "Buds", " \t ", "Keys"}};
  const ConnectivityStatus status = connectivity_status(wifi, bluetooth, {false, 64, true});
  EXPECT_EQ(to_json(status).dump(),
            R"({"wifi_available":true,"wifi_enabled":true,"wifi_connected":true,"wifi_ssid":"CafeNet","wifi_signal":100,)"
            R"("bluetooth_enabled":true,"bluetooth_devices":["Buds","Mouse","Keys"],)"
            R"("power":{"charging":false,"battery_percent":64,"has_battery":true}})");
}

TEST(Connectivity, NoAdapterOrRadioGivesTheOffRecord) {
  // Default-constructed wifi and bluetooth facts stand for a missing adapter or radio.
  const ConnectivityStatus status = connectivity_status({}, {}, kPowerUnknown);
  EXPECT_FALSE(status.wifi_available);
  EXPECT_FALSE(status.wifi_enabled);
  EXPECT_FALSE(status.wifi_connected);
  EXPECT_EQ(status.wifi_ssid, "");
  EXPECT_EQ(status.wifi_signal, 0);
  EXPECT_FALSE(status.bluetooth_enabled);
  EXPECT_TRUE(status.bluetooth_devices.empty());
  // An interface without a readable link is available but not connected.
  EXPECT_FALSE(connectivity_status({true, std::nullopt}, {}, kPowerUnknown).wifi_connected);
}

TEST(Connectivity, SsidIsCutAt32BytesAndInvalidBytesReplaced) {
  // The 31 'a' bytes plus the two-byte é reach 33 bytes, so a 32-byte cut splits the é and leaves
  // a lone lead byte.
  const std::string long_ssid = std::string(31, 'a') + "\xC3\xA9" + "tail";  // "é" straddles byte 32
  // The lone byte becomes U+FFFD (three bytes), so the result is 34 bytes long: the cut happens
  // before the repair.
  EXPECT_EQ(connectivity_status({true, WifiConnection{long_ssid, 50}}, {}, kPowerUnknown).wifi_ssid,
            std::string(31, 'a') + "\xEF\xBF\xBD");
  // A Latin-1 é byte is not valid UTF-8 and is replaced the same way.
  EXPECT_EQ(connectivity_status({true, WifiConnection{"Caf\xE9", 50}}, {}, kPowerUnknown).wifi_ssid, "Caf\xEF\xBF\xBD");
}

TEST(Connectivity, AtMostEightDistinctDevices) {
  BluetoothFacts bluetooth{true, {}};
  // Nine distinct names, "Device 1" through "Device 9".
  for (int i = 1; i <= 9; ++i) bluetooth.connected_names.push_back("Device " + std::to_string(i));
  const auto devices = connectivity_status({}, bluetooth, kPowerUnknown).bluetooth_devices;
  ASSERT_EQ(devices.size(), 8u);
  // The first eight are kept in order and the ninth is dropped.
  EXPECT_EQ(devices.back(), "Device 8");
}

// A taskbar that shows is also marked enabled, so each view is consistent with a running taskbar.
StatusLoopView view_at(std::uint64_t total_ms, int tick_ms, bool taskbar_showing, bool notch_asleep) {
  StatusLoopView view;
  view.total_ms = total_ms;
  view.tick_ms = tick_ms;
  view.taskbar_showing = taskbar_showing;
  view.flags.taskbar_enabled = taskbar_showing;
  view.flags.notch_asleep = notch_asleep;
  return view;
}

TEST(ConnectivityDuty, RunsEveryFiveSecondsOnlyWhileTheTaskbarShows) {
  // At 5000 ms the run lands on the five-second mark and the taskbar shows, so the duty runs.
  EXPECT_TRUE(connectivity_duty_due(view_at(5000, 350, true, false)));
  EXPECT_FALSE(connectivity_duty_due(view_at(5000, 1000, false, false)));
  // 4900 ms has not reached the five-second mark, so it is not due even with the taskbar showing.
  EXPECT_FALSE(connectivity_duty_due(view_at(4900, 350, true, false)));
}

TEST(ConnectivityDuty, SendsWhatTheTaskbarShowsWhenItChanges) {
  // The memory starts empty, so the first status counts as a change; each call that reports a
  // change also stores what was sent.
  ConnectivityDutyMemory memory;
  ConnectivityStatus status = connectivity_status({true, WifiConnection{"Home", 70}}, {true, {"Buds"}}, {true, 80, true});
  EXPECT_TRUE(connectivity_changed(memory, status)) << "nothing sent yet";
  EXPECT_FALSE(connectivity_changed(memory, status));

  ConnectivityStatus only_flags = status;
  only_flags.wifi_available = false;
  only_flags.power.has_battery = false;
  // Wifi availability and battery presence alone stay out of the comparison, so flipping them
  // reports no change.
  EXPECT_FALSE(connectivity_changed(memory, only_flags)) << "availability and battery presence alone are not news";

  for (auto change : std::vector<std::function<void(ConnectivityStatus&)>>{
           [](ConnectivityStatus& s) { s.wifi_signal = 71; },
           [](ConnectivityStatus& s) { s.wifi_ssid = "Office"; },
           [](ConnectivityStatus& s) { s.wifi_connected = false; },
           [](ConnectivityStatus& s) { s.bluetooth_enabled = false; },
           [](ConnectivityStatus& s) { s.bluetooth_devices.push_back("Mouse"); },
           [](ConnectivityStatus& s) { s.power.battery_percent = 79; },
           [](ConnectivityStatus& s) { s.power.charging = false; },
       }) {
    ConnectivityStatus changed = status;
    change(changed);
    // Each altered field is news; passing status back then counts as a change too, and it leaves
    // the memory holding status for the next round.
    EXPECT_TRUE(connectivity_changed(memory, changed));
    EXPECT_TRUE(connectivity_changed(memory, status));
  }
  // Field boundaries cannot blur: "a:1" with signal 2 is not "a" with ":1:2".
  ConnectivityStatus colon = status;
  // The memory holds status at this point, so the only difference is the ssid text, which already
  // contains the signal's digits.
  colon.wifi_ssid = "Home:70";
  EXPECT_TRUE(connectivity_changed(memory, colon));
}

TEST(PowerDuty, PrimesInTheFirstIterationThenChecksEveryFiveSecondsWhileTheNotchIsAwake) {
  PowerDutyMemory memory;
  // The first iteration (total equal to tick) is due even while the notch sleeps, so the memory
  // gets its first reading.
  EXPECT_TRUE(power_duty_due(memory, view_at(1200, 1200, false, true))) << "primes even while asleep";
  EXPECT_FALSE(power_changed(memory, {false, 50, true})) << "the first reading only primes";
  // 350 ms after priming is not a five-second mark, so no check.
  EXPECT_FALSE(power_duty_due(memory, view_at(1350, 350, false, false)));
  EXPECT_TRUE(power_duty_due(memory, view_at(5000, 1000, false, false)));
  EXPECT_FALSE(power_duty_due(memory, view_at(5000, 1200, false, true))) << "not while the notch sleeps";

  // A drop from 50 to 40 percent with the plug unchanged is not reported.
  EXPECT_FALSE(power_changed(memory, {false, 40, true})) << "only plugging in or out counts";
  // Each call stores its reading, so only a flip of charging from the last reading counts: false
  // to true here, then true to false below.
  EXPECT_TRUE(power_changed(memory, {true, 40, true}));
  EXPECT_FALSE(power_changed(memory, {true, 41, true}));
  EXPECT_TRUE(power_changed(memory, {false, 41, true}));
}

}  // namespace
}  // namespace zivo
