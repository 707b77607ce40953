// The desktop's top-level windows through EnumWindows: what each one says about itself, read in the
// order the listing rules look at it, and the activation, close and show-desktop requests. Calls
// that send a message to another thread's window either carry a time-out or go asynchronously, so
// a hung application costs the caller at most that time-out.
#include <windows.h>
#include <dwmapi.h>

#include <cstdint>
#include <vector>

#include "core/taskbar/window_list.h"
#include "platform/windows/wide.h"
#include "platform/windows/window_icons_win32.h"
#include "ports/window_list.h"

namespace zivo {
namespace {

// The snapshot first gathers every top-level handle through collect_window and only then reads
// each window's facts, so nothing slow runs inside the enumeration callback. Handles cross the
// port as 64-bit numbers through window_of and number_of, and each method that takes one checks
// IsWindow first, since the window may have closed since the snapshot. window_icon tries the icons
// the window answers for before its class's icons. focus_or_toggle either minimizes the active
// window or shows and activates another one, with an Alt tap as the fallback.
constexpr int kClassNameUnits = 128;
constexpr DWORD kImagePathUnits = 512;
constexpr WORD kAltKey = VK_MENU;  // 18
constexpr WORD kShowDesktopKey = 'D';

// HWND is pointer-sized, so both conversions go through intptr_t and round-trip; a null window
// becomes 0, which close refuses.
HWND window_of(std::int64_t handle) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle)); }
std::int64_t number_of(HWND window) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window)); }

// FormatMessageW allocates the buffer itself, which is why it is freed with LocalFree. Trailing
// line breaks and spaces are trimmed, and a code with no system text becomes, for example, "error
// 5".
std::string window_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : narrow(text);
}

// size goes in as the buffer's capacity and comes back as the characters written, without the
// terminator. A path longer than 512 units, or a process that cannot be opened, gives an empty
// string.
std::string executable_path(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return {};
  std::vector<wchar_t> buffer(kImagePathUnits, L'\0');
  DWORD size = kImagePathUnits;
  const bool read = QueryFullProcessImageNameW(process, 0, buffer.data(), &size) != 0;
  CloseHandle(process);
  return read ? narrow(std::wstring_view(buffer.data(), size)) : std::string();
}

// The title as UTF-8; narrow() replaces unpaired surrogates.
std::string window_title(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length < 1) return {};
  // GetWindowTextW counts the terminating null in the buffer size, so the buffer is bigger than
  // the length. Only the characters actually copied are used, because the title can change between
  // the two calls.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 2, L'\0');
  const int copied = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return copied > 0 ? narrow(std::wstring_view(buffer.data(), static_cast<std::size_t>(copied))) : std::string();
}

WindowFacts window_facts(HWND window) {
  WindowFacts facts;
  facts.handle = number_of(window);
  facts.visible = IsWindowVisible(window) != 0;
  // Hidden windows are most of what EnumWindows returns; nothing else about them matters.
  if (!facts.visible) return facts;
  DWORD cloaked = 0;
  // A failed DWM query counts as not cloaked.
  facts.cloaked = SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
  const LONG ex_style = GetWindowLongW(window, GWL_EXSTYLE);
  facts.tool_window = (ex_style & WS_EX_TOOLWINDOW) != 0;
  facts.no_activate = (ex_style & WS_EX_NOACTIVATE) != 0;
  facts.app_window = (ex_style & WS_EX_APPWINDOW) != 0;
  facts.has_owner = GetWindow(window, GW_OWNER) != nullptr;
  wchar_t class_name[kClassNameUnits] = {};
  if (const int length = GetClassNameW(window, class_name, kClassNameUnits); length > 0) {
    facts.class_name = narrow(std::wstring_view(class_name, static_cast<std::size_t>(length)));
  }
  facts.minimized = IsIconic(window) != 0;
  RECT rect{};
  // Minimized windows leave width and height at their defaults.
  if (!facts.minimized && GetWindowRect(window, &rect)) {
    facts.width = rect.right - rect.left;
    facts.height = rect.bottom - rect.top;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  facts.pid = pid;
  facts.title = window_title(window);
  // exe_path stays empty for the program's own windows and for pid 0.
  if (pid != 0 && pid != GetCurrentProcessId()) facts.exe_path = executable_path(pid);
  return facts;
}

// Returning TRUE keeps EnumWindows going through every window.
BOOL CALLBACK collect_window(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

// A window-owned icon (WM_GETICON), waiting at most the time-out for a busy owner.
HICON asked_icon(HWND window, WPARAM kind) {
  DWORD_PTR result = 0;
  // A zero return (time-out, hung owner or failure) gives no icon. A zero result, meaning the
  // window has no icon of that kind, also ends up as nullptr.
  if (SendMessageTimeoutW(window, WM_GETICON, kind, 0, SMTO_ABORTIFHUNG, kWindowIconRequestTimeoutMs, &result) == 0) {
    return nullptr;
  }
  return reinterpret_cast<HICON>(result);
}

bool of_this_thread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// Another thread's window may be hung: ask without waiting for it.
void show_window(HWND window, int command) {
  if (of_this_thread(window)) {
    ShowWindow(window, command);
  } else {
    ShowWindowAsync(window, command);
  }
}

void bring_to_top(HWND window) {
  // SWP_ASYNCWINDOWPOS makes the call return without waiting for another thread's window to handle
  // it.
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | (of_this_thread(window) ? 0u : SWP_ASYNCWINDOWPOS);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, flags);
}

void send_keys(std::initializer_list<std::pair<WORD, bool>> keys) {
  std::vector<INPUT> inputs;
  for (const auto& [key, up] : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  }
  // All events go in one SendInput call, so they are injected in the listed order. The count
  // actually injected is not checked.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

class Win32WindowList : public WindowList {
 public:
  WindowSnapshot snapshot() override {
    WindowSnapshot snapshot;
    snapshot.own_pid = GetCurrentProcessId();
    snapshot.foreground = number_of(GetForegroundWindow());
    std::vector<HWND> windows;
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows));
    snapshot.windows.reserve(windows.size());
    for (HWND window : windows) snapshot.windows.push_back(window_facts(window));
    return snapshot;
  }

  std::optional<std::string> path_icon(const std::string& path) override { return path_icon_data_url(path); }

  // The window's icons belong to it: encoded, never destroyed.
  std::optional<std::string> window_icon(std::int64_t handle) override {
    HWND window = window_of(handle);
    if (!IsWindow(window)) return std::nullopt;
    // The large icon comes first and ICON_SMALL2 second. The first icon that encodes wins.
    for (WPARAM kind : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL2}}) {
      if (HICON icon = asked_icon(window, kind)) {
        if (auto url = icon_handle_data_url(icon)) return url;
      }
    }
    // The class's icons are used only when the window itself gave none that encoded.
    // GetClassLongPtrW returns 0 when the class has none.
    for (int index : {GCLP_HICON, GCLP_HICONSM}) {
      if (HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, index))) {
        if (auto url = icon_handle_data_url(icon)) return url;
      }
    }
    return std::nullopt;
  }

  void focus_or_toggle(std::int64_t handle) override {
    HWND window = window_of(handle);
    if (!IsWindow(window)) return;
    HWND foreground = GetForegroundWindow();
    const bool minimized = IsIconic(window) != 0;
    // Clicking the window that is already active and not minimized minimizes it; any other window
    // is shown instead, restored first if it is minimized.
    if (foreground == window && !minimized) {
      show_window(window, SW_MINIMIZE);
      return;
    }
    show_window(window, minimized ? SW_RESTORE : SW_SHOW);
    AllowSetForegroundWindow(ASFW_ANY);
    // Activation is granted to the thread that has the input: share it for the call.
    const DWORD own_thread = GetCurrentThreadId();
    // Input is shared only when the foreground window belongs to another thread. attached records
    // whether the detach at the end is needed.
    const DWORD foreground_thread = foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached = foreground_thread != 0 && foreground_thread != own_thread &&
                          AttachThreadInput(own_thread, foreground_thread, TRUE) != 0;
    bring_to_top(window);
    if (!SetForegroundWindow(window)) {
      // A key press counts as user input, which lifts the foreground lock.
      send_keys({{kAltKey, false}, {kAltKey, true}});
      bring_to_top(window);
      SetForegroundWindow(window);
    }
    if (attached) AttachThreadInput(own_thread, foreground_thread, FALSE);
  }

  Status close(std::int64_t handle) override {
    HWND window = window_of(handle);
    if (handle == 0 || !IsWindow(window)) return fail(std::string(kInvalidWindowHandleText));
    // PostMessageW does not wait, so ok only means WM_CLOSE was queued; the window may still
    // refuse to close.
    if (!PostMessageW(window, WM_CLOSE, 0, 0)) return fail(window_error_text(GetLastError()));
    return ok_status();
  }

  void show_desktop_toggle() override {
    // Press Win, press D, release D, release Win: the same as the user typing Win+D.
    send_keys({{VK_LWIN, false}, {kShowDesktopKey, false}, {kShowDesktopKey, true}, {VK_LWIN, true}});
  }
};

}  // namespace

// Keeps no state between calls; every method reads the system afresh.
std::unique_ptr<WindowList> make_system_window_list() { return std::make_unique<Win32WindowList>(); }

}  // namespace zivo
