// The Windows test program's entry. Under Wine without a display no window can be created; the
// program then runs itself again on a desktop of its own that uses Wine's null graphics driver, so
// the window tests run headless. It also serves as the helper child some tests start.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "windows_test_support.h"

namespace {

bool can_create_windows() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return false;
  DestroyWindow(window);
  return true;
}

bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

constexpr const wchar_t* kRelaunchedVariable = L"ZIVO_TEST_HEADLESS_DESKTOP";
constexpr const wchar_t* kWineDriversKey = L"Software\\Wine\\Drivers";

// The graphics driver is read when a desktop's first window appears, so a fresh desktop picks up
// the value set just before; the previous value is put back once the run is over.
int run_on_null_driver_desktop() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kWineDriversKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return -1;
  }
  wchar_t previous[64] = {};
  DWORD previous_size = sizeof previous - sizeof(wchar_t);
  const bool had_previous =
      RegQueryValueExW(key, L"Graphics", nullptr, nullptr, reinterpret_cast<BYTE*>(previous), &previous_size) ==
      ERROR_SUCCESS;
  const wchar_t null_driver[] = L"null";
  RegSetValueExW(key, L"Graphics", 0, REG_SZ, reinterpret_cast<const BYTE*>(null_driver), sizeof null_driver);

  SetEnvironmentVariableW(kRelaunchedVariable, L"1");
  wchar_t desktop[] = L"WinSta0\\zivo-tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop;
  PROCESS_INFORMATION process{};
  std::wstring command_line = GetCommandLineW();
  DWORD exit_code = 1;
  if (CreateProcessW(zivo_test::own_executable().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }

  if (had_previous) {
    RegSetValueExW(key, L"Graphics", 0, REG_SZ, reinterpret_cast<const BYTE*>(previous), previous_size);
  } else {
    RegDeleteValueW(key, L"Graphics");
  }
  RegCloseKey(key);
  return static_cast<int>(exit_code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == zivo_test::kHelperWindowFlag) return zivo_test::run_helper_window();
  if (argc > 1 && std::string(argv[1]) == zivo_test::kHelperIdleFlag) return zivo_test::run_helper_idle();
  if (!can_create_windows() && under_wine() && GetEnvironmentVariableW(kRelaunchedVariable, nullptr, 0) == 0) {
    return run_on_null_driver_desktop();
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
