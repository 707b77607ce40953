#pragma once
// The event loop of a Windows host: a message loop on the thread that created it, with tasks posted
// from any thread through a message-only window, and an exit hook that runs however the loop ends.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace zivo {

class Win32EventLoop {
 public:
  // On the thread that will run the loop.
  Win32EventLoop();
  ~Win32EventLoop();
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  // Any thread. A task posted after the loop ended never runs.
  void post(std::function<void()> task);
  // Any thread: the loop ends with `exit_code` once the tasks posted before it have run.
  void quit(int exit_code);
  // Pumps messages until quit or WM_QUIT, then runs `on_exit` on this thread; the exit code.
  int run(const std::function<void()>& on_exit = {});

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void drain();

  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool ended_ = false;
};

}  // namespace zivo
