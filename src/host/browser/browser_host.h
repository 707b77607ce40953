#pragma once
// The browser host: any browser is the web view. Each window label is one tab of the page served
// on 127.0.0.1 ("index.html" is "main", "index.html?window=taskbar" is "taskbar"); calls arrive as
// HTTP POSTs and events leave as Server-Sent Events. Every URL starts with a per-run secret token.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/browser/http.h"
#include "host/browser/scripted_window_list.h"
#include "host/browser/virtual_overlay_input.h"
#include "ports/page_bridge.h"
#include "ports/shell.h"

namespace zivo {

struct BrowserHostOptions {
  std::filesystem::path page_dir;  // the built page bundle, holding index.html
  std::uint16_t port = 0;          // 0 = any free port
  bool test_hooks = false;
  // With the test hooks: create_window fails for this label, as a host without a usable web view.
  std::string refused_window{};
};

class BrowserHost : public Shell {
 public:
  explicit BrowserHost(BrowserHostOptions options);
  ~BrowserHost() override;

  // Binds 127.0.0.1:port and makes this run's token. Requests wait until run().
  Status start();
  // "http://127.0.0.1:PORT/TOKEN/index.html"; empty before start().
  std::string page_url() const;
  std::uint16_t port() const;
  bool test_hooks() const { return options_.test_hooks; }
  // The scripted input the overlay watcher reads; null without test hooks.
  OverlayInput* overlay_input() { return virtual_input_.get(); }
  // The scripted window list that replaces the system's; null without test hooks.
  WindowList* scripted_windows() { return scripted_windows_.get(); }
  // What the peek pill would show; debug/windows reports it.
  PeekPillWindows& pill_windows() { return pills_; }

  // Calls bridge.on_setup() on this thread, serves requests and runs posted tasks until quit(),
  // then calls bridge.on_exit(), stops serving and returns the exit code; kSetupFailedExitCode,
  // without serving, when set-up fails. Once per host.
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
  void set_click_through(std::string_view label, bool click_through) override;
  void set_focusable(std::string_view label, bool focusable) override;
  void set_view_asleep(std::string_view label, bool asleep) override;
  ScreenInfo primary_screen() override { return ScreenInfo{}; }

 private:
  struct EventStream;
  struct WindowRecord {
    WindowSpec details;
    WindowRect rect;
    bool visible = true;
    bool click_through = false;
    bool focusable = false;
    bool asleep = false;
  };

  std::optional<HttpResponse> admit(const HttpRequest& request) const;
  HttpResponse handle(const HttpRequest& request, StopSignal& stop);
  HttpResponse route(const HttpRequest& request, std::string_view route_path, StopSignal& stop);
  bool is_allowed(const HttpRequest& request) const;
  HttpResponse serve_index() const;
  HttpResponse serve_file(std::string_view route_path) const;
  HttpResponse serve_call(const HttpRequest& request, StopSignal& stop);
  HttpResponse serve_emit(const HttpRequest& request);
  HttpResponse serve_events(const HttpRequest& request, StopSignal& stop);
  HttpResponse serve_media(const HttpRequest& request, std::string_view reference);
  HttpResponse serve_debug_windows();
  HttpResponse serve_test_hook(const HttpRequest& request, std::string_view hook);
  HttpResponse serve_drop_hook(const HttpRequest& request, std::string_view hook);
  void detach_stream(const std::string& label, const std::shared_ptr<EventStream>& events);
  template <class Change>
  void change_window(std::string_view label, Change change);

  BrowserHostOptions options_;
  std::filesystem::path page_root_;  // canonical page_dir
  std::string token_;
  HttpServer server_;
  bool started_ = false;
  PageBridge* bridge_ = nullptr;  // set before serving starts, cleared after it stops

  std::mutex loop_mutex_;
  std::condition_variable loop_wake_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> exit_code_;

  // Window records and each label's connected event stream; read by connection threads, so a
  // short lock that is never held across socket I/O.
  mutable std::mutex table_mutex_;
  std::map<std::string, WindowRecord, std::less<>> windows_;
  std::map<std::string, std::shared_ptr<EventStream>, std::less<>> streams_;

  std::unique_ptr<VirtualOverlayInput> virtual_input_;
  std::unique_ptr<ScriptedWindowList> scripted_windows_;
  RecordedPillWindows pills_;
};

}  // namespace zivo
