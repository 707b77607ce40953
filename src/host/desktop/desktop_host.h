#pragma once
// The Linux desktop host: one GTK 3 window with a WebKitGTK web view per label, on the GTK main
// loop. Pages come from the "zivo" scheme, staged media from "zivo-media"; calls arrive through a
// script message handler with reply and events leave as evaluated scripts.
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

class X11OwnWindows;

struct DesktopHostOptions {
  std::filesystem::path page_dir;  // the built page bundle, holding index.html
  // Told the X ids of the notch and taskbar windows as they are realized; may be null.
  std::shared_ptr<X11OwnWindows> own_windows;
};

class DesktopHost : public Shell {
 public:
  explicit DesktopHost(DesktopHostOptions options);
  ~DesktopHost() override;

  // Opens the display and the web context. Fails without a display or without the page folder.
  // Main thread, once, before anything else.
  Status start();

  // Calls bridge.on_setup() on this thread, runs the GTK loop until quit(), SIGTERM or SIGINT, then
  // calls bridge.on_exit() and returns the exit code; kSetupFailedExitCode, without running the
  // loop, when set-up fails. Once per host.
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
  // Shared so that callbacks already queued on the loop can tell that the host has gone.
  std::shared_ptr<Impl> impl_;
};

}  // namespace zivo
