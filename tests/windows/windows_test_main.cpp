// The Windows test program's entry. Under Wine without a display no window can be created; the
// program then runs itself again on a desktop of its own that uses Wine's null graphics driver, so
// the window tests run headless. It also serves as the helper child some tests start.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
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
// Beside the driver while it is switched: the value to put back, empty when there was none. A run
// that is killed leaves it behind, and the next run puts the value back before anything else.
constexpr const wchar_t* kSavedDriverValue = L"ZivoTestsSavedGraphics";

void set_text(HKEY key, const wchar_t* name, const std::wstring& text) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::optional<std::wstring> get_text(HKEY key, const wchar_t* name) {
  wchar_t value[64] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

// Puts the user's graphics driver back when a switch is still noted.
void restore_graphics_driver(HKEY key) {
  const auto saved = get_text(key, kSavedDriverValue);
  if (!saved) return;
  if (saved->empty()) {
    RegDeleteValueW(key, L"Graphics");
  } else {
    set_text(key, L"Graphics", *saved);
  }
  RegDeleteValueW(key, kSavedDriverValue);
}

void restore_graphics_driver_left_by_a_killed_run() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kWineDriversKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  restore_graphics_driver(key);
  RegCloseKey(key);
}

// The graphics driver is read when a desktop's first window appears, so a fresh desktop picks up
// the value set just before; the previous value is put back once the run is over.
int run_on_null_driver_desktop() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kWineDriversKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return -1;
  }
  // The note first: killed at any point from here on, the next run restores.
  set_text(key, kSavedDriverValue, get_text(key, L"Graphics").value_or(L""));
  set_text(key, L"Graphics", L"null");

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

  restore_graphics_driver(key);
  RegCloseKey(key);
  return static_cast<int>(exit_code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == zivo_test::kHelperWindowFlag) return zivo_test::run_helper_window();
  if (argc > 1 && std::string(argv[1]) == zivo_test::kHelperIdleFlag) return zivo_test::run_helper_idle();
  if (argc > 1 && std::string(argv[1]) == zivo_test::kHelperTaskbarWindowsFlag) {
    return zivo_test::run_helper_taskbar_windows();
  }
  const bool relaunched = GetEnvironmentVariableW(kRelaunchedVariable, nullptr, 0) != 0;
  if (under_wine() && !relaunched) {
    restore_graphics_driver_left_by_a_killed_run();
    if (!can_create_windows()) return run_on_null_driver_desktop();
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
