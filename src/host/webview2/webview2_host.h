#pragma once
// The Windows desktop host: one Win32 window with a WebView2 controller per label, on a Win32
// message loop. Pages and staged media are answered through web resource requests; calls arrive as
// web messages and replies and events leave as JSON web messages. Needs the WebView2 SDK (MSVC).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "ports/page_bridge.h"
#include "ports/shell.h"

namespace zivo {

class Win32OwnWindows;

struct WebView2HostOptions {
  std::filesystem::path page_dir;           // the built page bundle, holding index.html
  std::filesystem::path user_data_folder;   // the web view's profile, inside the program data folder
  // Told the notch, taskbar and lyrics windows as they are built; may be null.
  std::shared_ptr<Win32OwnWindows> own_windows;
  // Runs on the event-loop thread when a web view reports that it has suspended.
  std::function<void()> on_view_suspended;
};

class WebView2Host : public Shell {
 public:
  explicit WebView2Host(WebView2HostOptions options);
  ~WebView2Host() override;

  // Sets the browser arguments for this process when they are not set yet, initialises COM and
  // creates the web view environment. Main thread, once, before anything else.
  Status start();

  // Calls bridge.on_setup() on this thread, runs the message loop until quit(), then calls
  // bridge.on_exit() and returns the exit code; kSetupFailedExitCode, without running the loop,
  // when set-up fails.
  int run(PageBridge& bridge);

  // --- Shell ---
  void post(std::function<void()> task) override;
  void quit(int exit_code) override;
  void deliver_to_all(const std::string& message) override;
  void deliver_to(std::string_view label, const std::string& message) override;
  Status create_window(const WindowSpec& details) override;
  bool has_window(std::string_view label) override;
  void show_window(std::string_view label) override;
  void hide_window(std::string_view label) override;
  void close_window(std::string_view label) override;
  std::optional<bool> is_window_visible(std::string_view label) override;
  void set_window_rect(std::string_view label, const WindowRect& rect) override;
  std::optional<WindowRect> window_rect(std::string_view label) override;
  void begin_window_move(std::string_view label, std::function<void()> done) override;
  void begin_window_resize(std::string_view label, std::function<void()> done) override;
  void set_click_through(std::string_view label, bool click_through) override;
  void set_focusable(std::string_view label, bool focusable) override;
  void set_view_asleep(std::string_view label, bool asleep) override;
  ScreenInfo primary_screen() override;

  struct Impl;

 private:
  // Shared so that replies and media answers finishing late can tell that the host has gone.
  std::shared_ptr<Impl> impl_;
};

}  // namespace zivo
