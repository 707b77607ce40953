#pragma once
// Small pieces the Windows tests share: real windows that clean up after themselves, and helper
// child processes started from this same program.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

namespace zivo_test {

inline constexpr const char* kHelperWindowFlag = "--zivo-helper-window";
inline constexpr const char* kHelperIdleFlag = "--zivo-helper-idle";
inline constexpr const char* kHelperTaskbarWindowsFlag = "--zivo-helper-taskbar-windows";

std::wstring own_executable();

// Child modes: a visible popup window brought to the foreground, or a process that only waits.
int run_helper_window();
int run_helper_idle();
// The window list's probe: top-level windows of every kind the listing tells apart.
int run_helper_taskbar_windows();

// Processes the calling thread's pending messages until `done` holds or the time is up.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A top-level popup window of this thread, destroyed with the object.
class ScopedWindow {
 public:
  ScopedWindow(int x, int y, int width, int height, DWORD style = WS_POPUP, DWORD ex_style = 0);
  ~ScopedWindow();
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// A child process running `executable` (this program when empty) with one flag; ended with the object.
class ChildProcess {
 public:
  ChildProcess(const std::wstring& executable, const char* flag);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool started() const { return process_.hProcess != nullptr; }
  DWORD id() const { return process_.dwProcessId; }

 private:
  PROCESS_INFORMATION process_{};
};

// The top-level window of process `pid` with its visible bit set, waiting for it to appear; null on
// time-out.
HWND wait_for_window_of(DWORD pid, std::chrono::milliseconds limit = std::chrono::seconds(15));

}  // namespace zivo_test
