/*
 * Implements the shared test helpers: finding this program's own path, the helper modes a child
 * runs when started with a flag, a message pump with a deadline, and owning wrappers for a test
 * window and a child process. A test typically starts a ChildProcess with a helper flag; in the
 * child, run_helper_window shows a popup, and the test's wait_for_window_of polls EnumWindows
 * until a visible top-level window of that process id appears. Every wait here is bounded by a
 * deadline, so a stuck test or a forgotten child still ends.
 */
#include "windows_test_support.h"

#include <thread>
#include <vector>

namespace zivo_test {

std::wstring own_executable() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // GetModuleFileNameW returns the full buffer size when the path was cut short, so only a
    // smaller result is complete; otherwise the buffer doubles (260, 520, ...) and the call is
    // retried.
    if (size < buffer.size()) return std::wstring(buffer.data(), size);
    buffer.resize(buffer.size() * 2);
  }
}

int run_helper_window() {
  HWND window = CreateWindowExW(0, L"STATIC", L"zivo helper", WS_POPUP | WS_VISIBLE, 50, 60, 320, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return 2;
  SetForegroundWindow(window);
  // Lives until the test ends it; a forgotten child still goes away on its own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(20);
  }
  return 0;
}

int run_helper_idle() {
  Sleep(60'000);
  return 0;
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // The condition is checked after each drain, so one met by the messages just handled returns
    // true at once; a zero limit still drains and checks once.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(10);
  }
}

ScopedWindow::ScopedWindow(int x, int y, int width, int height, DWORD style, DWORD ex_style) {
  window_ = CreateWindowExW(ex_style, L"STATIC", L"zivo test", style, x, y, width, height, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

ScopedWindow::~ScopedWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

ChildProcess::ChildProcess(const std::wstring& executable, const char* flag) {
  const std::wstring program = executable.empty() ? own_executable() : executable;
  std::wstring command_line = L"\"" + program + L"\" ";
  // Each char becomes one wchar_t, so the flag must be plain ASCII.
  for (const char* c = flag; *c != '\0'; ++c) command_line += static_cast<wchar_t>(*c);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process_)) {
    // Zeroed on failure so started() reports false and the destructor does nothing.
    process_ = {};
  }
}

ChildProcess::~ChildProcess() {
  if (process_.hProcess == nullptr) return;
  // Ends the child whatever its state, then waits at most 5 seconds before closing both handles.
  TerminateProcess(process_.hProcess, 0);
  WaitForSingleObject(process_.hProcess, 5000);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

namespace {

struct WindowSearch {
  DWORD pid = 0;
  HWND found = nullptr;
};

BOOL CALLBACK match_window(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->pid && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0) {
    search->found = window;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND wait_for_window_of(DWORD pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    WindowSearch search{pid, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace zivo_test
