// The floating lyrics window's commands against a shell that keeps window frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "app/app.h"
#include "app_platform_fakes.h"
#include "core/shell/windows.h"
#include "../support/file_text.h"

namespace zivo {
namespace {

using namespace test;

// A shell whose lyrics window cannot be built, and that counts window-manager drags.
class DragShell : public WindowShell {
 public:
  // Fails only the lyrics window while refuse_build is set, so other windows still build.
  Status create_window(const WindowSpec& details) override {
    if (refuse_build && details.label == kLyricsLabel) return fail("no display");
    return WindowShell::create_window(details);
  }
  // Counts the drag and keeps the completion callback uncalled, so the test decides when the move
  // ends.
  void begin_window_move(std::string_view, std::function<void()> done) override {
    ++moves;
    pending = std::move(done);
  }
  bool refuse_build = false;
  int moves = 0;
  std::function<void()> pending;
};

class FloatingLyricsWindow : public ::testing::Test {
 protected:
  // Each test gets a fresh folder for the app's paths, removed afterwards, and a 1920x1080 screen
  // at scale 1.0.
  FloatingLyricsWindow()
      : folder_(test::fresh_folder("zivo-floating-")),
        app_(shell_, {launcher_, memory_, startup_entry_}, app_paths(folder_), default_state()) {
    shell_.screen_ = ScreenInfo{1920, 1080, 1.0, 0, 0};
  }
  ~FloatingLyricsWindow() override { std::filesystem::remove_all(folder_); }

  Result<Json> call(std::string_view cmd, const Json& args = Json::object()) { return call_command(app_, shell_, cmd, args); }
  // Lists each lyrics-floating event as its delivery label and payload, such as *:true.
  std::vector<std::string> floating_events() const {
    std::vector<std::string> out;
    for (const auto& d : shell_.deliveries()) {
      const Json m = Json::parse(d.message);
      if (m.value("event", "") == "zivo://lyrics-floating") out.push_back(d.label + ":" + m["payload"].dump());
    }
    return out;
  }
  WindowRect frame() { return shell_.window_rect(kLyricsLabel).value(); }

  std::filesystem::path folder_;
  DragShell shell_;
  RecordingLauncher launcher_;
  CountingMemory memory_;
  MemoryStartupEntry startup_entry_;
  App app_;
};

// With the point (1000, 300), the 390x186 window lands at (805, 272): 1000 - 195 centres it on x,
// and its top sits 28 above y. For (100, 50) the same rule would give (-95, 22), which comes out
// as (8, 40). Each detach and each dock sends an event, giving three trues and two falses.
TEST_F(FloatingLyricsWindow, DetachBuildsPlacesAndAnnouncesThenDockCloses) {
  ASSERT_TRUE(call("detach_floating_lyrics", {{"x", 1000}, {"y", 300}}));
  ASSERT_TRUE(shell_.has_window(kLyricsLabel));
  EXPECT_EQ(shell_.windows_.at("lyrics").url, "index.html?window=lyrics");
  EXPECT_EQ((std::vector<int>{frame().x, frame().y, frame().width, frame().height}), (std::vector<int>{805, 272, 390, 186}));
  EXPECT_EQ(shell_.is_window_visible(kLyricsLabel), true);
  EXPECT_TRUE(app_.state().lyrics_window_open);

  // A second detach re-places the same window; without a point it goes to the default spot.
  ASSERT_TRUE(call("detach_floating_lyrics", {{"x", nullptr}, {"y", nullptr}}));
  EXPECT_EQ((std::vector<int>{frame().x, frame().y}), (std::vector<int>{220, 88}));
  ASSERT_TRUE(call("detach_floating_lyrics", {{"x", 100}, {"y", 50}}));
  EXPECT_EQ((std::vector<int>{frame().x, frame().y}), (std::vector<int>{8, 40}));

  ASSERT_TRUE(call("dock_floating_lyrics"));
  EXPECT_FALSE(shell_.has_window(kLyricsLabel));
  EXPECT_FALSE(app_.state().lyrics_window_open);
  // Docking again still clears the pages' flag.
  ASSERT_TRUE(call("dock_floating_lyrics"));
  EXPECT_EQ(floating_events(), (std::vector<std::string>{"*:true", "*:true", "*:true", "*:false", "*:false"}));
}

// At scale 1.5 the default size becomes 585x279. The request for 100x1000 is clamped to 280x520
// before scaling, which gives 420x780, and the position stays the same.
TEST_F(FloatingLyricsWindow, SizeIsClampedAndScaled) {
  ASSERT_TRUE(call("set_floating_lyrics_size", {{"width", 500}, {"height", 248}}));  // no window: nothing
  EXPECT_FALSE(shell_.has_window(kLyricsLabel));
  shell_.screen_.scale = 1.5;
  ASSERT_TRUE(call("detach_floating_lyrics", {{"x", 1000}, {"y", 300}}));
  EXPECT_EQ((std::vector<int>{frame().width, frame().height}), (std::vector<int>{585, 279}));
  ASSERT_TRUE(call("set_floating_lyrics_size", {{"width", 100}, {"height", 1000}}));
  EXPECT_EQ((std::vector<int>{frame().x, frame().y, frame().width, frame().height}), (std::vector<int>{805, 272, 420, 780}));
}

// With y at 54 and a 390x186 frame, a left edge at 1005 is inside the dock zone and 1006 is not. A
// snap closes the window and sends false.
TEST_F(FloatingLyricsWindow, SnapDocksOnlyInsideTheZone) {
  EXPECT_EQ(call("check_floating_lyrics_snap_dock").value(), false);  // no window
  ASSERT_TRUE(call("detach_floating_lyrics", {{"x", 1000}, {"y", 300}}));
  shell_.set_window_rect(kLyricsLabel, {1006, 54, 390, 186});
  EXPECT_EQ(call("check_floating_lyrics_snap_dock").value(), false);
  shell_.set_window_rect(kLyricsLabel, {1005, 54, 390, 186});
  EXPECT_EQ(call("check_floating_lyrics_snap_dock").value(), true);
  EXPECT_FALSE(shell_.has_window(kLyricsLabel));
  EXPECT_EQ(floating_events().back(), "*:false");
}

// Without a window the call answers at once. With one, the reply waits for the window manager:
// run_posted starts the move, and only calling the stored callback answers.
TEST_F(FloatingLyricsWindow, DragAnswersWhenTheMoveEnds) {
  ASSERT_TRUE(call("start_floating_lyrics_drag"));  // no window: at once, no drag
  EXPECT_EQ(shell_.moves, 0);
  ASSERT_TRUE(call("detach_floating_lyrics", {{"x", 1000}, {"y", 300}}));
  bool answered = false;
  app_.on_call("lyrics", "start_floating_lyrics_drag", Json::object(), std::nullopt, [&](Result<Json>) { answered = true; });
  shell_.run_posted();
  EXPECT_EQ(shell_.moves, 1);
  EXPECT_FALSE(answered);
  shell_.pending();
  EXPECT_TRUE(answered);
}

// A build failure returns the shell's error, leaves no window, sends no event and writes a line to
// diag.log in the app folder.
TEST_F(FloatingLyricsWindow, ABuildFailureIsLoggedAndReturned) {
  shell_.refuse_build = true;
  const auto detached = call("detach_floating_lyrics", {{"x", 1}, {"y", 2}});
  ASSERT_FALSE(detached);
  EXPECT_EQ(detached.error(), "no display");
  EXPECT_FALSE(shell_.has_window(kLyricsLabel));
  EXPECT_TRUE(floating_events().empty());
  std::ifstream log(folder_ / "diag.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("detach_floating_lyrics build failed: no display"), std::string::npos) << text;
}

}  // namespace
}  // namespace zivo
