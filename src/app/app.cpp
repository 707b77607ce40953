/*
 * Wires the host's Shell and platform ports into one App made of shared state, an event bus, a
 * persisted-state store, a command router, a worker pool, a memory trimmer and a status loop, all
 * of which features reach through one shared context. The constructor registers the commands and
 * makes the features in a fixed order. The host then calls on_setup to build the notch window,
 * tray and overlay watcher, run each feature's setup and start the status loop. On exit every
 * thread is stopped before the native taskbar is restored. Page calls go to the router, page
 * events to the bus, media requests to the media folder, and file drops to the shelf or taskbar
 * according to the window label.
 */
#include "app/app.h"

#include <cmath>
#include <thread>

#include "app/media/media_feature.h"
#include "app/audio/audio_feature.h"
#include "app/calendar/calendar_feature.h"
#include "app/system/system_feature.h"
#include "app/clipboard/clipboard_feature.h"
#include "app/lyrics/floating_lyrics_feature.h"
#include "app/lyrics/lyrics_feature.h"
#include "app/media_folder.h"
#include "app/shelf/shelf_feature.h"
#include "app/taskbar/taskbar_feature.h"
#include "app/spectrum/spectrum_feature.h"
#include "app/notifications/notifications_feature.h"
#include "app/tray_menu.h"
#include "app/updater/updater_feature.h"
#include "app/weather/weather_feature.h"
#include "core/events/event_names.h"
#include "core/overlay/placement.h"
#include "core/shell/program_data.h"
#include "core/shell/shell_config.h"
#include "core/shell/windows.h"

namespace zivo {
namespace {

// Any window other than the notch maps to the taskbar label, and pill_of below follows the same
// rule.
std::string_view label_of(OverlayWindow window) {
  return window == OverlayWindow::kNotch ? kNotchLabel : kTaskbarLabel;
}

PillKind pill_of(OverlayWindow window) {
  return window == OverlayWindow::kNotch ? PillKind::kNotch : PillKind::kTaskbar;
}

}  // namespace

// The state file, the media folder and the diag log all sit directly inside data_folder.
AppPaths app_paths(const std::filesystem::path& data_folder) {
  return AppPaths{data_folder, data_folder / kStateFileName, data_folder / kMediaFolderName,
                  data_folder / kDiagLogName};
}

// Members are built in declaration order, so app_state_ copies initial before store_ moves it.
// Swapping those two declarations would make AppState mirror a moved-from state.
App::App(Shell& shell, AppPlatform platform, AppPaths paths, ZivoPersistedState initial)
    : shell_(shell),
      platform_(platform),
      launcher_(platform.launcher),
      paths_(std::move(paths)),
      diag_(paths_.diag_log),
      bus_(shell),
      app_state_(initial),
      store_(paths_.state_file, std::move(initial), [this](std::function<void()> job) { pool_.submit(std::move(job)); }),
      router_(shell, pool_),
      trimmer_(platform.memory),
      status_loop_(app_state_),
      context_{shell_, bus_, app_state_, store_, router_, pool_, diag_, trimmer_, status_loop_, paths_} {
  add_shell_commands();
  add_state_commands();
  add_overlay_commands();
  add_resource_commands();
  add_features();
}

App::~App() { stop_threads(); }

void App::add_features() {
  // Status-loop duties run in this order: audio, then media, then the idle trim.
  features_.push_back(std::make_unique<AudioFeature>(context_, platform_.audio));
  features_.push_back(std::make_unique<MediaFeature>(context_, platform_.media_sessions));
  features_.push_back(std::make_unique<SpectrumFeature>(context_, platform_.loopback));
  features_.push_back(std::make_unique<SystemFeature>(context_, platform_.system, [this] { restore_all(); }));
  features_.push_back(std::make_unique<NotificationsFeature>(
      context_, NotificationPorts{platform_.toast_banner, platform_.desktop_notifications}));
  features_.push_back(std::make_unique<ClipboardFeature>(context_, platform_.clipboard));
  // shelf_ and taskbar_ are plain pointers into objects that features_ owns, so they stay valid as
  // long as features_ does. Drops, the tray and restore_all reach the features through them
  // without searching.
  auto shelf = std::make_unique<ShelfFeature>(context_, platform_.clipboard, platform_.file_reveal, launcher_);
  shelf_ = shelf.get();
  features_.push_back(std::move(shelf));
  auto taskbar = std::make_unique<TaskbarFeature>(context_, platform_.window_list, platform_.native_taskbar,
                                                  platform_.pill_windows);
  taskbar_ = taskbar.get();
  features_.push_back(std::move(taskbar));
  // The idle trim: about every 90 s while nothing is on screen.
  status_loop_.add_duty(std::make_shared<SimpleStatusDuty>(idle_trim_due, [this](const StatusLoopView&) { trimmer_.trim(); }));
  features_.push_back(std::make_unique<WeatherFeature>(context_, platform_.http));
  features_.push_back(std::make_unique<CalendarFeature>(context_, platform_.http));
  features_.push_back(std::make_unique<LyricsFeature>(context_, platform_.http));
  features_.push_back(std::make_unique<FloatingLyricsFeature>(context_));
  // The updater's exit request does not quit in place: it posts quit to the shell, and quit
  // restores the taskbar first.
  features_.push_back(std::make_unique<UpdaterFeature>(context_, platform_.http, platform_.self_update,
                                                       std::string(app_version()), [this] { shell_.post([this] { quit(); }); }));
}

// The threads first: they use everything else.
void App::stop_threads() {
  // The watcher exists only once on_setup has made it, hence the check.
  if (watcher_) watcher_->stop();
  status_loop_.stop();
  for (auto& feature : features_) feature->shutdown();
  startup_trim_.cancel();
}

void App::on_call(std::string_view label, std::string_view cmd, const Json& args,
                  const std::optional<CallOrder>& order, Reply reply) {
  router_.call(label, cmd, args, order, std::move(reply));
}

void App::on_emit(std::string_view, std::string_view event, const Json& payload) {
  // Events whose name fails the check are dropped without a reply or a log line.
  if (events::is_valid_event_name(event)) bus_.emit(event, payload);
}

MediaResponse App::on_media_request(std::string_view path, std::optional<std::string_view> range) {
  return serve_media(paths_.media_folder, path, range);
}

Status App::on_setup() {
  const Status built = shell_.create_window(notch_window_spec());
  // Only a failure to build the notch window is fatal; a tray failure below is logged and set-up
  // carries on.
  if (!built) {
    setup_failure_ = "notch window build failed: " + built.error();
    diag_.append(*setup_failure_);
    return fail(*setup_failure_);
  }
  // Never activated by a click; click-through until the overlay watcher finds the pointer over
  // the pill.
  shell_.set_focusable(kNotchLabel, false);
  // This runs after the window exists, so place_notch also sets the window's rect and not just the
  // shared coordinates.
  place_notch(app_state_.notch_position.get());
  shell_.set_click_through(kNotchLabel, true);

  if (platform_.tray != nullptr) {
    const Status shown = platform_.tray->show(tray_tooltip(), tray_items(),
                                              [this](std::string_view id) { on_tray_item(id); });
    if (!shown) diag_.append("tray build failed: " + shown.error());
  }
  if (platform_.overlay_input != nullptr) {
    watcher_ = std::make_unique<OverlayWatcher>(app_state_, bus_, shell_, *platform_.overlay_input, watcher_hooks());
    watcher_->start();
  }
  // Every feature's setup completes before the status loop starts, and the start-up trim is
  // scheduled last.
  for (auto& feature : features_) feature->setup();
  status_loop_.start();
  startup_trim_.start(kStartupTrimDelay, [this] { trimmer_.trim(); });
  return ok_status();
}

void App::on_exit() {
  stop_threads();
  restore_all();
}

// Files on the notch go to the shelf; files on the taskbar become pinned shortcuts.
void App::on_drag_over(std::string_view label, bool over) {
  // Labels other than these two are ignored; both pointers are set in add_features, during
  // construction.
  if (label == kNotchLabel) shelf_->on_drag_over(over);
  if (label == kTaskbarLabel) taskbar_->on_drag_over(over);
}

void App::on_files_dropped(std::string_view label, std::vector<std::string> paths) {
  if (label == kNotchLabel) shelf_->on_drop(std::move(paths));
  if (label == kTaskbarLabel) taskbar_->on_drop(std::move(paths));
}

Json App::debug_snapshot() {
  Json snapshot = app_state_.snapshot();
  // Without a watcher the hover flag reads false.
  snapshot["hover"] = watcher_ ? watcher_->hovered() : false;
  snapshot["overlay_watcher"] = watcher_ != nullptr;
  for (const auto& feature : features_) feature->add_debug(snapshot);
  return snapshot;
}

void App::trim_memory_after_suspend() {
  // The pool drains before the trimmer goes, so a late job never outlives it.
  pool_.submit([this] {
    // The wait runs on a worker, so the calling thread is never held for kSuspendTrimDelay.
    std::this_thread::sleep_for(kSuspendTrimDelay);
    trimmer_.trim();
  });
}

void App::place_notch(std::string_view align) {
  const ScreenInfo screen = shell_.primary_screen();
  const NotchPlacement placed = zivo::place_notch(align, screen.width, screen.scale);
  // The pointer comes in virtual-screen pixels, so the left edge does too.
  const int left = screen.left + placed.x;
  // The watcher reads these to turn the pointer into the window's logical pixels.
  app_state_.notch_left = left;
  app_state_.scale_milli = placed.scale_milli;
  // The shared coordinates are written even when the window is absent; only the rect change needs
  // the window.
  if (!shell_.has_window(kNotchLabel)) return;
  const double s = screen.scale;
  // The size scales with the screen: at scale 1.5 the window is lround(width × 1.5) by
  // lround(height × 1.5) pixels.
  shell_.set_window_rect(kNotchLabel, WindowRect{left, screen.top, static_cast<int>(std::lround(kNotchWindowWidth * s)),
                                                 static_cast<int>(std::lround(kNotchWindowHeight * s))});
}

void App::switch_focus(std::string_view label, bool focused) {
  if (shell_.has_window(label)) shell_.set_focusable(label, focused);
}

OverlayWatcherHooks App::watcher_hooks() {
  OverlayWatcherHooks hooks;
  // Without pill windows the show and hide hooks stay empty, while the other hooks are always set.
  if (PeekPillWindows* pills = platform_.pill_windows) {
    hooks.show_pill = [pills](const PillRequest& request) {
      pills->show(pill_of(request.window), request.accent_color, request.position, request.scale);
    };
    hooks.hide_pill = [pills](OverlayWindow window) { pills->hide(pill_of(window)); };
  }
  // Releasing focus turns off the window's focusability, not just its current focus.
  hooks.release_focus = [this](OverlayWindow window) { switch_focus(label_of(window), false); };
  hooks.suspend_view = [this](OverlayWindow window) { shell_.set_view_asleep(label_of(window), true); };
  hooks.resume_view = [this](OverlayWindow window) { shell_.set_view_asleep(label_of(window), false); };
  hooks.trim_memory = [this] { trimmer_.trim(); };
  hooks.diag_line = [this](const std::string& line) { diag_.append(line); };
  return hooks;
}

// This needs taskbar_, which add_features sets during construction.
void App::restore_all() { taskbar_->restore_all(); }

void App::quit() {
  restore_all();
  shell_.quit(0);
}

}  // namespace zivo
