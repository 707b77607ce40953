// Zivo's program: start-up, then one host runs the windows and the loop (src/entry/ calls it).
//   zivo [--host=desktop|--host=browser] [--port N] [--page-dir DIR] [--test-hooks]
#include "zivo_main.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/diag_log.h"
#include "app/startup.h"
#include "core/shell/program_data.h"
#include "host/browser/browser_host.h"
#ifdef ZIVO_HAS_DESKTOP_HOST
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_tray.h"
#include "platform/linux/x11_overlay.h"
#endif
#ifdef ZIVO_HAS_WEBVIEW2_HOST
#include "host/webview2/webview2_host.h"
#include "platform/windows/overlay_input_win32.h"
#include "platform/windows/peek_pill_win32.h"
#include "platform/windows/tray_win32.h"
#endif
#include "ports/audio_endpoints.h"
#include "ports/clipboard.h"
#include "ports/file_reveal.h"
#include "ports/environment.h"
#include "ports/http_client.h"
#include "ports/fatal_message.h"
#include "ports/launcher.h"
#include "ports/media_sessions.h"
#include "ports/loopback_capture.h"
#include "ports/notification_sources.h"
#include "ports/process_memory.h"
#include "ports/self_update.h"
#include "ports/startup_entry.h"
#include "ports/system.h"

namespace {

#ifdef ZIVO_HAS_DESKTOP_HOST
constexpr bool kHasDesktopHost = true;
constexpr std::string_view kUsage =
    "usage: zivo [--host=desktop|--host=browser] [--port N] [--page-dir DIR] [--test-hooks]\n"
    "  the desktop host is the default where a display is available\n";
#else
constexpr bool kHasDesktopHost = false;
constexpr std::string_view kUsage =
    "usage: zivo [--host=browser] [--port N] [--page-dir DIR] [--test-hooks]\n";
#endif
constexpr std::string_view kBuildFailed = "error while building Zivo";
constexpr int kBuildFailedExitCode = 1;

struct Options {
  std::string host;  // empty: desktop where there is a display and the build has it, else browser
  std::uint16_t port = 0;
  std::optional<std::filesystem::path> page_dir;
  bool test_hooks = false;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  bool port_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
      if (arg.starts_with(std::string(name) + "=")) return std::string(arg.substr(name.size() + 1));
      if (arg == name && i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    if (auto host = value("--host")) {
      options.host = *host;
    } else if (auto port = value("--port")) {
      char* end = nullptr;
      const long number = std::strtol(port->c_str(), &end, 10);
      if (port->empty() || *end != '\0' || number < 0 || number > 65535) return std::nullopt;
      options.port = static_cast<std::uint16_t>(number);
      port_given = true;
    } else if (auto dir = value("--page-dir")) {
      options.page_dir = zivo::path_from_utf8(*dir);
    } else if (arg == "--test-hooks") {
      options.test_hooks = true;
    } else {
      return std::nullopt;
    }
  }
  if (options.host != "browser" && !(kHasDesktopHost && options.host == "desktop") && !options.host.empty()) {
    return std::nullopt;
  }
  // --port and --test-hooks only mean something to the browser host.
  if (options.host.empty() && (options.test_hooks || port_given)) options.host = "browser";
  return options;
}

// The built page: ZIVO_PAGE_DIR, else "page" beside the executable, else the page/dist folder of
// the source tree this program was built from.
std::filesystem::path find_page_dir() {
  if (auto dir = zivo::get_environment("ZIVO_PAGE_DIR"); dir && !dir->empty()) return zivo::path_from_utf8(*dir);
  const auto beside = zivo::path_from_utf8(zivo::executable_path()).parent_path() / "page";
  std::error_code error;
  if (std::filesystem::exists(beside / "index.html", error)) return beside;
  return zivo::path_from_utf8(ZIVO_SOURCE_PAGE_DIR);
}

// The one fatal failure: a host or the notch window could not be built. The reason goes to diag.log
// (unless `log` is null: the app has written it already) and to the user; the process ends with 1.
int build_failed(std::string_view reason, const zivo::DiagLog* log) {
  const std::string text = std::string(kBuildFailed) + ": " + std::string(reason);
  if (log != nullptr) log->append(text);
  zivo::show_fatal_message(text);
  return kBuildFailedExitCode;
}

// After a host's loop: set-up that could not build the notch window ends the process like a host
// that could not start.
int finished(const zivo::App& app, int exit_code) {
  if (const auto& failure = app.setup_failure()) return build_failed(*failure, nullptr);
  return exit_code;
}

// What every host hands the app from the system itself.
struct SystemServices {
  std::unique_ptr<zivo::Launcher> launcher = zivo::make_system_launcher();
  std::unique_ptr<zivo::ProcessMemory> memory = zivo::make_system_process_memory();
  std::unique_ptr<zivo::StartupEntry> startup_entry = zivo::make_system_startup_entry();
  std::unique_ptr<zivo::MediaSessions> media_sessions = zivo::make_system_media_sessions();
  std::unique_ptr<zivo::AudioEndpoints> audio = zivo::make_system_audio_endpoints();
  std::unique_ptr<zivo::LoopbackCapture> loopback = zivo::make_system_loopback_capture();
  std::unique_ptr<zivo::HttpClient> http = zivo::make_system_http_client();
  std::unique_ptr<zivo::SelfUpdate> self_update = zivo::make_system_self_update();
  zivo::SystemAdapters system = zivo::make_system_adapters();
  std::unique_ptr<zivo::ToastBanner> toast_banner = zivo::make_system_toast_banner();
  std::unique_ptr<zivo::DesktopNotifications> desktop_notifications = zivo::make_system_desktop_notifications();
  std::unique_ptr<zivo::Clipboard> clipboard = zivo::make_system_clipboard();
  std::unique_ptr<zivo::FileReveal> file_reveal = zivo::make_system_file_reveal();
  std::unique_ptr<zivo::WindowList> window_list = zivo::make_system_window_list();
  std::unique_ptr<zivo::NativeTaskbar> native_taskbar = zivo::make_system_native_taskbar();

  zivo::AppPlatform platform(zivo::PeekPillWindows* pill_windows, zivo::OverlayInput* overlay_input,
                             zivo::Tray* tray) {
    return {.launcher = *launcher,
            .memory = *memory,
            .startup_entry = *startup_entry,
            .pill_windows = pill_windows,
            .overlay_input = overlay_input,
            .tray = tray,
            .media_sessions = media_sessions.get(),
            .audio = audio.get(),
            .loopback = loopback.get(),
            .http = http.get(),
            .self_update = self_update.get(),
            .system = system.ports(),
            .toast_banner = toast_banner.get(),
            .desktop_notifications = desktop_notifications.get(),
            .clipboard = clipboard.get(),
            .file_reveal = file_reveal.get(),
            .window_list = window_list.get(),
            .native_taskbar = native_taskbar.get()};
  }

  // Once the app is gone: an installed update starts in this process's place.
  void restart_if_updated(char** argv) const {
    if (auto program = self_update->restart_after_exit()) zivo::restart_process(*program, argv);
  }
};

#ifdef ZIVO_HAS_DESKTOP_HOST
bool display_available() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (auto value = zivo::get_environment(name); value && !value->empty()) return true;
  }
  return false;
}

// The desktop host with the X11 overlay: real pointer and keys, input shapes and peek pill windows.
// Nothing when the display cannot be opened, so that the caller may fall back to the browser host.
std::optional<int> run_desktop_host(const std::filesystem::path& page_dir, zivo::Startup& startup,
                                    const zivo::DiagLog& log, bool explicit_desktop, char** argv) {
  auto own_windows = std::make_shared<zivo::X11OwnWindows>();
  zivo::DesktopHost host({.page_dir = page_dir, .own_windows = own_windows});
  if (const zivo::Status started = host.start(); !started) {
    if (explicit_desktop) return build_failed(started.error(), &log);
    log.append(std::string(kBuildFailed) + ": " + started.error() + "; trying the browser host");
    return std::nullopt;
  }
  SystemServices services;
  auto overlay_input = zivo::make_x11_overlay_input(own_windows);
  auto pill_windows = zivo::make_x11_peek_pill_windows();
  zivo::DesktopTray tray;
  int exit_code = 0;
  {
    zivo::App app(host, services.platform(pill_windows.get(), overlay_input.get(), &tray),
                  zivo::app_paths(startup.data_folder), std::move(startup.state));
    exit_code = finished(app, host.run(app));
  }
  services.restart_if_updated(argv);
  return exit_code;
}
#endif

#ifdef ZIVO_HAS_WEBVIEW2_HOST
// The Windows desktop host: WebView2 windows with the Win32 overlay, peek pills and tray.
int run_webview2_host(const std::filesystem::path& page_dir, zivo::Startup& startup, const zivo::DiagLog& log) {
  auto own_windows = std::make_shared<zivo::Win32OwnWindows>();
  zivo::App* running_app = nullptr;
  zivo::WebView2Host host({.page_dir = page_dir,
                           .user_data_folder = startup.data_folder / "WebView2",
                           .own_windows = own_windows,
                           // A suspended view has just given memory back: trim the tree shortly after.
                           .on_view_suspended = [&running_app] {
                             if (zivo::App* app = running_app) app->trim_memory_after_suspend();
                           }});
  if (const zivo::Status started = host.start(); !started) return build_failed(started.error(), &log);
  SystemServices services;
  auto overlay_input = zivo::make_win32_overlay_input(own_windows);
  auto pill_windows = zivo::make_win32_peek_pill_windows();
  zivo::Win32Tray tray;
  zivo::App app(host, services.platform(pill_windows.get(), overlay_input.get(), &tray),
                zivo::app_paths(startup.data_folder), std::move(startup.state));
  running_app = &app;
  const int exit_code = host.run(app);
  running_app = nullptr;
  return finished(app, exit_code);
}
#endif

}  // namespace

int zivo_main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    zivo::show_fatal_message(kUsage.substr(0, kUsage.size() - 1));
    return 2;
  }

  auto startup = zivo::start_up();
  if (!startup) return build_failed(startup.error(), nullptr);
  const zivo::DiagLog log(startup.value().data_folder / zivo::kDiagLogName);

#ifdef ZIVO_HAS_DESKTOP_HOST
  const bool explicit_desktop = options->host == "desktop";
  if (explicit_desktop || (options->host.empty() && display_available())) {
    if (auto exit_code = run_desktop_host(options->page_dir.value_or(find_page_dir()), startup.value(), log,
                                          explicit_desktop, argv)) {
      return *exit_code;
    }
  }
#endif
#ifdef ZIVO_HAS_WEBVIEW2_HOST
  if (options->host.empty()) return run_webview2_host(options->page_dir.value_or(find_page_dir()), startup.value(), log);
#endif
  zivo::BrowserHost host({.page_dir = options->page_dir.value_or(find_page_dir()),
                          .port = options->port,
                          .test_hooks = options->test_hooks,
                          .refused_window = options->test_hooks
                                                ? zivo::get_environment("ZIVO_TEST_REFUSE_WINDOW").value_or("")
                                                : ""});
  if (const zivo::Status listening = host.start(); !listening) return build_failed(listening.error(), &log);
  SystemServices services;
  int exit_code = 0;
  {
    // The browser host has no real pointer: the overlay watcher runs only on its scripted input.
    zivo::AppPlatform platform = services.platform(&host.pill_windows(), host.overlay_input(), nullptr);
    if (zivo::WindowList* scripted = host.scripted_windows()) platform.window_list = scripted;
    zivo::App app(host, platform, zivo::app_paths(startup.value().data_folder), std::move(startup.value().state));

    std::cout << "Zivo browser host: " << host.page_url() << std::endl;
    exit_code = finished(app, host.run(app));
  }
  services.restart_if_updated(argv);
  return exit_code;
}
