/*
 * Shows the two peek pills through a thread of their own, started on the first show, hide or
 * wait_ready call. That thread creates two layered popup windows, paints them once, signals
 * readiness and then pumps messages. Other threads change the shared PeekPillState under its lock
 * and post kPillRepaintMessage to the notch window. The window procedure repaints both pills from
 * a copy of that state. The destructor waits for readiness, posts WM_QUIT and joins, and the
 * thread destroys its windows on the way out.
 */
#include "platform/windows/peek_pill_win32.h"

#include <condition_variable>
#include <cstring>
#include <string>
#include <utility>

namespace zivo {

// Held by both the owner and the pill thread through shared_ptr. state is guarded by mutex; the
// window handles are atomics, so window() and request_repaint read them without the lock; ready
// and thread_id are guarded by ready_mutex.
struct Win32PeekPillWindows::Shared {
  std::mutex mutex;
  PeekPillState state;
  std::atomic<HWND> notch{nullptr};
  std::atomic<HWND> taskbar{nullptr};
  std::function<void(const PillPaint&)> on_paint;

  std::mutex ready_mutex;
  std::condition_variable ready_signal;
  bool ready = false;
  DWORD thread_id = 0;
};

namespace {

// Sizes for creation only; each paint moves and resizes the window to its frame.
constexpr int kNotchInitialWidth = 96;
constexpr int kNotchInitialHeight = 8;
constexpr int kTaskbarInitialWidth = 148;
constexpr int kTaskbarInitialHeight = 7;
constexpr DWORD kPillExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;

using Shared = Win32PeekPillWindows::Shared;

// Paints one pill; every failure leaves the window with its last picture.
void paint_pill(HWND window, PillKind kind, const PillFrame& frame, PillColor color, Shared& shared) {
  PillPaint paint{kind, frame, render_pill(kind, frame, color)};

  HDC memory = CreateCompatibleDC(nullptr);
  if (memory == nullptr) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = frame.width;
  info.bmiHeader.biHeight = -frame.height;  // top-down rows, as render_pill lays them out
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    return;
  }
  std::memcpy(bits, paint.pixels.data(), paint.pixels.size() * sizeof(std::uint32_t));
  HGDIOBJ previous = SelectObject(memory, bitmap);

  // The frame's position and size go to UpdateLayeredWindow, so each paint both places and sizes
  // the window.
  POINT position{frame.x, frame.y};
  SIZE size{frame.width, frame.height};
  POINT source{0, 0};
  // Constant alpha 255 with AC_SRC_ALPHA: the bitmap's per-pixel alpha is used unchanged.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Failures of these two are ignored: the next repaint tries again.
  UpdateLayeredWindow(window, nullptr, &position, &size, memory, &source, 0, &blend, ULW_ALPHA);
  // SWP_SHOWWINDOW shows a pill that was hidden before, and HWND_TOPMOST lifts it back into the
  // topmost band.
  SetWindowPos(window, HWND_TOPMOST, frame.x, frame.y, frame.width, frame.height, SWP_SHOWWINDOW | SWP_NOACTIVATE);

  // The previous bitmap goes back into the DC before the pill bitmap is deleted.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  if (shared.on_paint) shared.on_paint(paint);
}

void paint_both(Shared& shared) {
  // Painting works on a copy, so show and hide are not blocked while GDI draws.
  PeekPillState copy;
  {
    std::lock_guard lock(shared.mutex);
    copy = shared.state;
  }
  // Screen metrics are read on each repaint, so a resolution change shows on the next one.
  const std::int32_t screen_width = pill_screen_width(GetSystemMetrics(SM_CXSCREEN));
  const std::int32_t screen_height = pill_screen_height(GetSystemMetrics(SM_CYSCREEN));

  if (HWND notch = shared.notch.load()) {
    if (!copy.notch_shown) {
      ShowWindow(notch, SW_HIDE);
    } else {
      paint_pill(notch, PillKind::kNotch, notch_pill_frame(copy.notch_position, copy.notch_scale, screen_width),
                 parse_pill_accent(copy.notch_accent), shared);
    }
  }
  if (HWND taskbar = shared.taskbar.load()) {
    if (!copy.taskbar_shown) {
      ShowWindow(taskbar, SW_HIDE);
    } else {
      paint_pill(taskbar, PillKind::kTaskbar,
                 taskbar_pill_frame(copy.taskbar_position, copy.taskbar_scale, screen_width, screen_height),
                 parse_pill_accent(copy.taskbar_accent), shared);
    }
  }
}

LRESULT CALLBACK pill_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Either pill window's message repaints both; before the user data is set the pointer is null
  // and the message is ignored.
  if (message == kPillRepaintMessage) {
    if (auto* shared = reinterpret_cast<Shared*>(GetWindowLongPtrW(window, GWLP_USERDATA))) paint_both(*shared);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_pill_window(HINSTANCE instance, int width, int height, Shared& shared) {
  HWND window = CreateWindowExW(kPillExStyle, kPillWindowClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                nullptr, instance, nullptr);
  // The raw pointer stays valid: the thread holds a shared_ptr to Shared and destroys both windows
  // before it returns.
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&shared));
  return window;
}

void pill_thread(std::shared_ptr<Shared> shared) {
  // Creates this thread's message queue now, so a quit posted right after start-up is not lost
  // even when no window could be created.
  MSG peek;
  PeekMessageW(&peek, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = pill_procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kPillWindowClass;
  // Already registered by an earlier instance in this process: the same procedure serves both.
  RegisterClassExW(&window_class);

  HWND notch = create_pill_window(instance, kNotchInitialWidth, kNotchInitialHeight, *shared);
  HWND taskbar = create_pill_window(instance, kTaskbarInitialWidth, kTaskbarInitialHeight, *shared);
  // Stored before the first paint, which looks the handles up in Shared.
  shared->notch = notch;
  shared->taskbar = taskbar;
  paint_both(*shared);
  {
    std::lock_guard lock(shared->ready_mutex);
    // Set even when neither window could be created, so wait_ready and the destructor do not block
    // for ever.
    shared->ready = true;
    shared->thread_id = GetCurrentThreadId();
  }
  shared->ready_signal.notify_all();

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Cleared before destruction so window() and request_repaint stop handing out the handles.
  shared->notch = nullptr;
  shared->taskbar = nullptr;
  if (notch != nullptr) DestroyWindow(notch);
  if (taskbar != nullptr) DestroyWindow(taskbar);
}

}  // namespace

Win32PeekPillWindows::Win32PeekPillWindows(std::function<void(const PillPaint&)> on_paint)
    : shared_(std::make_shared<Shared>()) {
  shared_->on_paint = std::move(on_paint);
}

Win32PeekPillWindows::~Win32PeekPillWindows() {
  // Never started: there is no thread to stop.
  if (!thread_.joinable()) return;
  // Makes sure thread_id is set before a message is posted to it.
  wait_ready();
  // The thread's queue exists: it has created windows. WM_QUIT ends its loop.
  PostThreadMessageW(shared_->thread_id, WM_QUIT, 0, 0);
  thread_.join();
}

void Win32PeekPillWindows::show(PillKind kind, std::string accent, std::string position, double scale) {
  {
    std::lock_guard lock(shared_->mutex);
    // The repaint is requested whatever show_pill changed.
    show_pill(shared_->state, kind, std::move(accent), std::move(position), scale);
  }
  request_repaint();
}

void Win32PeekPillWindows::hide(PillKind kind) {
  bool changed = false;
  {
    std::lock_guard lock(shared_->mutex);
    // hide_pill reports whether anything changed; otherwise no repaint is posted.
    changed = hide_pill(shared_->state, kind);
  }
  if (changed) request_repaint();
}

HWND Win32PeekPillWindows::window(PillKind kind) const {
  return kind == PillKind::kNotch ? shared_->notch.load() : shared_->taskbar.load();
}

void Win32PeekPillWindows::wait_ready() {
  start();
  std::unique_lock lock(shared_->ready_mutex);
  shared_->ready_signal.wait(lock, [&] { return shared_->ready; });
}

void Win32PeekPillWindows::start() {
  // Only the first caller starts the thread, which gets its own copy of shared_.
  std::call_once(started_, [this] { thread_ = std::thread(pill_thread, shared_); });
}

void Win32PeekPillWindows::request_repaint() {
  start();
  // Before the windows exist the thread's first paint covers this request.
  if (HWND notch = shared_->notch.load()) PostMessageW(notch, kPillRepaintMessage, 0, 0);
}

std::unique_ptr<PeekPillWindows> make_win32_peek_pill_windows() { return std::make_unique<Win32PeekPillWindows>(); }

}  // namespace zivo
