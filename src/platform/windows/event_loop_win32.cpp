/*
 * Runs tasks on the thread that owns a hidden message-only window. post queues a task under the
 * mutex and posts one wake-up message. The window procedure finds the loop through GWLP_USERDATA
 * and drains the queue. run pumps messages until WM_QUIT, drains what is left, marks the loop
 * ended, drops late tasks and calls the exit hook.
 */
#include "platform/windows/event_loop_win32.h"

#include <utility>

namespace zivo {
namespace {

constexpr const wchar_t* kLoopWindowClass = L"ZivoEventLoop";
// A private message number in the WM_APP range.
constexpr UINT kRunTasksMessage = WM_APP + 0x50;

}  // namespace

Win32EventLoop::Win32EventLoop() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kLoopWindowClass;
  RegisterClassExW(&window_class);
  window_ = CreateWindowExW(0, kLoopWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  // Stores the loop so that the static procedure can reach it.
  if (window_ != nullptr) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32EventLoop::~Win32EventLoop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that posts racing the destructor are dropped, not queued.
    ended_ = true;
  }
  if (window_ != nullptr) DestroyWindow(window_);
}

void Win32EventLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    tasks_.push_back(std::move(task));
  }
  // One message per task: a full queue loses a wake-up, never a task, as the next drain runs all.
  PostMessageW(window_, kRunTasksMessage, 0, 0);
}

void Win32EventLoop::quit(int exit_code) {
  // Sent as a task so the quit message follows every task already queued.
  post([exit_code] { PostQuitMessage(exit_code); });
}

int Win32EventLoop::run(const std::function<void()>& on_exit) {
  MSG message{};
  int exit_code = 0;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      exit_code = static_cast<int>(message.wParam);
      break;
    }
    // A GetMessageW error ends the loop with exit code 0.
    if (got < 0) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Runs tasks whose wake-up messages were still waiting when WM_QUIT arrived.
  drain();
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    tasks_.clear();
  }
  if (on_exit) on_exit();
  return exit_code;
}

void Win32EventLoop::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      // Each task runs outside the lock, so a task can post more tasks without deadlock. Those new
      // tasks run in this same drain.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

LRESULT CALLBACK Win32EventLoop::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTasksMessage) {
    if (auto* loop = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA))) loop->drain();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zivo
