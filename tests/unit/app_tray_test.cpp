// The tray menu's items and what each one does, through the application object.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app_platform_fakes.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;

// Up to 500 tries 10 ms apart, about five seconds, then one last check whose answer is returned.
template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

class AppTray : public ::testing::Test {
 protected:
  // Each test gets an app over a fresh folder with only the required parts, so there is no tray or
  // overlay watcher; a failed set-up is reported but the test still runs.
  AppTray() : folder_(test::fresh_folder("zivo-tray-test-")), app_(shell_, {launcher_, memory_, startup_entry_}, app_paths(folder_), default_state()) {
    EXPECT_TRUE(app_.on_setup());
  }
  ~AppTray() override { std::filesystem::remove_all(folder_); }

  // Event name and payload of each delivery so far.
  std::vector<Json> events() const {
    std::vector<Json> out;
    // Each message is parsed, so comparisons ignore formatting and key order.
    for (const auto& delivery : shell_.deliveries()) out.push_back(Json::parse(delivery.message));
    return out;
  }

  // Declared before app_ because members are built in declaration order and app_ takes all of
  // these at construction.
  std::filesystem::path folder_;
  test::WindowShell shell_;
  test::RecordingLauncher launcher_;
  test::CountingMemory memory_;
  test::MemoryStartupEntry startup_entry_;
  App app_;
};

// The item ids and their order as the tray menu shows them.
TEST_F(AppTray, ElevenPlainItemsInMenuOrder) {
  const auto items = app_.tray_items();
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"toggle", "toggle_autohide", "toggle_eco_sleep", "toggle_startup",
                                           "toggle_gaming", "restore_taskbar", "pos_center", "pos_right", "updates",
                                           "trim", "quit"}));
  // The one text with a character outside ASCII: UTF-8 on every platform.
  EXPECT_EQ(items[4].text, "Toggle Gaming Mode (Lock Hover \xC2\xB7 Alt+G)");
  // Items are indexed by menu position: 4 is toggle_gaming and 7 is pos_right.
  EXPECT_EQ(items[7].text, "Position: Top-Right (Avoid Tabs)");
}

// A window with no visibility record reads as shown, so the first toggle hides the notch and the
// second shows it.
TEST_F(AppTray, ToggleShowsAHiddenNotchAndHidesAVisibleOne) {
  app_.on_tray_item("toggle");
  EXPECT_EQ(shell_.is_window_visible("main"), false);
  app_.on_tray_item("toggle");
  EXPECT_EQ(shell_.is_window_visible("main"), true);
}

// Eco sleep flips silently; gaming, autohide and updates each announce one event; an unknown id
// does nothing.
TEST_F(AppTray, SwitchesFlipMemoryOnlyAndAnnounceWhatThePagesHandle) {
  app_.on_tray_item("toggle_eco_sleep");
  EXPECT_FALSE(app_.state().eco_sleep);
  app_.on_tray_item("toggle_eco_sleep");
  EXPECT_TRUE(app_.state().eco_sleep);
  EXPECT_TRUE(shell_.deliveries().empty());

  app_.on_tray_item("toggle_gaming");
  app_.on_tray_item("toggle_autohide");
  app_.on_tray_item("updates");
  app_.on_tray_item("no_such_item");
  EXPECT_TRUE(app_.state().gaming_mode);
  // Exactly three events in the order the items were chosen, with nothing for eco sleep or the
  // unknown id.
  EXPECT_EQ(events(), (std::vector<Json>{{{"event", "zivo://gaming-mode"}, {"payload", true}},
                                         {{"event", "zivo://toggle-autohide"}, {"payload", true}},
                                         {{"event", "zivo://open-updater"}, {"payload", true}}}));
  // Gaming mode from the tray never reaches the document, and nothing is written.
  EXPECT_EQ(app_.store().snapshot(), default_state());
  // No state file exists after any of these items.
  EXPECT_FALSE(std::filesystem::exists(app_paths(folder_).state_file));
}

// pos_right moves the notch to x 995 and records it as notch_left; pos_center returns it to 570,
// and the stored theme position stays "center".
TEST_F(AppTray, PositionItemsMoveTheNotchAtOnceWithoutChangingTheTheme) {
  app_.on_tray_item("pos_right");
  EXPECT_EQ(shell_.rects_["main"].x, 995);
  EXPECT_EQ(app_.state().notch_left, 995);
  app_.on_tray_item("pos_center");
  EXPECT_EQ(shell_.rects_["main"].x, 570);
  EXPECT_EQ(app_.store().snapshot().theme.notch_position, "center");
}

// The document starts with the taskbar off, and restoring still writes it and sends one
// taskbar-config event carrying the default taskbar record.
TEST_F(AppTray, RestoreTaskbarWritesTheDocumentAndAnnouncesTheRecordEvenWhenAlreadyOff) {
  ASSERT_FALSE(app_.store().snapshot().taskbar.enabled);
  app_.on_tray_item("restore_taskbar");
  const auto file = app_paths(folder_).state_file;
  // The write happens off the loop, so the test waits for the file to appear.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(file); }));
  auto written = read_state_file(file);
  ASSERT_TRUE(written) << written.error();
  EXPECT_FALSE(written.value().taskbar.enabled);

  const auto sent = events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["event"], "zivo://taskbar-config");
  EXPECT_EQ(sent[0]["payload"], state_to_json(default_state())["taskbar"]);
}

// The first toggle turns the entry on and announces it; the second fails, so the entry stays on
// and no second event is sent.
TEST_F(AppTray, StartupToggleFlipsTheEntryOffTheLoopAndKeepsFailuresSilent) {
  app_.on_tray_item("toggle_startup");
  ASSERT_TRUE(eventually([&] { return !shell_.deliveries().empty(); }));
  EXPECT_EQ(events()[0], (Json{{"event", "zivo://startup-changed"}, {"payload", true}}));
  EXPECT_TRUE(startup_entry_.is_enabled());

  {
    std::lock_guard lock(startup_entry_.mutex);
    startup_entry_.failure = "Failed to remove startup entry (Permission denied)";
  }
  app_.on_tray_item("toggle_startup");
  // Waiting on the attempt count rather than on an event, since a failed toggle sends none.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(startup_entry_.mutex);
    return startup_entry_.sets == 2;
  }));
  EXPECT_EQ(shell_.deliveries().size(), 1u);
  EXPECT_TRUE(startup_entry_.is_enabled());
}

// After the tray's trim, an immediate direct trim is held back by the shared rate limit and
// returns 0 instead of the fake's 3.
TEST_F(AppTray, TrimRunsOffTheLoopUnderTheSharedRateLimit) {
  app_.on_tray_item("trim");
  ASSERT_TRUE(eventually([&] { return memory_.trims == 1; }));
  EXPECT_EQ(app_.trim_memory(), 0u);
}

// Quit ends the shell's loop with exit code 0.
TEST_F(AppTray, QuitEndsTheLoopWithCodeZero) {
  app_.on_tray_item("quit");
  EXPECT_EQ(shell_.exit_code(), 0);
}

}  // namespace
}  // namespace zivo
