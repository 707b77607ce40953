// Set-up and exit of the application: the tray, the overlay watcher on its own thread, and the
// one-shot start-up trim that must never hold up exit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "app/app.h"
#include "app/delayed_task.h"
#include "app_platform_fakes.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;

// Keeps only what the latest call to show passed in, so a test can read the menu the app built and
// fire an item through `select` as a click would.
class RecordingTray : public Tray {
 public:
  Status show(const std::string& tip, const std::vector<TrayItem>& shown,
              std::function<void(std::string_view)> on_select) override {
    tooltip = tip;
    items = shown;
    select = std::move(on_select);
    return ok_status();
  }
  std::string tooltip;
  std::vector<TrayItem> items;
  std::function<void(std::string_view)> select;
};

// A pointer that tests move while the watcher thread reads it.
class SharedInput : public OverlayInput {
 public:
  // Counts each read under the lock; the exit test compares this count before and after a pause to
  // tell whether the watcher thread still polls.
  std::optional<ScreenPoint> pointer() override {
    std::lock_guard lock(mutex);
    ++reads;
    return at;
  }
  // The left button never reads as pressed, so only the pointer, Alt, G and the foreground window
  // drive the watcher in these tests.
  bool left_button() override { return false; }
  bool alt_key() override {
    std::lock_guard lock(mutex);
    return alt;
  }
  bool g_key() override {
    std::lock_guard lock(mutex);
    return g;
  }
  // A fixed 1920 by 1080 primary monitor; the hover test's point near the top centre assumes this
  // size.
  ScreenRect primary_monitor() override { return {0, 0, 1920, 1080}; }
  std::optional<ForegroundInfo> foreground() override {
    std::lock_guard lock(mutex);
    return in_front;
  }
  // Only the notch window reports as existing.
  bool window_exists(OverlayWindow window) override { return window == OverlayWindow::kNotch; }

  std::mutex mutex;
  ScreenPoint at{960, 700};
  bool alt = false, g = false;
  std::optional<ForegroundInfo> in_front;
  int reads = 0;
};

// Shows and hides nothing; it exists so the app can be built with a pill part present.
class RecordingPills : public PeekPillWindows {
 public:
  void show(PillKind, std::string, std::string, double) override {}
  void hide(PillKind) override {}
};

// Matches the whole serialized message text, so key order and spacing in `message` must match the
// delivery exactly.
bool has_event(const test::RecordingShell& shell, std::string_view message) {
  for (const auto& delivery : shell.deliveries()) {
    if (delivery.message == message) return true;
  }
  return false;
}

// Builds the app with every optional part, checks the tray menu, drives the overlay watcher into a
// hover, then checks that exit stops both the watcher and the pending start-up trim.
TEST(AppSetup, ShowsTheTrayAndRunsTheWatcherUntilExit) {
  const auto folder = test::fresh_folder("zivo-setup-test-");
  test::WindowShell shell;
  test::RecordingLauncher launcher;
  test::CountingMemory memory;
  test::MemoryStartupEntry entry;
  RecordingTray tray;
  SharedInput input;
  RecordingPills pills;
  {
    // The parts are, in order, launcher, memory, start-up entry, pills, overlay input and tray.
    App app(shell, {launcher, memory, entry, &pills, &input, &tray}, app_paths(folder), default_state());
    ASSERT_TRUE(app.on_setup());

    EXPECT_TRUE(tray.tooltip.starts_with("Zivo\n"));
    EXPECT_EQ(tray.items.size(), 11u);
    // Eco sleep starts on in the default state, so one select from the tray turns it off.
    tray.select("toggle_eco_sleep");
    EXPECT_FALSE(app.state().eco_sleep);

    // Over the pill of the centred window (570 + 390): the page hears of it and the window takes
    // the cursor once the loop runs the watcher's posted call.
    {
      std::lock_guard lock(input.mutex);
      input.at = ScreenPoint{960, 10};
    }
    // Polled with a deadline: the watcher runs on its own thread, and its posted call only runs
    // when this thread calls run_posted.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Both halves are needed; the hover event and the cleared click-through can arrive in separate
    // posted calls.
    while (!(has_event(shell, R"({"event":"zivo://hover","payload":true})") && shell.click_through_["main"] == false) &&
           std::chrono::steady_clock::now() < deadline) {
      shell.run_posted();
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(has_event(shell, R"({"event":"zivo://hover","payload":true})"));
    EXPECT_FALSE(shell.click_through_["main"]);
    EXPECT_TRUE(app.debug_snapshot()["hover"]);

    // Reads are sampled under the same lock the watcher takes, so the count is not torn mid-tick.
    app.on_exit();
    int reads_at_exit;
    {
      std::lock_guard lock(input.mutex);
      reads_at_exit = input.reads;
    }
    // A pause long enough for a running watcher to read the pointer again.
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(input.mutex);
    EXPECT_EQ(input.reads, reads_at_exit) << "the watcher still ticks after exit";
  }
  // Exit came long before the start-up trim was due, and called it off.
  EXPECT_EQ(memory.trims, 0);
  std::filesystem::remove_all(folder);
}

// Runs the loop's tasks until `done` holds or five seconds have passed.
template <class Done>
bool run_until(test::RecordingShell& shell, Done done) {
  // The final call to done() lets the result reflect the state at the deadline rather than at the
  // last loop turn.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    shell.run_posted();
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// Gaming mode comes on from a full-screen foreign window in front or from Alt+G, lives only in the
// app's state, and never reaches the stored document.
TEST(AppSetup, AltGAndAGameInFrontSwitchGamingModeWithoutWritingItIntoTheDocument) {
  const auto folder = test::fresh_folder("zivo-setup-test-");
  test::WindowShell shell;
  test::RecordingLauncher launcher;
  test::CountingMemory memory;
  test::MemoryStartupEntry entry;
  SharedInput input;
  {
    // No pills and no tray; the overlay input alone is enough for the watcher to run.
    App app(shell, {launcher, memory, entry, nullptr, &input}, app_paths(folder), default_state());
    app.on_setup();
    // Each change holds the input mutex, since the watcher thread reads the same fields.
    const auto set = [&](auto change) {
      std::lock_guard lock(input.mutex);
      change();
    };

    set([&] { input.in_front = ForegroundInfo{.full_screen = true, .foreign = true, .process_name = "valorant"}; });
    // gaming_mode is read with load(), so it is an atomic shared with the watcher thread.
    ASSERT_TRUE(run_until(shell, [&] { return app.state().gaming_mode.load(); })) << "the game switched nothing on";
    // The stored taskbar setting stays off although the running state is on.
    EXPECT_FALSE(app.store().snapshot().taskbar.gaming_mode);
    set([&] { input.in_front.reset(); });
    // Clearing the foreground window turns gaming mode off again, which the Alt+G case below needs
    // as its starting point.
    ASSERT_TRUE(run_until(shell, [&] { return !app.state().gaming_mode; }));

    set([&] { input.alt = input.g = true; });
    ASSERT_TRUE(run_until(shell, [&] { return app.state().gaming_mode.load(); })) << "Alt+G switched nothing on";
    EXPECT_FALSE(app.store().snapshot().taskbar.gaming_mode);
    // Alt+G announces the change to the pages, which the game-in-front case is not checked for.
    EXPECT_TRUE(has_event(shell, R"({"event":"zivo://gaming-mode","payload":true})"));
    app.on_exit();
  }
  std::filesystem::remove_all(folder);
}

// Only the three required parts are given; the snapshot reports that no overlay watcher was
// started.
TEST(AppSetup, WithoutOptionalPartsThereIsNoWatcherAndNoTray) {
  const auto folder = test::fresh_folder("zivo-setup-test-");
  test::WindowShell shell;
  test::RecordingLauncher launcher;
  test::CountingMemory memory;
  test::MemoryStartupEntry entry;
  {
    App app(shell, {launcher, memory, entry}, app_paths(folder), default_state());
    ASSERT_TRUE(app.on_setup());
    EXPECT_FALSE(app.debug_snapshot()["overlay_watcher"]);
    app.on_exit();
  }
  std::filesystem::remove_all(folder);
}

// A shell that cannot build windows, as a host without a usable display or web view.
class BrokenWindowShell : public test::WindowShell {
 public:
  // Every window build fails, which makes the notch window the first thing set-up cannot make.
  Status create_window(const WindowSpec&) override { return fail("the web view runtime is missing"); }
};

TEST(AppSetup, WithoutTheNotchWindowSetUpFailsWithTheReasonInTheLogAndStartsNothingElse) {
  const auto folder = test::fresh_folder("zivo-setup-test-");
  BrokenWindowShell shell;
  test::RecordingLauncher launcher;
  test::CountingMemory memory;
  test::MemoryStartupEntry entry;
  RecordingTray tray;
  SharedInput input;
  RecordingPills pills;
  {
    App app(shell, {launcher, memory, entry, &pills, &input, &tray}, app_paths(folder), default_state());
    const Status set_up = app.on_setup();
    ASSERT_FALSE(set_up);
    // The app prefixes the shell's reason with "notch window build failed: ".
    EXPECT_EQ(set_up.error(), "notch window build failed: the web view runtime is missing");
    // The failure is also kept on the app after on_setup returns.
    EXPECT_EQ(app.setup_failure(), set_up.error());
    EXPECT_TRUE(tray.items.empty()) << "no tray without the notch";
    EXPECT_FALSE(app.debug_snapshot()["overlay_watcher"]);
    app.on_exit();
  }
  std::string text;
  {
    std::ifstream log(folder / "diag.log");  // closed before the folder goes: Windows refuses otherwise
    text.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  }
  // The log line ends the prefix with "] " before the message and ends with a newline.
  EXPECT_NE(text.find("] notch window build failed: the web view runtime is missing\n"), std::string::npos) << text;
  // A failed set-up schedules no start-up trim, so none runs even after the app is gone.
  EXPECT_EQ(memory.trims, 0) << "no start-up trim is scheduled";
  std::filesystem::remove_all(folder);
}

// Two reports close together cost one trim, and a trim still waiting when the app is destroyed
// never runs.
TEST(AppSetup, SuspendReportsShareOneTrimAndAPendingOneNeverOutlivesTheApp) {
  const auto folder = test::fresh_folder("zivo-setup-test-");
  test::WindowShell shell;
  test::RecordingLauncher launcher;
  test::CountingMemory memory;
  test::MemoryStartupEntry entry;
  {
    App app(shell, {launcher, memory, entry}, app_paths(folder), default_state());
    // A burst of reports inside the rate limit costs one trim.
    app.trim_memory_after_suspend();
    app.trim_memory_after_suspend();
    // Waits up to about a second for the first trim, then a further kSuspendTrimDelay plus 50 ms
    // so that a second trim, had the second report scheduled one, would have shown.
    for (int i = 0; i < 500 && memory.trims == 0; ++i) std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(kSuspendTrimDelay + 50ms);
    EXPECT_EQ(memory.trims, 1);
    // Destroyed while this one still waits: it must finish against a live trimmer.
    app.trim_memory_after_suspend();
  }
  // Still one after the app is gone: the report made just before destruction never trimmed.
  EXPECT_EQ(memory.trims, 1);
  std::filesystem::remove_all(folder);
}

// A zero delay runs the task once without blocking start; cancel ends even an hour-long wait at
// once.
TEST(DelayedTask, RunsOnceAfterItsDelayUnlessCalledOffFirst) {
  std::atomic<int> runs{0};
  DelayedTask quick;
  quick.start(0ms, [&] { ++runs; });
  // The task runs off this thread, so the count is polled for up to about a second.
  for (int i = 0; i < 500 && runs == 0; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(runs, 1);

  // An hour-long wait that did not end on cancel would hang here.
  std::atomic<bool> late{false};
  DelayedTask never;
  never.start(std::chrono::hours(1), [&] { late = true; });
  never.cancel();
  EXPECT_FALSE(late);
}

}  // namespace
}  // namespace zivo
