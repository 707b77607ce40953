/*
 * Runs the real OverlayWatcher against a fake input source, a shell that records deliveries,
 * click-through and show or hide calls, and hooks that count pill shows, pill hides and memory
 * trims. Each tick() returns the milliseconds it asks to sleep, so tests add these up as elapsed
 * time instead of sleeping. Events and AppState changes are visible right after a tick, while
 * window calls take effect only once shell.run_posted() runs. The watcher is built on first use,
 * so a test can set input and AppState before it exists.
 */
#include "app/overlay_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/recording_shell.h"

namespace zivo {
namespace {

// Every query returns a public field, so a test changes what the watcher sees between ticks by
// assigning to the fields. window_exists answers the notch flag for kNotch and the taskbar flag
// for any other window.
struct FakeInput : OverlayInput {
  std::optional<ScreenPoint> at;
  bool button = false, alt = false, g = false;
  ScreenRect monitor{0, 0, 1920, 1080};
  std::optional<ForegroundInfo> front;
  bool notch = true, taskbar = false;

  std::optional<ScreenPoint> pointer() override { return at; }
  bool left_button() override { return button; }
  bool alt_key() override { return alt; }
  bool g_key() override { return g; }
  ScreenRect primary_monitor() override { return monitor; }
  std::optional<ForegroundInfo> foreground() override { return front; }
  bool window_exists(OverlayWindow w) override { return w == OverlayWindow::kNotch ? notch : taskbar; }
};

// The recording shell drops show and hide; the sleep tests need to see them.
struct WindowRecordingShell : test::RecordingShell {
  std::vector<std::string> calls;
  void show_window(std::string_view label) override { calls.push_back("show " + std::string(label)); }
  void hide_window(std::string_view label) override { calls.push_back("hide " + std::string(label)); }
};

// Over the initial pill (x 322..458 at scale 1 on a window at x 0), in the wake band, and far away.
constexpr ScreenPoint kOverPill{390, 10};
constexpr ScreenPoint kWakeBand{390, 5};
// y 20 is still within the pill's columns but below the wake band, so it tells a pill hit apart
// from a wake.
constexpr ScreenPoint kBelowWakeBand{390, 20};
constexpr ScreenPoint kAway{1000, 500};

class OverlayWatcherTest : public ::testing::Test {
 protected:
  // The hooks only record into the fixture's counters, and the pointer starts away, so the first
  // ticks produce no hover.
  OverlayWatcherTest() {
    hooks.show_pill = [this](const PillRequest& r) { pills.push_back(r); };
    hooks.hide_pill = [this](OverlayWindow) { ++pill_hides; };
    hooks.trim_memory = [this] { ++trims; };
    input.at = kAway;
  }

  OverlayWatcher& watcher() {
    // Built on the first call from the fixture's current members and reused afterwards; tests that
    // change input or AppState before the first tick rely on this.
    if (!made) made.emplace(app_state, bus, shell, input, hooks);
    return *made;
  }

  // Ticks at the current input; returns the milliseconds the ticks asked to sleep.
  int run(int ticks) {
    int total = 0;
    for (int i = 0; i < ticks; ++i) total += watcher().tick();
    return total;
  }

  // Parses every delivered message and keeps the payloads whose event matches, in delivery order.
  std::vector<Json> payloads(std::string_view event) const {
    std::vector<Json> out;
    for (const auto& d : shell.deliveries()) {
      const Json message = Json::parse(d.message);
      if (message["event"] == event) out.push_back(message["payload"]);
    }
    return out;
  }

  WindowRecordingShell shell;
  EventBus bus{shell};
  AppState app_state{ZivoPersistedState{}};
  FakeInput input;
  OverlayWatcherHooks hooks;
  std::vector<PillRequest> pills;
  int pill_hides = 0;
  int trims = 0;
  std::optional<OverlayWatcher> made;
};

// Hover is emitted once across three ticks over the pill, but click-through on main stays unset
// until run_posted. A window taking the cursor makes the tick ask for the fast interval; moving
// away asks for the slow one and posts click-through back on.
TEST_F(OverlayWatcherTest, PointerOverThePillEmitsHoverOnceAndTakesTheCursorOnTheLoop) {
  run(2);
  // Flushes the posted calls from the first ticks so that later checks see only what follows.
  shell.run_posted();
  input.at = kOverPill;
  run(3);
  EXPECT_EQ(payloads("zivo://hover"), std::vector<Json>{true});
  EXPECT_FALSE(shell.click_through_.contains("main")) << "window calls wait for the loop";
  shell.run_posted();
  EXPECT_FALSE(shell.click_through_.at("main"));
  EXPECT_EQ(watcher().tick(), kFastTickMs) << "a window taking the cursor is polled fast";

  input.at = kAway;
  EXPECT_EQ(run(1), kSlowTickMs);
  shell.run_posted();
  EXPECT_EQ(payloads("zivo://hover"), (std::vector<Json>{true, false}));
  EXPECT_TRUE(shell.click_through_.at("main"));
}

// Each frame sets both keys, ticks once and checks gaming_mode; exactly two gaming-mode events
// must result, one per real press.
TEST_F(OverlayWatcherTest, AltGTogglesGamingOncePerPress) {
  struct Frame {
    bool alt, g;
    bool gaming_after;
  };
  const std::vector<Frame> frames = {
      {false, true, false},  // G alone
      {true, false, false},  // Alt alone
      {true, true, true},    // press
      {true, true, true},    // held: no repeat
      {true, false, true},   // released
      {true, true, false},   // second press
      {false, true, false},  // Alt let go while G held
      {true, true, false},   // Alt back while G still held: not a new press
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    input.alt = frames[i].alt;
    input.g = frames[i].g;
    run(1);
    EXPECT_EQ(app_state.gaming_mode.load(), frames[i].gaming_after) << "frame " << i;
  }
  EXPECT_EQ(payloads("zivo://gaming-mode"), (std::vector<Json>{true, false}));
}

// Hovers, leaves, then adds up the requested sleeps until notch_asleep. The one trim happens in
// the tick, but the hide and the pill request wait for run_posted. The pill uses the notch window,
// the fallback accent, AppState's notch_position and scale 1. Below the band three ticks keep it
// asleep; one tick in the band wakes it, and the flush shows the window, hides the pill once and
// turns click-through off.
TEST_F(OverlayWatcherTest, IdleNotchSleepsAboutSixAndAHalfSecondsAfterThePointerLeavesAndWakesAtTheBand) {
  app_state.accent_color.set("");  // unreadable: the pill falls back to green
  app_state.notch_position.set("left");
  input.at = kOverPill;
  run(3);
  input.at = kAway;
  int slept = 0;
  while (!app_state.notch_asleep && slept < 20000) slept += watcher().tick();
  // The sum counts requested sleep, so the bound is in milliseconds of ticking, not in ticks.
  EXPECT_GE(slept, 6450);
  EXPECT_LE(slept, 6450 + 2 * kSlowTickMs);
  EXPECT_EQ(trims, 1);
  EXPECT_TRUE(pills.empty()) << "the pill waits for the loop";
  shell.run_posted();
  EXPECT_EQ(shell.calls, std::vector<std::string>{"hide main"});
  EXPECT_TRUE(shell.click_through_.at("main"));
  ASSERT_EQ(pills.size(), 1u);
  EXPECT_EQ(pills[0].window, OverlayWindow::kNotch);
  EXPECT_EQ(pills[0].accent_color, "#22C55E");
  EXPECT_EQ(pills[0].position, "left");
  EXPECT_DOUBLE_EQ(pills[0].scale, 1.0);

  // The pill's own box no longer counts while asleep: only the strip along the top edge wakes it.
  input.at = kBelowWakeBand;
  run(3);
  EXPECT_TRUE(app_state.notch_asleep);
  input.at = kWakeBand;
  run(1);
  EXPECT_FALSE(app_state.notch_asleep);
  shell.run_posted();
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"hide main", "show main"}));
  EXPECT_EQ(pill_hides, 1);
  EXPECT_FALSE(shell.click_through_.at("main"));
}

// With the primary monitor starting at y 1080, the pill and the wake band move down by 1080. The
// same point on the upper monitor counts as away, and it does not wake the notch.
TEST_F(OverlayWatcherTest, APrimaryMonitorBelowAnotherIsHoveredAndWokenAtItsOwnTop) {
  input.monitor = ScreenRect{0, 1080, 1920, 2160};
  const auto below = [](ScreenPoint p) { return ScreenPoint{p.x, p.y + 1080}; };
  input.at = below(kOverPill);
  run(3);
  EXPECT_EQ(payloads("zivo://hover"), std::vector<Json>{true});
  // Still over the pill on the lower monitor, so the tick asks for the fast interval.
  EXPECT_EQ(watcher().tick(), kFastTickMs);

  // The same spot on the monitor above is away from the notch and from both edges.
  input.at = kOverPill;
  run(1);
  EXPECT_EQ(payloads("zivo://hover"), (std::vector<Json>{true, false}));
  EXPECT_EQ(watcher().tick(), kSlowTickMs);

  int slept = 0;
  while (!app_state.notch_asleep && slept < 20000) slept += watcher().tick();
  ASSERT_TRUE(app_state.notch_asleep);
  input.at = kWakeBand;
  run(3);
  EXPECT_TRUE(app_state.notch_asleep) << "the top of the monitor above is not the wake band";
  input.at = below(kWakeBand);
  run(1);
  EXPECT_FALSE(app_state.notch_asleep);
}

// Media playing for 200 ticks never sleeps the notch and posts no show or hide at all.
TEST_F(OverlayWatcherTest, PlayingMediaKeepsTheNotchAwake) {
  app_state.media_playing = true;
  run(200);
  shell.run_posted();
  EXPECT_FALSE(app_state.notch_asleep);
  EXPECT_TRUE(shell.calls.empty());
}

// A full-screen foreign valorant window turns gaming on with context game and a single fullscreen
// true event. After settling, the notch sleeps hidden with no pill. An explorer report then turns
// gaming off and wakes the notch within eight ticks.
TEST_F(OverlayWatcherTest, AGameInFrontTurnsGamingOnAndPutsTheNotchToSleep) {
  input.front = ForegroundInfo{.full_screen = true, .foreign = true, .zoomed = false,
                               .process_name = "valorant"};
  run(8);  // past the first foreground check at 500 ms
  EXPECT_TRUE(app_state.gaming_mode);
  ASSERT_FALSE(payloads("zivo://app-context").empty());
  EXPECT_EQ(payloads("zivo://app-context").back()["mode"], "game");
  EXPECT_EQ(payloads("zivo://fullscreen"), std::vector<Json>{true});
  run(12);  // past the settle time
  EXPECT_TRUE(app_state.notch_asleep);
  shell.run_posted();
  EXPECT_EQ(shell.calls, std::vector<std::string>{"hide main"});
  EXPECT_TRUE(pills.empty()) << "no pill over a game";

  input.front = ForegroundInfo{.foreign = true, .process_name = "explorer"};
  run(8);
  EXPECT_FALSE(app_state.gaming_mode);
  EXPECT_FALSE(app_state.notch_asleep);
}

// Ten ticks over the pill without the notch window emit no hover; the first tick after the window
// exists hovers.
TEST_F(OverlayWatcherTest, NothingHappensUntilTheNotchWindowExists) {
  input.notch = false;
  input.at = kOverPill;
  run(10);
  EXPECT_TRUE(payloads("zivo://hover").empty());
  input.notch = true;
  run(1);
  EXPECT_EQ(payloads("zivo://hover"), std::vector<Json>{true});
}

// start() ticks on its own thread, so this polls real time, up to 5 s, for the hover event, then
// stops the watcher.
TEST_F(OverlayWatcherTest, TheThreadTicksUntilStopped) {
  input.at = kOverPill;
  watcher().start();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (payloads("zivo://hover").empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  watcher().stop();
  EXPECT_EQ(payloads("zivo://hover"), std::vector<Json>{true});
  // If no delivery arrives in the 50 ms after stop(), the thread is no longer ticking.
  const auto after_stop = shell.deliveries().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(shell.deliveries().size(), after_stop);
}

}  // namespace
}  // namespace zivo
