// The taskbar feature against an app whose window list and native taskbar are in memory.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "../support/file_text.h"
#include "app/app.h"
#include "app/taskbar/native_taskbar_control.h"
#include "app_platform_fakes.h"
#include "core/shell/windows.h"

namespace zivo {
namespace {

using namespace test;

// The window list the app reads, kept in memory; the mutex guards every field because the app
// calls in from worker threads while the test thread sets snapshots.
class MemoryWindowList : public WindowList {
 public:
  WindowSnapshot snapshot() override {
    std::lock_guard lock(mutex);
    // Returns a copy taken under the lock, so a set() running at the same time cannot tear the
    // snapshot.
    return current;
  }
  std::optional<std::string> path_icon(const std::string& path) override {
    std::lock_guard lock(mutex);
    // Counts path-icon lookups so tests can see which icons the app cached.
    ++path_lookups;
    // Any path containing "noicon" fails, which makes the app fall back to the window's own icon.
    if (path.find("noicon") != std::string::npos) return std::nullopt;
    return "data:image/png;base64,PATH";
  }
  std::optional<std::string> window_icon(std::int64_t handle) override {
    // Window icons encode the handle, such as W1 for handle 1, so a test can tell which fallback
    // was used; they are neither locked nor counted.
    return "data:image/png;base64,W" + std::to_string(handle);
  }
  void focus_or_toggle(std::int64_t handle) override {
    std::lock_guard lock(mutex);
    actions.push_back("focus " + std::to_string(handle));
  }
  Status close(std::int64_t handle) override {
    std::lock_guard lock(mutex);
    actions.push_back("close " + std::to_string(handle));
    // Handle 404 is the one failing close, and its message is what the close_window command must
    // pass through.
    if (handle == 404) return fail("Invalid window handle");
    return ok_status();
  }
  void show_desktop_toggle() override {
    std::lock_guard lock(mutex);
    actions.push_back("desktop");
  }
  void set(WindowSnapshot next) {
    std::lock_guard lock(mutex);
    current = std::move(next);
  }

  std::mutex mutex;
  WindowSnapshot current;
  int path_lookups = 0;
  std::vector<std::string> actions;
};

// The shell taskbar as Windows keeps it: an app-bar state, a work area and whether it shows.
class MemoryNativeTaskbar : public NativeTaskbar {
 public:
  // Starts as Windows does with the taskbar visible: always on top, shown, and a work area 40 px
  // shorter than the 1920x1080 screen.
  bool can_hide() const override { return true; }
  std::optional<std::uint32_t> app_bar_state() override { return app_bar; }
  void set_app_bar_state(std::uint32_t state) override { app_bar = state; }
  // Auto-hide overwrites whatever state was there, so putting back the user's own setting depends
  // on the app having saved app_bar_state() first.
  void set_app_bar_auto_hide() override { app_bar = kAutoHide; }
  void hide_windows() override {
    // Counts hides in addition to recording that the taskbar is now hidden.
    ++hides;
    shown = false;
  }
  void show_windows() override { shown = true; }
  std::optional<ScreenArea> work_area() override { return area.get(); }
  void set_work_area(const ScreenArea& next) override { area.set(next); }
  ScreenArea screen() override { return {0, 0, 1920, 1080}; }

  static constexpr std::uint32_t kAutoHide = 1;
  static constexpr std::uint32_t kAlwaysOnTop = 2;
  // Atomic because the native part of an apply runs on a worker while the test thread polls these
  // fields.
  std::atomic<std::uint32_t> app_bar{kAlwaysOnTop};
  std::atomic<bool> shown{true};
  std::atomic<int> hides{0};
  // 1920x1040 is the user's work area; hiding the taskbar is expected to grow it to the full 1080.
  Guarded<ScreenArea> area{ScreenArea{0, 0, 1920, 1040}};
};

class RecordingPills : public PeekPillWindows {
 public:
  // Records only whether each kind of pill is up; color, placement and scale are ignored.
  void show(PillKind kind, std::string, std::string, double) override {
    std::lock_guard lock(mutex);
    (kind == PillKind::kTaskbar ? taskbar : notch) = true;
  }
  void hide(PillKind kind) override {
    std::lock_guard lock(mutex);
    (kind == PillKind::kTaskbar ? taskbar : notch) = false;
  }
  std::mutex mutex;
  bool notch = false;
  bool taskbar = false;
};

// The pid is 50 plus the handle, so a test that wants the app's own window must overwrite the pid
// afterwards.
WindowFacts facts(std::int64_t handle, std::string title, std::string path) {
  WindowFacts f;
  f.handle = handle;
  f.pid = 50 + static_cast<std::uint32_t>(handle);
  f.title = std::move(title);
  f.exe_path = std::move(path);
  f.width = 640;
  f.height = 480;
  return f;
}

// Builds the JSON through the app's own state serializer and takes its "taskbar" member, so the
// test sends exactly the shape the app writes.
Json config(bool enabled, bool hide_native = true, std::string position = "center") {
  TaskbarConfig c;
  c.enabled = enabled;
  c.hide_native_taskbar = hide_native;
  c.position = std::move(position);
  return state_to_json([&] {
    ZivoPersistedState s;
    s.taskbar = c;
    return s;
  }())["taskbar"];
}

// Polls the condition for up to ten seconds and runs the shell's posted jobs each round, since
// work posted to the UI thread only runs when the test pumps it.
template <class Condition>
bool wait_for(RecordingShell& shell, Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    // A timeout returns false instead of hanging, so callers wrap this in ASSERT_TRUE.
    if (std::chrono::steady_clock::now() > deadline) return false;
    shell.run_posted();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class TaskbarFeatureTest : public ::testing::Test {
 protected:
  // The 1920x1080 screen at scale 1.0 is set before the App is built, so every placement below is
  // computed against it.
  TaskbarFeatureTest() : folder_(test::fresh_folder("zivo-taskbar-")) {
    shell_.screen_ = ScreenInfo{1920, 1080, 1.0, 0, 0};
    make_app(&native_);
  }
  ~TaskbarFeatureTest() override {
    // The app is destroyed first, while its folder still exists, and only then is the folder
    // removed.
    app_.reset();
    std::filesystem::remove_all(folder_);
  }
  void make_app(NativeTaskbar* native) {
    // Any previous App is destroyed before the new one starts, so the two never run side by side
    // on the same folder.
    app_.reset();
    AppPlatform platform{launcher_, memory_, startup_entry_};
    platform.window_list = &windows_;
    platform.native_taskbar = native;
    platform.pill_windows = &pills_;
    // The App starts from default state each time; anything carried between apps here comes from
    // files in folder_.
    app_ = std::make_unique<App>(shell_, platform, app_paths(folder_), default_state());
  }
  Result<Json> call(std::string_view cmd, const Json& args = Json::object()) {
    return call_command(*app_, shell_, cmd, args);
  }
  // The native part of an apply runs on a worker.
  bool wait_native(std::function<bool()> done) { return wait_for(shell_, std::move(done)); }
  // Every open-windows push must be addressed to the taskbar window, which is checked as the
  // payloads are collected.
  std::vector<Json> pushes() const {
    std::vector<Json> out;
    for (const auto& d : shell_.deliveries()) {
      const Json m = Json::parse(d.message);
      if (m.value("event", "") == "zivo://open-windows") {
        EXPECT_EQ(d.label, "taskbar");
        out.push_back(m["payload"]);
      }
    }
    return out;
  }
  std::filesystem::path recovery_file() const { return folder_ / kNativeTaskbarRecoveryFile; }

  std::filesystem::path folder_;
  WindowShell shell_;
  RecordingLauncher launcher_;
  CountingMemory memory_;
  MemoryStartupEntry startup_entry_;
  MemoryWindowList windows_;
  MemoryNativeTaskbar native_;
  RecordingPills pills_;
  std::unique_ptr<App> app_;
};

TEST_F(TaskbarFeatureTest, EnablingTwiceSavesOnceAndDisablingPutsBackTheUsersOwnSettings) {
  // The first enable with hide_native on must hide the native taskbar, grow the work area to the
  // full screen, switch it to auto-hide and write the recovery file.
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true)}}));
  ASSERT_TRUE(wait_native([&] { return !native_.shown && native_.area.get() == ScreenArea{0, 0, 1920, 1080}; }));
  EXPECT_EQ(native_.app_bar, MemoryNativeTaskbar::kAutoHide);
  EXPECT_FALSE(read_file(recovery_file()).empty());
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true)}}));
  // Restoring must put back the state saved before hiding: always on top, shown, and the 1040 px
  // work area.
  const auto answer = call("restore_windows_taskbar");
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(wait_native([&] { return native_.shown.load(); }));
  ASSERT_TRUE(wait_native([&] { return native_.area.get() == ScreenArea{0, 0, 1920, 1040}; }));
  EXPECT_EQ(native_.app_bar, MemoryNativeTaskbar::kAlwaysOnTop);
  EXPECT_FALSE(app_->store().snapshot().taskbar.enabled);
  // The recovery file is removed only after the restore, so a crash partway through still leaves
  // it for the next start.
  ASSERT_TRUE(wait_native([&] { return !std::filesystem::exists(recovery_file()); }));
}

TEST_F(TaskbarFeatureTest, QuittingRestoresAndACrashIsRepairedAtTheNextStart) {
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true)}}));
  ASSERT_TRUE(wait_native([&] { return std::filesystem::exists(recovery_file()) && !native_.shown; }));
  ASSERT_TRUE(wait_native([&] { return native_.area.get() == ScreenArea{0, 0, 1920, 1080}; }));
  // No waiting after quit: the checks below expect the restore to have finished by the time quit
  // returns.
  app_->quit();
  EXPECT_TRUE(native_.shown);
  EXPECT_EQ(native_.area.get(), (ScreenArea{0, 0, 1920, 1040}));
  EXPECT_EQ(native_.app_bar, MemoryNativeTaskbar::kAlwaysOnTop);

  // Hidden again, then the process "dies": nothing restores, the next start reads the file.
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true)}}));
  ASSERT_TRUE(wait_native([&] { return native_.area.get() == ScreenArea{0, 0, 1920, 1080}; }));
  // A fresh taskbar left in the hidden state, as it would be after the process died without
  // restoring.
  MemoryNativeTaskbar after_crash;
  after_crash.shown = false;
  after_crash.app_bar = MemoryNativeTaskbar::kAutoHide;
  after_crash.area.set(ScreenArea{0, 0, 1920, 1080});
  // The new App is expected to read the recovery file at start, repair after_crash, and delete the
  // file.
  make_app(&after_crash);
  EXPECT_TRUE(after_crash.shown);
  EXPECT_EQ(after_crash.app_bar, MemoryNativeTaskbar::kAlwaysOnTop);
  EXPECT_EQ(after_crash.area.get(), (ScreenArea{0, 0, 1920, 1040}));
  EXPECT_FALSE(std::filesystem::exists(recovery_file()));
}

TEST_F(TaskbarFeatureTest, WithoutANativeTaskbarTheRequestIsReportedOnce) {
  // With no native taskbar the request cannot hide anything; the diag log must record that once,
  // not once per request.
  make_app(nullptr);
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true)}}));
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true)}}));
  const auto lines = [&] {
    const std::string log = read_file(app_paths(folder_).diag_log);
    std::size_t count = 0;
    // Counts every occurrence of the phrase in the whole log, stepping one byte past each match.
    for (auto at = log.find("nothing was hidden"); at != std::string::npos; at = log.find("nothing was hidden", at + 1)) {
      ++count;
    }
    return count;
  };
  ASSERT_TRUE(wait_native([&] { return lines() >= 1; }));
  app_->quit();  // both native applies have run once quit's restore returns
  // Both applies have finished once quit returns, so exactly one line proves the second apply
  // stayed silent.
  EXPECT_EQ(lines(), 1u);
}

TEST_F(TaskbarFeatureTest, ConfigIsCheckedStoredAndAnnounced) {
  Json bad = config(true);
  bad["position"] = 5;
  const auto refused = call("update_taskbar_config", {{"config", bad}});
  ASSERT_FALSE(refused);
  // The error names the offending field as taskbar.position.
  EXPECT_NE(refused.error().find("taskbar.position"), std::string::npos) << refused.error();
  // A refused config leaves the stored state untouched.
  EXPECT_FALSE(app_->store().snapshot().taskbar.enabled);

  const auto stored = call("update_taskbar_config", {{"config", config(true, false, "Right")}});
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored.value()["position"], "Right");
  // The live state flags are updated asynchronously, so the test pumps the shell until they show
  // the new config.
  ASSERT_TRUE(wait_for(shell_, [&] { return app_->state().taskbar_enabled.load(); }));
  EXPECT_EQ(app_->state().taskbar_position.get(), "Right");
  bool announced = false;
  for (const auto& d : shell_.deliveries()) {
    // Only the last taskbar-config delivery decides, and its "*" label means it went to every
    // window.
    if (Json::parse(d.message).value("event", "") == "zivo://taskbar-config") announced = d.label == "*";
  }
  EXPECT_TRUE(announced);
}

TEST_F(TaskbarFeatureTest, TheWindowIsBuiltLaterPlacedAtTheBottomAndGrowsOnce) {
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true, false)}}));
  // The window does not exist right after the command; it is built only after the delay, on a
  // pumped job.
  EXPECT_FALSE(shell_.has_window(kTaskbarLabel));  // built only after the delay
  ASSERT_TRUE(wait_for(shell_, [&] { return shell_.has_window(kTaskbarLabel); }));
  EXPECT_EQ(shell_.windows_.at("taskbar").url, "index.html?window=taskbar");
  EXPECT_EQ(shell_.click_through_["taskbar"], true);
  EXPECT_EQ(shell_.focusable_["taskbar"], false);
  auto rect = shell_.window_rect(kTaskbarLabel).value();
  // On the 1920x1080 screen, x 320 centers the 1280 px width and y 1008 puts the 72 px height
  // flush with the bottom (1080 - 72).
  EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.width, rect.height}), (std::vector<int>{320, 1008, 1280, 72}));

  ASSERT_TRUE(call("set_taskbar_expanded_canvas", {{"expanded", true}}));
  rect = shell_.window_rect(kTaskbarLabel).value();
  // The expanded canvas is 400 px high, so y moves to 680 (1080 - 400) with the bottom edge
  // unchanged.
  EXPECT_EQ((std::vector<int>{rect.y, rect.height}), (std::vector<int>{680, 400}));
  EXPECT_EQ(app_->state().taskbar_top, 680);

  // The taskbar went to sleep and left its pill; disabling takes the pill away, not the notch's.
  pills_.show(PillKind::kTaskbar, "#fff", "center", 1.0);
  pills_.show(PillKind::kNotch, "#fff", "center", 1.0);
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(false, false)}}));
  ASSERT_TRUE(wait_for(shell_, [&] { return !shell_.has_window(kTaskbarLabel); }));
  // The canvas height outlives the window, so the next build starts at 400.
  EXPECT_EQ(app_->state().taskbar_canvas_height, 400);  // kept for the next build
  std::lock_guard lock(pills_.mutex);
  EXPECT_FALSE(pills_.taskbar);
  EXPECT_TRUE(pills_.notch);
}

TEST_F(TaskbarFeatureTest, OpenWindowsAreFilteredOrderedAndGetCachedPathIcons) {
  windows_.set({.own_pid = 77,
                .foreground = 2,
                .windows = {facts(2, "Second", "/usr/bin/editor"), facts(1, " First ", "/opt/noicon/tool"),
                            facts(3, "Mine", "/usr/bin/zivo")}});
  // The third window's pid becomes 77, the own pid, so it must be left out; its pid is written
  // directly after set().
  windows_.current.windows[2].pid = 77;
  auto listed = call("get_open_windows").value();
  ASSERT_EQ(listed.size(), 2u);
  // The list keeps the snapshot's order, so Second comes first and is marked as foreground.
  EXPECT_EQ(listed[0]["title"], "Second");
  EXPECT_EQ(listed[0]["is_foreground"], true);
  EXPECT_EQ(listed[0]["icon_data_url"], "data:image/png;base64,PATH");
  EXPECT_EQ(listed[1]["title"], "First");
  // Titles are trimmed and exe_name is the last part of the path.
  EXPECT_EQ(listed[1]["exe_name"], "tool");
  // The noicon path fails, so the handle-based icon is used instead.
  EXPECT_EQ(listed[1]["icon_data_url"], "data:image/png;base64,W1");

  // The stacking order changes; the list does not. The found icon is not looked up again; the
  // missing one is, since failures are never cached.
  windows_.set({.own_pid = 77, .foreground = 1, .windows = {facts(1, "First", "/opt/noicon/tool"), facts(2, "Second", "/usr/bin/editor")}});
  listed = call("get_open_windows").value();
  // The stacking order flipped, yet the first entry is still handle 2, so the list keeps its
  // earlier order.
  EXPECT_EQ(listed[0]["hwnd"], 2);
  // Three lookups: editor and noicon on the first call, then only noicon again, since the app's
  // own window is never looked up and found icons are cached.
  EXPECT_EQ(windows_.path_lookups, 3);
}

TEST_F(TaskbarFeatureTest, WindowCommandsReachTheWindowListAndReportItsErrors) {
  ASSERT_TRUE(call("focus_or_toggle_window", {{"hwnd", 42}}));
  ASSERT_TRUE(call("show_desktop_toggle"));
  // A failed close is still recorded in the actions before its error comes back to the caller.
  const auto refused = call("close_window", {{"hwnd", 404}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Invalid window handle");
  EXPECT_EQ(windows_.actions, (std::vector<std::string>{"focus 42", "desktop", "close 404"}));
  // A string handle is refused by argument checking, so no action is recorded for it.
  EXPECT_FALSE(call("focus_or_toggle_window", {{"hwnd", "7"}}));  // not an integer: refused before the handler
}

TEST_F(TaskbarFeatureTest, TheDutyPushesTheListToTheTaskbarOnChangeWithEachIconOnce) {
  // on_setup starts the duty that watches the window list; on_exit at the end stops it.
  ASSERT_TRUE(app_->on_setup());
  windows_.set({.own_pid = 1, .foreground = 1, .windows = {facts(1, "One", "/usr/bin/editor"), facts(2, "Two", "/usr/bin/editor")}});
  ASSERT_TRUE(call("update_taskbar_config", {{"config", config(true, false)}}));
  ASSERT_TRUE(wait_for(shell_, [&] { return pushes().size() == 1; }));
  const Json first = pushes()[0];
  ASSERT_EQ(first.size(), 2u);
  // Both windows share one executable, so its icon goes with the first entry only and the second
  // gets null.
  EXPECT_EQ(first[0]["icon_data_url"], "data:image/png;base64,PATH");
  EXPECT_TRUE(first[1]["icon_data_url"].is_null());  // same executable: its icon already went

  windows_.set({.own_pid = 1, .foreground = 2, .windows = {facts(1, "One", "/usr/bin/editor"), facts(2, "Two", "/usr/bin/editor")}});
  // Changing only the foreground window is enough for a second push.
  ASSERT_TRUE(wait_for(shell_, [&] { return pushes().size() == 2; }));
  // The icon already went in the first push, so it is not sent again.
  EXPECT_TRUE(pushes()[1][0]["icon_data_url"].is_null());
  EXPECT_EQ(pushes()[1][1]["is_foreground"], true);
  app_->on_exit();
}

TEST_F(TaskbarFeatureTest, FilesDroppedOnTheTaskbarBecomeShortcutsOnce) {
  const auto folder = folder_ / "Music";
  std::filesystem::create_directories(folder);
  write_file(folder_ / "notes.txt", "x");
  const auto events = [&](std::string_view name) {
    std::vector<std::pair<std::string, Json>> out;
    for (const auto& d : shell_.deliveries()) {
      const Json m = Json::parse(d.message);
      if (m.value("event", "") == name) out.emplace_back(d.label, m["payload"]);
    }
    return out;
  };
  const auto shortcuts = [&] { return app_->store().snapshot().widgets.shortcuts; };
  const std::size_t before = shortcuts().size();

  // Marks a drag over the taskbar, which produces the first drag-over event (true).
  app_->on_drag_over("taskbar", true);
  // Dropping ends the drag, which sends drag-over false, and queues one shortcut per path in the
  // order given.
  app_->on_files_dropped("taskbar", {folder.string(), (folder_ / "notes.txt").string()});
  ASSERT_TRUE(wait_for(shell_, [&] { return shortcuts().size() == before + 2; }));
  const auto added = shortcuts();
  // A folder gets kind "folder", its own name and the lucide folder icon.
  EXPECT_EQ(added[before].kind, "folder");
  EXPECT_EQ(added[before].name, "Music");
  EXPECT_EQ(added[before].icon, (WidgetIconConfig{"lucide", "folder"}));
  EXPECT_EQ(added[before + 1].kind, "app");
  // A file becomes an "app" shortcut named without its extension.
  EXPECT_EQ(added[before + 1].name, "notes");
  const auto drags = events("zivo://taskbar-drag-over");
  ASSERT_EQ(drags.size(), 2u);
  EXPECT_EQ(drags[0], (std::pair<std::string, Json>{"taskbar", true}));
  EXPECT_EQ(drags[1], (std::pair<std::string, Json>{"taskbar", false}));
  // The addition must be announced by a state sync and also reach the saved state file.
  ASSERT_TRUE(wait_for(shell_, [&] { return !events("zivo://state-sync").empty(); }));
  ASSERT_TRUE(wait_for(shell_, [&] {
    auto saved = read_state_file(app_paths(folder_).state_file);
    return saved && saved.value().widgets.shortcuts.size() == before + 2;
  }));

  // The same folder in other letters: nothing added, nothing announced. The drop on the notch
  // stays the shelf's.
  const std::size_t syncs = events("zivo://state-sync").size();
  // The same folder path in upper case must be treated as a duplicate, so matching ignores case.
  std::string upper = folder.string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  app_->on_files_dropped("taskbar", {upper});
  // A drop on the main window goes to the shelf, not the taskbar shortcuts, as shelf-updated
  // shows.
  app_->on_files_dropped("main", {(folder_ / "notes.txt").string()});
  ASSERT_TRUE(wait_for(shell_, [&] { return !events("zivo://shelf-updated").empty(); }));
  EXPECT_EQ(shortcuts().size(), before + 2);
  // Destroying the App drains the pool, so every queued job, the taskbar drop's included, has run
  // before the counts below are read.
  app_.reset();  // the pool runs every queued job before it goes, the drop's included
  // The duplicate drop added nothing, so no further state sync was sent.
  EXPECT_EQ(events("zivo://state-sync").size(), syncs);
  // Three drag-over events: true and false from the first drop, then false again from the
  // duplicate drop on the taskbar; the main-window drop sends none.
  EXPECT_EQ(events("zivo://taskbar-drag-over").size(), 3u);
}

}  // namespace
}  // namespace zivo
