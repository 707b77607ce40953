// The System panel's Win32 adapters under Wine: real figures from the system calls, the "off"
// records where Wine has no WLAN interface and no Bluetooth radio, and taskkill ending a child.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/system/system_readings.h"
#include "ports/system.h"

namespace zivo {
namespace {

TEST(Win32System, TelemetryFiguresAndTheOffConnectivityRecord) {
  SystemAdapters adapters = make_system_adapters();
  const SystemTelemetry telemetry = read_system_telemetry(adapters.info.get(), adapters.power.get(), sleep_for_sample);
  EXPECT_GT(telemetry.ram_total_gb, 0);
  EXPECT_GT(telemetry.zivo_ram_mb, 0) << "the test program's own working set";
  EXPECT_GE(telemetry.cpu_percent, 0);
  EXPECT_LE(telemetry.cpu_percent, 100);

  const auto own = adapters.info->process(adapters.info->own_pid());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->name, "zivo_windows_tests.exe");

  // Wine has neither: the commands answer the record of a machine without them, not an error.
  const ConnectivityStatus status = read_connectivity(adapters.connectivity.get(), adapters.power.get());
  EXPECT_FALSE(status.wifi_available);
  EXPECT_FALSE(status.wifi_connected);
  EXPECT_EQ(status.wifi_ssid, "");
  EXPECT_FALSE(status.bluetooth_enabled);
  EXPECT_TRUE(status.bluetooth_devices.empty());
}

TEST(Win32System, TaskkillEndsAChildAndAGoneProcessIsNotFound) {
  SystemAdapters adapters = make_system_adapters();
  wchar_t command[] = L"cmd.exe /c ping -n 60 127.0.0.1";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child));
  EXPECT_EQ(adapters.processes->end_process(child.dwProcessId), EndProcessOutcome::kEnded);
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(adapters.processes->end_process(child.dwProcessId), EndProcessOutcome::kNotFound);
}

}  // namespace
}  // namespace zivo
