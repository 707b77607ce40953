// The System panel on Windows: processor and memory from GetSystemTimes and GlobalMemoryStatusEx,
// process names from a Toolhelp snapshot, listening sockets from GetExtendedTcpTable, battery from
// GetSystemPowerStatus, Wi-Fi and Bluetooth from their APIs, and the system's own programs
// (taskkill, shutdown, rundll32) started from the system folder without a console window.
#include <winsock2.h>
#include <windows.h>
#include <bluetoothapis.h>
#include <iphlpapi.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <wlanapi.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/windows/wide.h"
#include "ports/system.h"

namespace zivo {
namespace {

// The client version requested from WlanOpenHandle; the version actually granted comes back in
// `negotiated` and is not used.
constexpr DWORD kWlanClientVersion = 2;
// Process names from one snapshot are reused for this long before a new snapshot is taken.
constexpr auto kSnapshotFreshFor = std::chrono::milliseconds(500);

// A FILETIME is split into two 32-bit halves; joining them gives one 64-bit count of
// 100-nanosecond units.
std::uint64_t ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::string system_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  // When the system has no text, or the text is only line breaks and spaces, the code number is
  // reported instead.
  if (text.empty()) return "error " + std::to_string(code);
  return narrow(text);
}

// A program of the system folder, never one found on a search path.
std::wstring system_program(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // If the system folder cannot be read or does not fit in MAX_PATH, the bare name is returned and
  // CreateProcessW resolves it.
  if (length == 0 || length >= MAX_PATH) return name;
  return std::wstring(folder, length) + L"\\" + name;
}

struct Started {
  PROCESS_INFORMATION process{};
  // Zero means the process started; any other value is the GetLastError code, and `process` is
  // then left empty.
  DWORD error = 0;
};

Started start_hidden(const std::wstring& program, const std::wstring& arguments) {
  // The program is quoted as the first token so a system folder with spaces parses as one
  // argument. `command` must be a mutable string because CreateProcessW may write into its
  // command-line buffer.
  std::wstring command = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  Started started;
  // CREATE_NO_WINDOW keeps console programs such as taskkill from flashing a window, and no
  // handles are inherited. On success the caller owns both handles in `process` and must close
  // them.
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &started.process)) {
    started.error = GetLastError();
  }
  return started;
}

class Win32SystemInfo final : public SystemInfo {
 public:
  std::optional<ProcessorTimes> processor_times() override {
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    // Kernel time includes the idle time.
    const std::uint64_t total = ticks(kernel) + ticks(user);
    const std::uint64_t idle_ticks = ticks(idle);
    // The guard clamps busy time to 0 instead of letting the unsigned subtraction wrap.
    return ProcessorTimes{total >= idle_ticks ? total - idle_ticks : 0, total};
  }

  std::optional<MemoryTotals> memory() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return MemoryTotals{status.ullTotalPhys, status.ullAvailPhys};
  }

  std::vector<TcpListenerRow> tcp_listeners() override {
    ULONG size = 0;
    // The first call has no buffer and only reports the size needed. The table holds IPv4
    // listeners only (AF_INET).
    GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    // If the table grows between the two calls, the second call fails and an empty list is
    // returned. TRUE asks for the rows sorted.
    if (GetExtendedTcpTable(buffer.data(), &size, TRUE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0) != NO_ERROR) return {};
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    std::vector<TcpListenerRow> rows;
    rows.reserve(table->dwNumEntries);
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const auto& row = table->table[i];
      // The port sits in network byte order in the low 16 bits of the field, so ntohs turns the
      // stored 0x5000 into port 80.
      rows.push_back({ntohs(static_cast<u_short>(row.dwLocalPort)), row.dwOwningPid});
    }
    return rows;
  }

  std::optional<ProcessFacts> process(std::uint32_t pid) override {
    const auto name = process_name(pid);
    // A pid missing from the name snapshot is reported as no process at all.
    if (!name) return std::nullopt;
    ProcessFacts facts{*name, 0};
    // A protected process cannot be opened; it is still reported, with its name and a resident
    // size of 0.
    if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
      PROCESS_MEMORY_COUNTERS counters{};
      if (GetProcessMemoryInfo(process, &counters, sizeof counters)) facts.resident_bytes = counters.WorkingSetSize;
      CloseHandle(process);
    }
    return facts;
  }

  std::uint32_t own_pid() override { return GetCurrentProcessId(); }

 private:
  // Names come from one snapshot of every process (a protected one cannot be opened, yet a
  // service host must still be recognised by its name); the snapshot is taken again when stale.
  std::optional<std::string> process_name(std::uint32_t pid) {
    // The snapshot cache is shared between callers, so the mutex guards `taken_` and `names_`.
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Names are cleared before rebuilding, so a failed snapshot leaves no names. `taken_` is set
    // even after a failure, so the snapshot is not retried within the next 500 ms.
    if (now - taken_ > kSnapshotFreshFor) {
      names_.clear();
      HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
      if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
          // Only the executable's file name is stored. If a pid appears twice, the later entry
          // wins.
          names_[entry.th32ProcessID] = narrow(entry.szExeFile);
        }
        CloseHandle(snapshot);
      }
      taken_ = now;
    }
    const auto found = names_.find(pid);
    if (found == names_.end()) return std::nullopt;
    return found->second;
  }

  std::mutex mutex_;
  // Starts at the clock's epoch, so on the first call the snapshot is treated as stale.
  std::chrono::steady_clock::time_point taken_{};
  std::map<std::uint32_t, std::string> names_;
};

class TaskkillProcessControl final : public ProcessControl {
 public:
  std::uint32_t own_pid() override { return GetCurrentProcessId(); }

  EndProcessOutcome end_process(std::uint32_t pid) override {
    // The pid is checked first so that a process that no longer exists gives kNotFound rather than
    // a taskkill failure.
    if (!exists(pid)) return EndProcessOutcome::kNotFound;
    // /F forces the process to end.
    Started taskkill = start_hidden(system_program(L"taskkill.exe"), L"/PID " + std::to_wstring(pid) + L" /F");
    if (taskkill.error != 0) return EndProcessOutcome::kFailed;
    DWORD code = 1;
    // A timeout or an unreadable exit code leaves code at 1, so the call reports kFailed. Only
    // exit code 0 counts as ended.
    if (WaitForSingleObject(taskkill.process.hProcess, kTaskkillTimeoutMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(taskkill.process.hProcess, &code)) {
      code = 1;
    }
    CloseHandle(taskkill.process.hThread);
    CloseHandle(taskkill.process.hProcess);
    return code == 0 ? EndProcessOutcome::kEnded : EndProcessOutcome::kFailed;
  }

 private:
  // A process we may not open still exists; an id no process has fails with invalid parameter.
  static bool exists(std::uint32_t pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // If the exit code cannot be read, the process is assumed to be running. STILL_ACTIVE means it
    // has not exited.
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
  }
};

class Win32PowerSource final : public PowerSource {
 public:
  PowerStatus power_status() override {
    SYSTEM_POWER_STATUS status{};
    // If the query fails the result is kPowerUnknown. Otherwise the raw fields are translated by
    // power_status_from_windows.
    if (!GetSystemPowerStatus(&status)) return kPowerUnknown;
    return power_status_from_windows(status.ACLineStatus, status.BatteryLifePercent, status.BatteryFlag);
  }
};

class Win32Connectivity final : public ConnectivitySource {
 public:
  WifiFacts wifi() override {
    WifiFacts facts;
    HANDLE client = nullptr;
    DWORD negotiated = 0;
    // Without a WLAN client handle the facts stay at their defaults.
    if (WlanOpenHandle(kWlanClientVersion, nullptr, &negotiated, &client) != ERROR_SUCCESS) return facts;
    PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
    if (WlanEnumInterfaces(client, nullptr, &interfaces) == ERROR_SUCCESS && interfaces != nullptr) {
      // This is true whenever any interface exists, even if none is connected.
      facts.has_interface = interfaces->dwNumberOfItems > 0;
      for (DWORD i = 0; i < interfaces->dwNumberOfItems; ++i) {
        const WLAN_INTERFACE_INFO& info = interfaces->InterfaceInfo[i];
        // Only connected interfaces are queried. The first one whose attributes can be read
        // supplies the connection, and the loop then stops.
        if (info.isState != wlan_interface_state_connected) continue;
        DWORD size = 0;
        PWLAN_CONNECTION_ATTRIBUTES attributes = nullptr;
        if (WlanQueryInterface(client, &info.InterfaceGuid, wlan_intf_opcode_current_connection, nullptr, &size,
                               reinterpret_cast<PVOID*>(&attributes), nullptr) != ERROR_SUCCESS ||
            attributes == nullptr) {
          continue;
        }
        const DOT11_SSID& ssid = attributes->wlanAssociationAttributes.dot11Ssid;
        // The SSID is a byte array that is not NUL-terminated, so its length field, capped at
        // kMaxSsidBytes, decides how many bytes are copied.
        const auto length = std::min<ULONG>(ssid.uSSIDLength, kMaxSsidBytes);
        facts.connection = WifiConnection{std::string(reinterpret_cast<const char*>(ssid.ucSSID), length),
                                          attributes->wlanAssociationAttributes.wlanSignalQuality};
        // Memory from WlanQueryInterface and WlanEnumInterfaces is released with WlanFreeMemory.
        WlanFreeMemory(attributes);
        break;
      }
      WlanFreeMemory(interfaces);
    }
    WlanCloseHandle(client, nullptr);
    return facts;
  }

  BluetoothFacts bluetooth() override {
    BluetoothFacts facts;
    BLUETOOTH_FIND_RADIO_PARAMS radio_search{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
    HANDLE radio = nullptr;
    // Finding one radio is enough to set has_radio, so the radio handle and the search are closed
    // at once.
    HBLUETOOTH_RADIO_FIND radios = BluetoothFindFirstRadio(&radio_search, &radio);
    if (radios == nullptr) return facts;
    CloseHandle(radio);
    BluetoothFindRadioClose(radios);
    facts.has_radio = true;

    BLUETOOTH_DEVICE_SEARCH_PARAMS search{};
    search.dwSize = sizeof search;
    search.fReturnAuthenticated = TRUE;
    search.fReturnConnected = TRUE;
    // No inquiry is issued: only devices the system already knows are listed, and the search
    // returns without scanning.
    search.fIssueInquiry = FALSE;
    search.cTimeoutMultiplier = 0;
    BLUETOOTH_DEVICE_INFO device{};
    device.dwSize = sizeof device;
    HBLUETOOTH_DEVICE_FIND devices = BluetoothFindFirstDevice(&search, &device);
    if (devices == nullptr) return facts;
    do {
      // Inside a do-while, `continue` jumps to the condition, so the next device is still fetched.
      if (!device.fConnected) continue;
      // The name is bounded by BLUETOOTH_MAX_NAME_SIZE, in case it fills the whole array without a
      // NUL.
      facts.connected_names.push_back(narrow(std::wstring(device.szName, wcsnlen(device.szName, BLUETOOTH_MAX_NAME_SIZE))));
    } while (facts.connected_names.size() < 4 * kMaxBluetoothDevices && BluetoothFindNextDevice(devices, &device));
    BluetoothFindDeviceClose(devices);
    return facts;
  }
};

class Win32SystemControls final : public SystemControls {
 public:
  Status power_action(PowerAction action) override {
    Started started;
    switch (action) {
      case PowerAction::kSleep:
        started = start_hidden(system_program(L"rundll32.exe"), L"powrprof.dll,SetSuspendState 0,1,0");
        break;
      // /t 0 removes the countdown that shutdown.exe would otherwise apply.
      case PowerAction::kRestart: started = start_hidden(system_program(L"shutdown.exe"), L"/r /t 0"); break;
      case PowerAction::kShutdown: started = start_hidden(system_program(L"shutdown.exe"), L"/s /t 0"); break;
    }
    if (started.error != 0) return fail(system_error_text(started.error));
    // Started is enough: the command does not wait for the machine to go down.
    CloseHandle(started.process.hThread);
    CloseHandle(started.process.hProcess);
    return ok_status();
  }

  Status open_settings(const std::string& address) override {
    // The return value of ShellExecuteW is not checked, so this always reports success.
    ShellExecuteW(nullptr, L"open", widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return ok_status();
  }

  Status open_quick_settings() override {
    INPUT keys[4]{};
    // Presses and releases the Win+A shortcut: Win down, A down, A up, Win up. Entries 0 and 1 are
    // key presses, and entries 2 and 3 are releases in reverse order.
    const WORD codes[4] = {VK_LWIN, 'A', 'A', VK_LWIN};
    for (int i = 0; i < 4; ++i) {
      keys[i].type = INPUT_KEYBOARD;
      keys[i].ki.wVk = codes[i];
      keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    SendInput(4, keys, sizeof(INPUT));
    return ok_status();
  }
};

}  // namespace

// Each call creates a new instance of each of the five adapters, owned by the caller.
SystemAdapters make_system_adapters() {
  SystemAdapters adapters;
  adapters.info = std::make_unique<Win32SystemInfo>();
  adapters.processes = std::make_unique<TaskkillProcessControl>();
  adapters.power = std::make_unique<Win32PowerSource>();
  adapters.connectivity = std::make_unique<Win32Connectivity>();
  adapters.controls = std::make_unique<Win32SystemControls>();
  return adapters;
}

}  // namespace zivo
