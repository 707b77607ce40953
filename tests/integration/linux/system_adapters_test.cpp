// The System panel's Linux adapters against the real kernel and the stand-in system bus of
// scripts/test-peers.sh, where NetworkManager, BlueZ, UPower and logind are python3-dbusmock
// templates: a power action here reaches logind's mock, never this machine.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "../../support/child_process.h"
#include "../../support/test_peers.h"
#include "app/system/system_readings.h"
#include "platform/linux/gdbus_calls.h"
#include "platform/linux/system_linux.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::wait_until;

constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";
constexpr int kMockCallTimeoutMs = 5000;

// A listening IPv4 socket on a free loopback port, owned by this process.
class Listener {
 public:
  // Binding to port 0 (the value-initialised `sin_port`) lets the kernel pick a free loopback
  // port, and `getsockname` reads the chosen one back. On any failure the test is marked failed
  // but goes on, with `port_` left at 0.
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The `||` chain stops at the first failing step. `length` serves as input to `bind` and as
    // in/out size for `getsockname`.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no listening socket";
      return;
    }
    // `sin_port` is in network byte order, so it is converted before rows from the system info are
    // compared with it.
    port_ = ntohs(address.sin_port);
  }
  // The socket is closed only if one was created; until then it stays listening, so it shows in
  // every listing taken during the test.
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Returns the pid of the first row whose port matches, or nullopt when no row does.
std::optional<std::uint32_t> owner_of(const std::vector<TcpListenerRow>& rows, std::uint16_t port) {
  for (const auto& row : rows) {
    if (row.port == port) return row.pid;
  }
  return std::nullopt;
}

// A Python child that ignores SIGTERM and says when it is ready.
std::vector<std::string> stubborn_child(const std::filesystem::path& ready) {
  // The script ignores SIGTERM before it creates the ready file. Once the file exists, a SIGTERM
  // can no longer end the child. `sys.argv[1]` is the path passed after the script.
  return {"/usr/bin/python3", "-c",
          "import signal, sys, time\n"
          "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
          "open(sys.argv[1], 'w').close()\n"
          "time.sleep(60)\n",
          ready.string()};
}

// Only a path is made, not a file. The random suffix keeps runs that share the temp folder from
// colliding.
std::filesystem::path temp_file(const std::string& stem) {
  std::random_device random;
  return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(random()));
}

TEST(ProcSystemInfo, FiguresAndTheTestsOwnListeningSocket) {
  const auto info = make_proc_system_info();
  const Listener listener;
  const auto rows = info->tcp_listeners();
  EXPECT_EQ(owner_of(rows, listener.port()), static_cast<std::uint32_t>(getpid()));

  // Asked again, the remembered holder answers the same.
  EXPECT_EQ(owner_of(info->tcp_listeners(), listener.port()), static_cast<std::uint32_t>(getpid()));

  const auto own = info->process(info->own_pid());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->name, "zivo_integratio") << "the kernel keeps 15 bytes of the name";
  // At least 1 MiB (1u << 20 = 1048576 bytes) resident, as a plain sanity floor for a running test
  // binary.
  EXPECT_GT(own->resident_bytes, 1u << 20);
  const auto memory = info->memory();
  ASSERT_TRUE(memory);
  // Available memory can never reach the total on a live system, so this checks that the two
  // figures were not swapped.
  EXPECT_GT(memory->total_bytes, memory->available_bytes);

  // A null second argument runs the telemetry with no other source; the percentage must still land
  // in 0..100.
  const SystemTelemetry telemetry = read_system_telemetry(info.get(), nullptr, sleep_for_sample);
  EXPECT_GT(telemetry.ram_total_gb, 0);
  EXPECT_GT(telemetry.zivo_ram_mb, 1);
  EXPECT_GE(telemetry.cpu_percent, 0);
  EXPECT_LE(telemetry.cpu_percent, 100);
}

// The child binds port 0, writes the port to a `.tmp` file and renames it into place. A reader
// polling for the final name therefore never sees a half-written number.
TEST(ProcSystemInfo, AChildsListeningSocketShowsWithTheChildsPid) {
  const auto ready = temp_file("zivo-listener");
  ChildProcess child({"/usr/bin/python3", "-c",
                      "import socket, sys, time\n"
                      "s = socket.socket()\n"
                      "s.bind(('127.0.0.1', 0))\n"
                      "s.listen()\n"
                      "open(sys.argv[1] + '.tmp', 'w').write(str(s.getsockname()[1]))\n"
                      "import os; os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
                      "time.sleep(60)\n",
                      ready.string()});
  ASSERT_TRUE(child.started());
  // The file is read only once it exists. Before that, the port is unknown and the socket may not
  // be listening yet.
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(ready); }));
  std::ifstream in(ready);
  int port = 0;
  in >> port;
  std::filesystem::remove(ready);

  const auto info = make_proc_system_info();
  // A fresh info object is made after the child listens, so the socket's owner is looked up from
  // the current /proc contents.
  EXPECT_EQ(owner_of(info->tcp_listeners(), static_cast<std::uint16_t>(port)), static_cast<std::uint32_t>(child.pid()));
  const auto facts = info->process(static_cast<std::uint32_t>(child.pid()));
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->name, "python3");
}

TEST(SignalProcessControl, EndsAChildAndKillsOneThatIgnoresTheRequest) {
  const auto control = make_signal_process_control();

  ChildProcess polite({"sleep", "60"});
  ASSERT_TRUE(polite.started());
  // SIGTERM ends `sleep`, and `wait_exit` reports a signal death as 128 + signal, here 128 + 15 =
  // 143.
  EXPECT_EQ(control->end_process(static_cast<std::uint32_t>(polite.pid())), EndProcessOutcome::kEnded);
  EXPECT_EQ(polite.wait_exit(2s), 128 + SIGTERM);

  const auto ready = temp_file("zivo-stubborn");
  ChildProcess stubborn(stubborn_child(ready));
  // Waiting for the ready file matters: a SIGTERM sent before the child ignores it would end the
  // child and never exercise the escalation to SIGKILL.
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(ready); }));
  std::filesystem::remove(ready);
  EXPECT_EQ(control->end_process(static_cast<std::uint32_t>(stubborn.pid())), EndProcessOutcome::kEnded);
  // 128 + 9 = 137 shows the child died of SIGKILL, and `end_process` still reports it as ended.
  EXPECT_EQ(stubborn.wait_exit(2s), 128 + SIGKILL);
}

TEST(SignalProcessControl, GoneProcessesAndOutOfRangePidsAreNotFound) {
  const auto control = make_signal_process_control();
  // Exited but not yet waited for: ended already.
  ChildProcess done({"true"});
  // In /proc/<pid>/stat the state letter follows the parenthesised command name, so ") Z " means
  // the child is a zombie: exited but not yet reaped.
  ASSERT_TRUE(wait_until([&] {
    std::ifstream stat("/proc/" + std::to_string(done.pid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    return line.find(") Z ") != std::string::npos;
  }));
  // A zombie cannot be signalled into ending, so it counts as already gone.
  EXPECT_EQ(control->end_process(static_cast<std::uint32_t>(done.pid())), EndProcessOutcome::kNotFound);
  // The pid is kept before reaping, so it can be tried again once the zombie is gone.
  const auto reaped = static_cast<std::uint32_t>(done.pid());
  done.wait_exit(2s);
  EXPECT_EQ(control->end_process(reaped), EndProcessOutcome::kNotFound);
  // Passed to `kill`, -1 would signal every process the caller may signal, and 0 the caller's
  // whole process group. Both pids must therefore come back as not found.
  EXPECT_EQ(control->end_process(4294967295u), EndProcessOutcome::kNotFound) << "as a pid_t this would be -1";
  EXPECT_EQ(control->end_process(0), EndProcessOutcome::kNotFound);
}

TEST(SignalProcessControl, AnotherUsersProcessGivesTheElevationFailure) {
  // The lookup must succeed even when the test later skips, so a missing `nobody` account shows as
  // a failure.
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // Only root may switch to another user's ids; a non-root run cannot build the scenario.
  if (getuid() != 0) GTEST_SKIP() << "needs root to act as nobody";

  // Root's child, ended from a process that has become nobody.
  ChildProcess target({"sleep", "60"});
  ASSERT_TRUE(target.started());
  // The helper process drops to nobody and tries to end root's child, which the kernel refuses
  // with a permission error.
  const pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    // `setgid` must come first: once the uid is nobody, changing the gid would be refused. Exit 90
    // marks a failed drop.
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(90);
    const auto outcome = make_signal_process_control()->end_process(static_cast<std::uint32_t>(target.pid()));
    // Exit 0 means `kFailed`. Any other outcome exits as 91 plus its enum value, so the parent's
    // status tells which outcome came back.
    _exit(outcome == EndProcessOutcome::kFailed ? 0 : 91 + static_cast<int>(outcome));
  }
  int status = 0;
  ASSERT_EQ(waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Signal 0 only checks that the process exists, confirming the refused request left the target
  // untouched.
  EXPECT_EQ(kill(target.pid(), 0), 0) << "the target is still running";
}

// The mocks on the stand-in system bus, shaped through their org.freedesktop.DBus.Mock methods.
class SystemBusMocks : public ::testing::Test {
 protected:
  void SetUp() override {
    ZIVO_REQUIRE_TEST_PEERS();
    // Every mock call in the fixture goes through this one connection, made fresh for each test.
    connection_ = gdbus::connect_with_deadline(gdbus::system_bus_address(), kMockCallTimeoutMs);
    ASSERT_TRUE(connection_) << "stand-in system bus";
  }

  // A call error is recorded as a non-fatal failure naming the method. The reply is moved out of
  // the result and is null when the call failed, so callers check it before use.
  gdbus::VariantPtr mock(const char* service, const char* path, const char* method, GVariant* parameters,
                         const char* interface = kMockInterface) {
    gdbus::CallResult result =
        gdbus::call(connection_.get(), service, path, interface, method, parameters, nullptr, kMockCallTimeoutMs);
    EXPECT_FALSE(result.error) << method << ": " << (result.error ? result.error->message : "");
    return std::move(result.reply);
  }

  void set_property(const char* service, const char* path, const char* interface, const char* name, GVariant* value) {
    // Properties.Set takes (interface, property name, variant value); the floating `value` is
    // consumed by the new tuple.
    mock(service, path, "Set", g_variant_new("(ssv)", interface, name, value), "org.freedesktop.DBus.Properties");
  }

  // How often logind's mock was asked for `method`, and whether every call said interactive false.
  std::pair<int, bool> logind_calls(const char* method) {
    // GetMethodCalls returns a(tav): for each recorded call, a timestamp and its arguments as
    // variants.
    const gdbus::VariantPtr reply =
        mock("org.freedesktop.login1", "/org/freedesktop/login1", "GetMethodCalls", g_variant_new("(s)", method));
    // A failed query reports zero calls and not quiet. With no recorded calls, `quiet` stays true.
    if (!reply) return {0, false};
    GVariantIter* calls = nullptr;
    g_variant_get(reply.get(), "(a(tav))", &calls);
    int count = 0;
    bool quiet = true;
    guint64 when = 0;
    GVariantIter* args = nullptr;
    while (g_variant_iter_next(calls, "(tav)", &when, &args)) {
      ++count;
      GVariant* arg = nullptr;
      bool first = true;
      while (g_variant_iter_next(args, "v", &arg)) {
        // Only the first argument is checked, which is the `interactive` flag for logind's power
        // methods. It must be a boolean and false.
        if (first) quiet = quiet && g_variant_is_of_type(arg, G_VARIANT_TYPE_BOOLEAN) && !g_variant_get_boolean(arg);
        first = false;
        // Each variant taken with "v" is a new reference, and each iterator from "av" or "a(tav)"
        // must be freed.
        g_variant_unref(arg);
      }
      g_variant_iter_free(args);
    }
    g_variant_iter_free(calls);
    return {count, quiet};
  }

  gdbus::Connection connection_;
};

TEST_F(SystemBusMocks, BatteryFollowsUpower) {
  // With the supplies folder pointing nowhere, battery facts can come only from the bus.
  const auto power = make_linux_power_source({.bus_address = "", .supplies_folder = "/nonexistent"});
  EXPECT_EQ(power->power_status(), (PowerStatus{true, 100, false})) << "a desktop: mains, no battery";

  constexpr const char* kUpower = "org.freedesktop.UPower";
  // Type 2 (battery), state 2 (discharging), 56.6 %.
  mock(kUpower, "/org/freedesktop/UPower", "SetupDisplayDevice",
       g_variant_new("(uuddddxxbsu)", 2u, 2u, 56.6, 30.0, 50.0, 10.0, gint64(3600), gint64(0), TRUE, "battery", 1u));
  set_property(kUpower, "/org/freedesktop/UPower", kUpower, "OnBattery", g_variant_new_boolean(TRUE));
  // The display device reports 56.6 %, and the expected 57 shows the percentage is rounded rather
  // than truncated.
  EXPECT_EQ(power->power_status(), (PowerStatus{false, 57, true}));

  // Only OnBattery changes here; the device stays, so the battery and its 57 % remain while mains
  // comes back.
  set_property(kUpower, "/org/freedesktop/UPower", kUpower, "OnBattery", g_variant_new_boolean(FALSE));
  EXPECT_EQ(power->power_status(), (PowerStatus{true, 57, true}));

  // Back to the desktop the other tests expect.
  mock(kUpower, "/org/freedesktop/UPower", "SetupDisplayDevice",
       g_variant_new("(uuddddxxbsu)", 0u, 0u, 0.0, 0.0, 0.0, 0.0, gint64(0), gint64(0), FALSE, "", 1u));
}

TEST_F(SystemBusMocks, WifiAndBluetoothFollowNetworkManagerAndBluez) {
  const auto connectivity = make_linux_connectivity({});
  constexpr const char* kNm = "org.freedesktop.NetworkManager";
  constexpr const char* kBluez = "org.bluez";

  // One Wi-Fi device, activated (100), associated with one access point.
  const gdbus::VariantPtr device =
      mock(kNm, "/org/freedesktop", "AddWiFiDevice", g_variant_new("(ssi)", "zivo_wlan", "wlzivo", 100));
  ASSERT_TRUE(device);
  // AddWiFiDevice replies with a one-element tuple holding the new device's object path; child 0
  // unwraps it.
  const std::string device_path = gdbus::text_value(gdbus::VariantPtr(g_variant_get_child_value(device.get(), 0)).get());
  const gdbus::VariantPtr point =
      mock(kNm, "/org/freedesktop", "AddAccessPoint",
           g_variant_new("(ssssuuuyu)", device_path.c_str(), "zivo_ap", "Zivo Café", "00:11:22:33:44:55", 2u, 2437u,
                         54000u, guchar(82), 0u));
  ASSERT_TRUE(point);
  const std::string point_path = gdbus::text_value(gdbus::VariantPtr(g_variant_get_child_value(point.get(), 0)).get());
  // The template's device lacks the property a real one has.
  mock(kNm, device_path.c_str(), "AddProperty",
       g_variant_new("(ssv)", "org.freedesktop.NetworkManager.Device.Wireless", "ActiveAccessPoint",
                     g_variant_new_object_path(point_path.c_str())));

  // One adapter, two devices, one of them connected.
  mock(kBluez, "/", "AddAdapter", g_variant_new("(ss)", "hci7", "zivo-pc"), "org.bluez.Mock");
  mock(kBluez, "/", "AddDevice", g_variant_new("(sss)", "hci7", "AA:BB:CC:DD:EE:01", "Zivo Buds"), "org.bluez.Mock");
  mock(kBluez, "/", "AddDevice", g_variant_new("(sss)", "hci7", "AA:BB:CC:DD:EE:02", "Zivo Mouse"), "org.bluez.Mock");
  // Only the connected device, "Zivo Buds", is expected in `bluetooth_devices`; the merely paired
  // mouse is left out.
  mock(kBluez, "/", "ConnectDevice", g_variant_new("(ss)", "hci7", "AA:BB:CC:DD:EE:01"), "org.bluez.Mock");

  const ConnectivityStatus status = read_connectivity(connectivity.get(), nullptr);
  EXPECT_TRUE(status.wifi_available);
  EXPECT_TRUE(status.wifi_connected);
  EXPECT_EQ(status.wifi_ssid, "Zivo Café");
  EXPECT_EQ(status.wifi_signal, 82);
  EXPECT_TRUE(status.bluetooth_enabled);
  EXPECT_EQ(status.bluetooth_devices, std::vector<std::string>{"Zivo Buds"});

  // Disconnected: the device stays, the link goes.
  mock(kNm, "/org/freedesktop", "SetDeviceDisconnected", g_variant_new("(s)", device_path.c_str()));
  const ConnectivityStatus after = read_connectivity(connectivity.get(), nullptr);
  EXPECT_TRUE(after.wifi_available);
  EXPECT_FALSE(after.wifi_connected);
  EXPECT_EQ(after.wifi_ssid, "");
}

TEST_F(SystemBusMocks, NoServiceOnTheBusGivesTheOffRecord) {
  // A bus of its own with nothing on it: the adapters read "no interface", "no radio", "no battery".
  const auto socket = temp_file("zivo-empty-bus");
  const std::string address = "unix:path=" + socket.string();
  // A private dbus-daemon on a socket of its own gives the adapters a bus with no services at all.
  ChildProcess bus({"dbus-daemon", "--session", "--nofork", "--address=" + address});
  // Each try connects with a 500 ms deadline, repeating until the daemon accepts connections.
  ASSERT_TRUE(wait_until([&] { return gdbus::connect_with_deadline(address, 500) != nullptr; }));
  const auto connectivity = make_linux_connectivity(address);
  const auto power = make_linux_power_source({.bus_address = address, .supplies_folder = "/nonexistent"});
  // Both reads must equal the record built from empty inputs and unknown power.
  EXPECT_EQ(read_connectivity(connectivity.get(), power.get()), connectivity_status({}, {}, kPowerUnknown));
  // The daemon is stopped before its socket file is removed.
  bus.stop();
  std::filesystem::remove(socket);
}

TEST_F(SystemBusMocks, PowerActionsReachLogindWithoutAskingTheUserAgain) {
  const auto controls = make_linux_system_controls({});
  // The mock's call log outlives single tests, so the Suspend count is compared against the count
  // taken before.
  const auto before = logind_calls("Suspend");
  EXPECT_TRUE(controls->power_action(PowerAction::kSleep));
  EXPECT_TRUE(controls->power_action(PowerAction::kRestart));
  const auto suspends = logind_calls("Suspend");
  EXPECT_EQ(suspends.first, before.first + 1);
  EXPECT_TRUE(suspends.second) << "interactive false";
  // For Reboot, only at least one recorded call is required, since no earlier count was taken.
  EXPECT_GE(logind_calls("Reboot").first, 1);
}

TEST(LinuxSettings, PagesOpenThroughTheSettingsProgramOrFailClearly) {
  const auto record = temp_file("zivo-settings");
  const auto program = temp_file("zivo-settings-app");
  {
    // The script writes its arguments to a `.tmp` file and renames it, so the poll below reads a
    // complete file. The block closes the stream before the file is made executable and run.
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record.string() << ".tmp\" && mv \"" << record.string()
           << ".tmp\" \"" << record.string() << "\"\n";
  }
  // `owner_all` gives the owner read, write and execute, so the script can be launched directly.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  const auto controls = make_linux_system_controls({.bus_address = "", .settings_app = program.string()});
  EXPECT_TRUE(controls->open_settings("ms-settings:batterysaver"));
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(record); }));
  std::ifstream in(record);
  std::string argument;
  std::getline(in, argument);
  // The script writes one argument per line; the first line shows that the battery-saver page is
  // opened as the `power` panel.
  EXPECT_EQ(argument, "power");

  const auto missing = make_linux_system_controls({.bus_address = "", .settings_app = "/nonexistent/settings"});
  const Status failed = missing->open_settings("ms-settings:sound");
  ASSERT_FALSE(failed);
  // A settings program that does not exist gives a failed status carrying the fixed
  // no-settings-app text.
  EXPECT_EQ(failed.error(), kNoSettingsAppText);
  // Quick settings fail with their own fixed text, even on controls whose settings program works.
  EXPECT_EQ(controls->open_quick_settings().error(), kNoQuickSettingsText);
  std::filesystem::remove(record);
  std::filesystem::remove(program);
}

}  // namespace
}  // namespace zivo
