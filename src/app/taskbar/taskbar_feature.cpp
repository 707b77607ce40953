/*
 * Runs the taskbar feature: it registers the window commands and two status-loop duties, and
 * applies each TaskbarConfig in two parts. apply sets the shared flags and builds, places, shows
 * or closes the taskbar window on the event loop. It then hands the native hide or restore to a
 * single draining worker job that ends on the newest config. Config changes are edited in the
 * store, applied through shell.post, announced on the bus and written asynchronously, with the
 * reply given once the write finishes. The constructor's recovery pass undoes a previous run's
 * hiding before any apply.
 */
#include "app/taskbar/taskbar_feature.h"

#include <filesystem>

#include "app/unix_clock.h"

#include "core/events/event_names.h"
#include "core/shell/windows.h"
#include "core/status_loop/status_loop.h"
#include "core/taskbar/drop_shortcuts.h"

namespace zivo {
namespace {

constexpr std::string_view kBuildFailed = "lazy taskbar build failed: ";
constexpr std::string_view kNoWindowList = "No window list on this desktop";

// The window-list duty: enumerate, decide, push to the taskbar page.
class WindowListDuty : public StatusDuty {
 public:
  WindowListDuty(AppContext& ctx, OpenWindows& windows, std::atomic<bool>& reset)
      : ctx_(ctx), windows_(windows), reset_(reset) {}
  // Due only while the taskbar is showing and the list period has passed.
  bool due(const StatusLoopView& view) const override {
    return view.taskbar_showing && duty_due(view, kWindowListPeriodMs);
  }
  void run(const StatusLoopView& view) override {
    // apply sets push_reset_ when the taskbar turns off; the duty clears its own push state here,
    // on its own thread.
    if (reset_.exchange(false)) {
      push_.reset();
      shown_any_ = false;
    }
    auto list = windows_.list();
    // An empty list is only news once something was shown.
    if (list.empty() && !shown_any_) return;
    // push_.next decides from the list and the loop time whether anything goes out; once something
    // is sent, later empty lists can be sent too.
    if (auto send = push_.next(std::move(list), view.total_ms)) {
      shown_any_ = true;
      ctx_.bus.emit_to(kTaskbarLabel, events::kOpenWindows, to_json(*send));
    }
  }

 private:
  AppContext& ctx_;
  OpenWindows& windows_;
  std::atomic<bool>& reset_;
  WindowListPush push_;
  bool shown_any_ = false;
};

}  // namespace

TaskbarFeature::TaskbarFeature(AppContext& ctx, WindowList* windows, NativeTaskbar* native, PeekPillWindows* pills)
    : ctx_(ctx),
      windows_(windows),
      pills_(pills),
      open_windows_(windows),
      native_(native, ctx.paths.data_folder / kNativeTaskbarRecoveryFile,
              [&diag = ctx.diag](const std::string& line) { diag.append(line); }) {
  // Before the first apply can hide anything: a run that died with the taskbar hidden gives the
  // screen back now.
  native_.recover_previous_run();
  add_commands();
  add_duties();
}

TaskbarFeature::~TaskbarFeature() { shutdown(); }

void TaskbarFeature::setup() { apply(ctx_.store.snapshot().taskbar); }

void TaskbarFeature::shutdown() {
  stopped_ = true;
  // Cancels a pending lazy build; stopped_ also keeps apply and build_window from starting
  // another.
  if (lazy_build_) lazy_build_->cancel();
}

void TaskbarFeature::add_debug(Json& snapshot) const {
  snapshot["taskbar_window"] = {{"native_hide_requested", native_.hide_requested()},
                                {"canvas_height", ctx_.state.taskbar_canvas_height.load()}};
}

void TaskbarFeature::add_commands() {
  ctx_.router.add("get_open_windows", answer_with([this](const CommandCall&) -> Result<Json> {
                    return to_json(open_windows_.list());
                  }));
  ctx_.router.add("focus_or_toggle_window", answer_with([this](const CommandCall& call) -> Result<Json> {
                    // Without a window list this answers success and does nothing, unlike
                    // close_window, which fails.
                    if (windows_ != nullptr) windows_->focus_or_toggle(call.params["hwnd"].get<std::int64_t>());
                    return Json();
                  }));
  ctx_.router.add("close_window", answer_with([this](const CommandCall& call) -> Result<Json> {
                    if (windows_ == nullptr) return fail(std::string(kNoWindowList));
                    if (const Status closed = windows_->close(call.params["hwnd"].get<std::int64_t>()); !closed) {
                      return fail(closed.error());
                    }
                    return Json();
                  }));
  ctx_.router.add("show_desktop_toggle", answer_with([this](const CommandCall&) -> Result<Json> {
                    if (windows_ != nullptr) windows_->show_desktop_toggle();
                    return Json();
                  }));
  ctx_.router.add("set_taskbar_expanded_canvas", answer_with([this](const CommandCall& call) -> Result<Json> {
                    const int height = taskbar_canvas_height(call.params["expanded"].get<bool>());
                    // exchange stores the new height and returns the old one; the window is placed
                    // again only when the height changed and the window exists.
                    if (ctx_.state.taskbar_canvas_height.exchange(height) != height &&
                        ctx_.shell.has_window(kTaskbarLabel)) {
                      place_window();
                    }
                    return Json();
                  }));
  ctx_.router.add("update_taskbar_config", [this](const CommandCall& call, Reply reply) {
    auto config = config_from(call.params["config"]);
    // A bad config answers with the reader's error and changes nothing.
    if (!config) return reply(fail(config.error()));
    store_and_apply(std::move(config.value()), std::move(reply));
  });
  ctx_.router.add("restore_windows_taskbar", [this](const CommandCall&, Reply reply) {
    disable_and_save(true, [reply = std::move(reply)](Status saved) {
      // The reply waits for the write; a failed write answers with its error, though memory
      // already holds the change and apply is already posted.
      if (!saved) return reply(fail(saved.error()));
      reply(Json());
    });
  });
}

void TaskbarFeature::add_duties() {
  ctx_.status_loop.add_duty(std::make_shared<SimpleStatusDuty>(
      [](const StatusLoopView& view) {
        // The guard runs while the taskbar is enabled and reads hide_native_taskbar from the store
        // each time, so re-hiding follows the latest saved setting.
        return view.flags.taskbar_enabled && duty_due(view, kNativeTaskbarGuardPeriodMs);
      },
      [this](const StatusLoopView&) {
        if (ctx_.store.snapshot().taskbar.hide_native_taskbar) native_.hide_again();
      }));
  ctx_.status_loop.add_duty(std::make_shared<WindowListDuty>(ctx_, open_windows_, push_reset_));
}

// The page sends the whole record; it is checked by the state document's own reader, so a bad
// field is named the way a bad state.json names it.
Result<TaskbarConfig> TaskbarFeature::config_from(const Json& value) const {
  // The whole current document is built with only the taskbar part replaced, so read_state_json
  // checks the page's record in context; only the taskbar part is returned.
  Json document = state_to_json(ctx_.store.snapshot());
  document["taskbar"] = value;
  auto read = read_state_json(document);
  if (!read) return fail(read.error());
  return read.value().taskbar;
}

void TaskbarFeature::store_and_apply(TaskbarConfig config, Reply reply) {
  // The store is edited first; apply is posted with a copy of config because it belongs on the
  // event loop.
  const ZivoPersistedState document = ctx_.store.edit([&](ZivoPersistedState& state) { state.taskbar = config; });
  ctx_.shell.post([this, config] { apply(config); });
  // What is emitted and replied is the taskbar part as the stored document serializes it, not the
  // raw page record.
  const Json stored = state_to_json(document)["taskbar"];
  ctx_.bus.emit(events::kTaskbarConfig, stored);
  ctx_.store.announce();
  ctx_.store.write_async([reply = std::move(reply), stored](Status written) {
    if (!written) return reply(fail(written.error()));
    reply(stored);
  });
}

void TaskbarFeature::disable_and_save(bool announce_state, std::function<void(Status)> done) {
  // Only enabled is turned off; hide_native_taskbar stays as saved, but apply_native still
  // restores the taskbar because hiding needs enabled too.
  const ZivoPersistedState document = ctx_.store.edit([](ZivoPersistedState& state) { state.taskbar.enabled = false; });
  ctx_.shell.post([this, config = document.taskbar] { apply(config); });
  ctx_.bus.emit(events::kTaskbarConfig, state_to_json(document)["taskbar"]);
  if (announce_state) ctx_.store.announce();
  ctx_.store.write_async(std::move(done));
}

void TaskbarFeature::apply(const TaskbarConfig& config) {
  ctx_.state.taskbar_enabled = config.enabled;
  ctx_.state.taskbar_auto_hide_maximized = config.auto_hide_maximized;
  ctx_.state.taskbar_position.set(config.position);
  if (config.enabled) {
    // An existing window is placed and shown; otherwise a new DelayedTask replaces lazy_build_ and
    // posts build_window back to the event loop after kLazyTaskbarBuildDelay.
    if (ctx_.shell.has_window(kTaskbarLabel)) {
      place_window();
      ctx_.shell.show_window(kTaskbarLabel);
    } else if (!stopped_) {
      lazy_build_ = std::make_unique<DelayedTask>();
      lazy_build_->start(kLazyTaskbarBuildDelay, [this] { ctx_.shell.post([this] { build_window(); }); });
    }
  } else {
    if (ctx_.shell.has_window(kTaskbarLabel)) ctx_.shell.close_window(kTaskbarLabel);
    // A pill left from a sleeping taskbar would mark a window that no longer exists.
    if (pills_ != nullptr) pills_->hide(PillKind::kTaskbar);
    // Makes the window-list duty forget what it pushed, so a re-enabled taskbar starts with a
    // fresh list.
    push_reset_ = true;
  }
  // Runs for both on and off, so the native side is brought in line after every apply.
  apply_native_async(config);
}

void TaskbarFeature::apply_native_async(const TaskbarConfig& config) {
  {
    std::lock_guard lock(native_queue_mutex_);
    // Only the newest config is kept. For example, apply A starts a drain; if B and then C arrive
    // during A's hide, the worker next takes only C, finds nothing more and stops.
    native_pending_ = config;
    if (native_draining_) return;
    native_draining_ = true;
  }
  ctx_.pool.submit([this] {
    for (;;) {
      TaskbarConfig next;
      {
        std::lock_guard lock(native_queue_mutex_);
        if (!native_pending_) {
          // Cleared under the same lock that checks the slot. A later apply either finds draining
          // false and submits a new job, or its config was already taken by this loop.
          native_draining_ = false;
          return;
        }
        next = *std::exchange(native_pending_, std::nullopt);
      }
      // Runs unlocked because the native calls may block; apply keeps queuing configs meanwhile.
      apply_native(next);
    }
  });
}

void TaskbarFeature::apply_native(const TaskbarConfig& config) {
  // Hides only when both enabled and hide_native_taskbar are set; any other config shows the
  // taskbar and restores the work area.
  if (config.enabled && config.hide_native_taskbar) {
    native_.hide();
    native_.take_work_area();
    return;
  }
  native_.show();
  native_.restore_work_area();
}

void TaskbarFeature::on_drag_over(bool over) { ctx_.bus.emit_to(kTaskbarLabel, events::kTaskbarDragOver, Json(over)); }

void TaskbarFeature::on_drop(std::vector<std::string> paths) {
  on_drag_over(false);
  // The drag indicator is cleared even for an empty drop.
  if (paths.empty()) return;
  // Whether each path is a folder is file I/O: on a worker, before the document's lock is taken.
  ctx_.pool.submit([this, paths = std::move(paths)] {
    std::vector<DroppedPath> dropped;
    for (const std::string& path : paths) {
      std::error_code error;
      // A path whose check fails counts as not a folder, since is_directory with an error_code
      // returns false.
      dropped.push_back({path, std::filesystem::is_directory(path, error)});
    }
    std::size_t added = 0;
    ctx_.store.edit([&](ZivoPersistedState& state) {
      added = add_drop_shortcuts(state.widgets.shortcuts, dropped, unix_ms_now());
    });
    // When no shortcut was added, nothing is announced or written.
    if (added == 0) return;
    ctx_.store.announce();
    ctx_.store.write_async([&diag = ctx_.diag](Status written) {
      if (!written) diag.append("taskbar drop save failed: " + written.error());
    });
  });
}

void TaskbarFeature::restore_all() { native_.restore_all(); }

void TaskbarFeature::build_window() {
  // Rechecked when the delayed build fires: the feature may have stopped, the taskbar may have
  // been disabled, or a window may have been built since.
  if (stopped_ || !ctx_.state.taskbar_enabled || ctx_.shell.has_window(kTaskbarLabel)) return;
  if (const Status built = ctx_.shell.create_window(taskbar_window_spec()); !built) {
    ctx_.diag.append(std::string(kBuildFailed) + built.error());
    return;
  }
  // The window is made unfocusable, placed and set click-through before it is shown, so it first
  // appears already placed.
  ctx_.shell.set_focusable(kTaskbarLabel, false);
  place_window();
  ctx_.shell.set_click_through(kTaskbarLabel, true);
  ctx_.shell.show_window(kTaskbarLabel);
}

void TaskbarFeature::place_window() {
  const ScreenInfo screen = ctx_.shell.primary_screen();
  std::string position = ctx_.state.taskbar_position.get();
  // place_taskbar returns offsets within the screen; the screen's origin is added to put the
  // window on the desktop.
  const TaskbarPlacement placed =
      place_taskbar(position, screen.width, screen.height, screen.scale, ctx_.state.taskbar_canvas_height);
  // The watcher reads these to turn the pointer into the window's logical pixels.
  ctx_.state.scale_milli = placed.scale_milli;
  ctx_.state.taskbar_left = screen.left + placed.x;
  ctx_.state.taskbar_top = screen.top + placed.y;
  // The shared position and scale are updated even without a window, so the watcher's values
  // follow the latest placement.
  if (!ctx_.shell.has_window(kTaskbarLabel)) return;
  ctx_.shell.set_window_rect(kTaskbarLabel, WindowRect{screen.left + placed.x, screen.top + placed.y, placed.width,
                                                       placed.height});
}

}  // namespace zivo
