/*
 * Checks the watcher rules with no window or thread involved. choose_tick_ms picks the poll
 * interval from the pointer and the interactive flags. screen_height_due and foreground_checks_due
 * read the elapsed counter to decide when periodic checks run. watcher_step turns a WatcherState
 * and one WatcherInput snapshot into actions, which describe renders as text lines. The fixture
 * plays the thread's part by writing the gaming and input-flag actions back into the input, so
 * later ticks see them, and every loop here relies on watcher_step advancing state.elapsed_ms.
 */
#include "core/overlay/watcher_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zivo {
namespace {

using Lines = std::vector<std::string>;

// With screen_height 1080, y 18 and below is the top band and y 1062 (1080 - 18) and above is the
// bottom band; both tick at 16 ms. One row further in, y 19 and y 1061, ticks at 90 ms. A missing
// pointer also ticks at 16 ms.
TEST(OverlayWatcherRules, TickIsFastNearTheEdgesWhileInteractiveOrWithoutAPointer) {
  WatcherState state;
  state.screen_height = 1080;
  struct Case {
    const char* what;
    std::optional<ScreenPoint> pointer;
    bool interactive;
    int tick;
  };
  const std::vector<Case> cases = {
      {"no pointer", std::nullopt, false, 16},
      {"top edge", ScreenPoint{500, 18}, false, 16},
      {"just below the top band", ScreenPoint{500, 19}, false, 90},
      {"bottom edge", ScreenPoint{500, 1062}, false, 16},
      {"just above the bottom band", ScreenPoint{500, 1061}, false, 90},
      {"interactive", ScreenPoint{500, 500}, true, 16},
  };
  for (const auto& c : cases) {
    // The same state is reused for every case, so the interactive flag has to be set on each pass
    // rather than only for the interactive case.
    state.notch_interactive = c.interactive;
    EXPECT_EQ(choose_tick_ms(state, c.pointer), c.tick) << c.what;
  }
  // Taskbar interactivity alone, with the notch not interactive, also forces the 16 ms tick at a
  // mid-screen point outside both bands.
  state.notch_interactive = false;
  state.taskbar_interactive = true;
  EXPECT_EQ(choose_tick_ms(state, ScreenPoint{500, 500}), 16);
}

// With screen_top 1080 the bands are measured from 1080 and from 2160 (1080 + 1080). The cases
// show the top band reaching 18 rows on both sides of 1080 (1062..1098) and the bottom band
// starting at 2142. Points on the monitor above, such as y 5, 500 and 1700, tick slowly.
TEST(OverlayWatcherRules, EdgesAreThePrimaryMonitorsWhenItSitsBelowAnother) {
  WatcherState state;
  state.screen_top = 1080;
  state.screen_height = 1080;
  const std::vector<std::pair<int, int>> cases = {
      {1080, 16}, {1080 + 18, 16}, {1080 + 19, 90}, {1062, 16}, {1061, 90},
      {2160 - 18, 16}, {2160 - 19, 90}, {5, 90}, {500, 90}, {1700, 90},
  };
  for (const auto& [y, tick] : cases) EXPECT_EQ(choose_tick_ms(state, ScreenPoint{500, y}), tick) << y;
}

// The screen-height cases fit elapsed % 2000 < 95: 4090 gives 90 and is due, while 1999 gives 1999
// and is not.
TEST(OverlayWatcherRules, ScreenHeightAndForegroundChecksFollowTheCounter) {
  WatcherState state;
  const std::vector<std::pair<std::int64_t, bool>> screen = {
      {0, true}, {94, true}, {95, false}, {1999, false}, {2000, true}, {4090, true}};
  for (const auto& [elapsed, due] : screen) {
    state.elapsed_ms = elapsed;
    EXPECT_EQ(screen_height_due(state), due) << elapsed;
  }
  // Checked after sleeping, before the counter advances: the advanced counter modulo 500 < tick.
  const std::vector<std::tuple<std::int64_t, int, bool>> foreground = {
      {410, 90, true}, {320, 90, false}, {484, 16, true}, {468, 16, false}, {950, 90, true}};
  // Worked cases: 410 + 90 = 500, and 500 % 500 = 0 < 90, so it is due; 320 + 90 = 410, which is
  // not below 90, so it is not; 950 + 90 = 1040, which gives 40 < 90.
  for (const auto& [elapsed, tick, due] : foreground) {
    state.elapsed_ms = elapsed;
    EXPECT_EQ(foreground_checks_due(state, tick), due) << elapsed << " + " << tick;
  }
}

// Starts with the notch window present at x 570 on a 1080-high screen, the pointer away from both
// bands and from the pill, and eco sleep off, so a plain tick yields no actions.
class OverlayWatcherRulesTick : public ::testing::Test {
 protected:
  void SetUp() override {
    state.screen_height = 1080;
    input.notch_window = true;
    input.notch_left = 570;
    input.pointer = kAway;
    input.flags.eco_sleep = false;
  }

  // One tick; carries out the AppState writes the thread would make.
  Lines step() {
    // watcher_step both updates state and returns actions. Only the gaming-mode and
    // clear-input-flags kinds are mirrored into input here; every other kind is only recorded as a
    // text line.
    const auto actions = watcher_step(state, input);
    for (const auto& action : actions) {
      if (action.kind == WatcherAction::Kind::kSetGamingMode) input.flags.gaming_mode = action.flag;
      if (action.kind == WatcherAction::Kind::kClearInputFlags) {
        // Clearing input flags drops notch focus, the pin and taskbar focus together, so a pinned
        // or focused notch loses both once gaming turns on.
        input.flags.notch_input_focus = input.flags.pinned_open = false;
        input.flags.taskbar_input_focus = false;
      }
    }
    return describe(actions);
  }

  // Only this one tick sees the foreground report; the report is reset afterwards, so later ticks
  // run with no foreground data.
  Lines step_with(ForegroundInfo foreground) {
    input.foreground = std::move(foreground);
    Lines lines = step();
    input.foreground.reset();
    return lines;
  }

  // Ticks until a tick produces something; returns its lines and the counter then.
  std::pair<Lines, std::int64_t> run_until_action(std::int64_t limit_ms = 20000) {
    // Gives up at limit_ms, 20 s of counter by default, and returns empty lines, so a rule that
    // never fires fails the test instead of looping forever.
    while (state.elapsed_ms < limit_ms) {
      Lines lines = step();
      if (!lines.empty()) return {lines, state.elapsed_ms};
    }
    return {{}, state.elapsed_ms};
  }

  // x 100 at y 500 is outside both edge bands and far from the pill.
  static constexpr ScreenPoint kAway{100, 500};
  // With the window at x 570 and hit box (322, 0, 136, 24), x 960 lies between 892 and 1028, and y
  // 5 is inside the box and also inside the wake band.
  static constexpr ScreenPoint kOverPill{960, 5};
  WatcherState state;
  WatcherInput input;
};

// x 880 (570 + 310) is the first column that hovers and x 879 is not, which pins the left edge of
// the hover region. A press over the pill emits one click, holding the button emits nothing more,
// and the first_hover diagnostic appears only on the very first hover.
TEST_F(OverlayWatcherRulesTick, HoverSwitchesClickThroughEmitsOnceAndLogsTheFirstHover) {
  EXPECT_EQ(step(), Lines{});
  input.pointer = ScreenPoint{570 + 310, 5};
  EXPECT_EQ(step(), (Lines{"click-through notch off", "emit zivo://hover true",
                           "diag first_hover pt=(880,5) win_x=570 scale=1.00 hb=(322,0,136,24)"}));
  EXPECT_EQ(step(), Lines{});
  input.left_button = true;
  EXPECT_EQ(step(), Lines{"emit zivo://click true"});
  EXPECT_EQ(step(), Lines{});  // held: no second click
  input.left_button = false;
  input.pointer = ScreenPoint{570 + 309, 5};
  EXPECT_EQ(step(), (Lines{"click-through notch on", "emit zivo://hover false"}));
  input.pointer = kOverPill;
  EXPECT_EQ(step(), (Lines{"click-through notch off", "emit zivo://hover true"}));  // logged once
}

// A press with the pointer away emits no click. After the pointer has reached the pill, a tick
// with no pointer reading keeps the last known position, so the next press still lands on the
// pill.
TEST_F(OverlayWatcherRulesTick, ClickOutsideThePillEmitsNothingAndAFailedPointerReadKeepsTheLast) {
  input.left_button = true;
  EXPECT_EQ(step(), Lines{});
  input.left_button = false;
  input.pointer = kOverPill;
  // This tick's hover lines are not checked; it only moves the remembered pointer onto the pill.
  step();
  input.pointer.reset();
  input.left_button = true;
  EXPECT_EQ(step(), Lines{"emit zivo://click true"});
}

// The pin alone turns click-through off and emits no hover event. Swapping the pin for input focus
// keeps it off and emits nothing, and dropping both turns click-through back on.
TEST_F(OverlayWatcherRulesTick, FocusOrPinMakesTheNotchTakeTheCursorWithoutHover) {
  input.flags.pinned_open = true;
  EXPECT_EQ(step(), Lines{"click-through notch off"});
  input.flags.pinned_open = false;
  input.flags.notch_input_focus = true;
  EXPECT_EQ(step(), Lines{});
  input.flags.notch_input_focus = false;
  EXPECT_EQ(step(), Lines{"click-through notch on"});
}

// With eco sleep on and the pointer away, the first tick that produces anything is the sleep: the
// notch sleeps, shows a pill at scale 1.00 and trims memory. This happens at a counter between
// 6450 and 6450 plus two slow ticks. Playing media then wakes it, hiding the pill before the wake.
TEST_F(OverlayWatcherRulesTick, EcoSleepPutsAnIdleNotchToSleepAfterAboutSixAndAHalfSeconds) {
  input.flags.eco_sleep = true;
  const auto [lines, at] = run_until_action();
  EXPECT_EQ(lines, (Lines{"sleep notch", "show-pill notch 1.00", "trim memory"}));
  EXPECT_GE(at, 6450);
  EXPECT_LE(at, 6450 + 2 * kSlowTickMs);
  EXPECT_TRUE(state.notch_asleep);
  EXPECT_EQ(step(), Lines{});
  input.flags.media_playing = true;
  EXPECT_EQ(step(), (Lines{"hide-pill notch", "wake notch"}));
  EXPECT_FALSE(state.notch_asleep);
}

// Runs to 5000 ms, visits the pill for one tick, then leaves. The sleep then comes at least 6450
// minus one slow tick after the leave, not about 6450 after the start, so the visit restarted the
// idle timer.
TEST_F(OverlayWatcherRulesTick, IdleTimerRestartsWhenThePointerVisitsThePill) {
  input.flags.eco_sleep = true;
  while (state.elapsed_ms < 5000) step();
  input.pointer = kOverPill;
  step();
  input.pointer = kAway;
  step();
  const std::int64_t left_at = state.elapsed_ms;
  const auto [lines, at] = run_until_action();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "sleep notch");
  EXPECT_GE(at - left_at, 6450 - kSlowTickMs);
}

// The flags run in the order full screen, maximized, pinned, auto-hide, eco, media, custom idle;
// sleeps is whether a kSleep action appears within 10 s of counter.
struct SleepCase {
  const char* what;
  bool full_screen, maximized, pinned, auto_hide, eco, media, custom_idle;
  bool sleeps;
};

// In this table, every pinned case stays awake. Full screen sleeps even with eco off and media
// playing. Maximized sleeps when auto-hide is on, even with eco off, but not when auto-hide is
// off. On the desktop the notch needs eco on with no media and no custom idle media.
TEST(OverlayWatcherRules, NotchSleepsOnlyInItsSleepConditions) {
  const std::vector<SleepCase> cases = {
      {"idle desktop with eco sleep", false, false, false, true, true, false, false, true},
      {"eco sleep off", false, false, false, true, false, false, false, false},
      {"media playing", false, false, false, true, true, true, false, false},
      {"custom idle media", false, false, false, true, true, false, true, false},
      {"pinned", false, false, true, true, true, false, false, false},
      {"maximized with auto-hide", false, true, false, true, false, false, false, true},
      {"maximized without auto-hide", false, true, false, false, true, false, false, false},
      {"maximized but pinned", false, true, true, true, true, false, false, false},
      {"full screen", true, false, false, false, false, true, true, true},
      {"full screen but pinned", true, false, true, true, true, false, false, false},
  };
  for (const auto& c : cases) {
    WatcherState state;
    state.full_screen = c.full_screen;
    state.maximized = c.maximized;
    state.manual_gaming = true;  // keeps the automatic gaming rule out
    WatcherInput input;
    input.notch_window = true;
    input.pointer = ScreenPoint{100, 500};
    input.flags.pinned_open = c.pinned;
    input.flags.notch_auto_hide_maximized = c.auto_hide;
    input.flags.eco_sleep = c.eco;
    input.flags.media_playing = c.media;
    input.flags.custom_idle_media = c.custom_idle;
    bool slept = false;
    // Each case is its own fresh state, ticked until the first kSleep action or 10000 ms of
    // counter.
    while (state.elapsed_ms < 10000 && !slept) {
      for (const auto& action : watcher_step(state, input)) {
        slept = slept || action.kind == WatcherAction::Kind::kSleep;
      }
    }
    EXPECT_EQ(slept, c.sleeps) << c.what;
  }
}

// Once the notch is asleep, x 960 wakes it at y 14 but not at y 15, and x 804 (570 + 234) at y 0
// lies left of the band. The waking tick hides the pill, wakes the notch, then runs a full hover,
// including the diagnostic because no hover was logged before.
TEST_F(OverlayWatcherRulesTick, SleepingNotchWakesAtY14ButNotY15) {
  input.flags.eco_sleep = true;
  ASSERT_EQ(run_until_action().first, (Lines{"sleep notch", "show-pill notch 1.00", "trim memory"}));
  input.pointer = ScreenPoint{960, 15};  // over the pill's box, but below the wake band
  EXPECT_EQ(step(), Lines{});
  input.pointer = ScreenPoint{570 + 234, 0};  // left of the band
  EXPECT_EQ(step(), Lines{});
  input.pointer = ScreenPoint{960, 14};
  EXPECT_EQ(step(),
            (Lines{"hide-pill notch", "wake notch", "click-through notch off",
                   "emit zivo://hover true",
                   "diag first_hover pt=(960,14) win_x=570 scale=1.00 hb=(322,0,136,24)"}));
}

// vlc in full screen gets mode game, with its name capitalised from the process name. Switching
// gaming on clears the input flags and releases the notch's focus before click-through goes back
// on.
TEST_F(OverlayWatcherRulesTick, UnknownAppInFullScreenCountsAsAGameNamedAfterItsExecutable) {
  EXPECT_EQ(step_with({true, true, false, "vlc"}),
            (Lines{"emit zivo://fullscreen true",
                   R"(emit zivo://app-context {"mode":"game","app_name":"Vlc"})",
                   "gaming-mode on", "emit zivo://gaming-mode true", "clear input flags",
                   "release focus notch", "click-through notch on"}));
}

// Full screen is already set, so the first tick emits nothing and the sleep comes at counter 540
// with no pill. After the band wakes it and the pointer leaves, the next sleep again shows no
// pill.
TEST_F(OverlayWatcherRulesTick, FullScreenWindowPutsTheNotchToSleepWithoutAPill) {
  state.full_screen = true;
  state.manual_gaming = true;  // keeps the automatic gaming rule out of this case
  EXPECT_EQ(step(), Lines{});
  const auto [lines, at] = run_until_action();
  EXPECT_EQ(lines, (Lines{"sleep notch", "trim memory"}));
  EXPECT_EQ(at, 90 + 450);
  // The wake band wakes it; it stays awake while the pointer is over the pill.
  input.pointer = ScreenPoint{960, 0};
  EXPECT_EQ(step(), (Lines{"hide-pill notch", "wake notch", "click-through notch off",
                           "emit zivo://hover true",
                           "diag first_hover pt=(960,0) win_x=570 scale=1.00 hb=(322,0,136,24)"}));
  EXPECT_EQ(step(), Lines{});
  input.pointer = kAway;
  EXPECT_EQ(step(), (Lines{"click-through notch on", "emit zivo://hover false"}));
  EXPECT_EQ(run_until_action().first, (Lines{"sleep notch", "trim memory"}));
}

// With the taskbar present and enabled, gaming on also releases the taskbar's focus and makes it
// click-through. After settling, both pills are hidden and both windows sleep. A non-full-screen
// chrome report turns gaming off, gives context browser and wakes both windows.
TEST_F(OverlayWatcherRulesTick, BrowserInFullScreenSwitchesGamingOnAndLeavingSwitchesItOff) {
  input.taskbar_window = true;
  input.flags.taskbar_enabled = true;
  EXPECT_EQ(step_with({true, true, false, "chrome"}),
            (Lines{"emit zivo://fullscreen true",
                   R"(emit zivo://app-context {"mode":"game","app_name":"Chrome"})",
                   "gaming-mode on", "emit zivo://gaming-mode true", "clear input flags",
                   "release focus notch", "click-through notch on", "release focus taskbar",
                   "click-through taskbar on"}));
  const auto [settled, at] = run_until_action();
  EXPECT_EQ(settled, (Lines{"hide-pill notch", "hide-pill taskbar", "sleep notch", "sleep taskbar",
                            "trim memory"}));
  EXPECT_EQ(at, 90 + 900);  // first tick at or past 850 ms after the start
  input.pointer = kOverPill;  // hit tests are off while gaming
  EXPECT_EQ(step(), Lines{});
  input.pointer = kAway;
  EXPECT_EQ(step_with({false, true, false, "chrome"}),
            (Lines{"emit zivo://fullscreen false",
                   R"(emit zivo://app-context {"mode":"browser","app_name":"Chrome"})",
                   "gaming-mode off", "emit zivo://gaming-mode false", "hide-pill notch",
                   "hide-pill taskbar", "click-through notch on", "wake notch",
                   "click-through taskbar on", "wake taskbar"}));
  EXPECT_FALSE(state.notch_asleep);
  EXPECT_FALSE(state.taskbar_asleep);
}

// Alt+G turns gaming on, a desktop report leaves that manual switch in place, and a second Alt+G
// turns it off. In contrast, gaming switched on by a cs2 report ends when an explorer report comes
// next.
TEST_F(OverlayWatcherRulesTick, AltGStaysOnWithoutAGameButAnAutomaticGameEndsWithTheGame) {
  input.alt_key = true;
  input.g_key = true;
  Lines lines = step();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2),
            (Lines{"gaming-mode on", "emit zivo://gaming-mode true"}));
  EXPECT_EQ(step(), Lines{});  // holding G repeats nothing
  input.g_key = false;
  // Releasing G lets the next Alt+G count as a new press.
  step();
  // The first foreground check reports the desktop; a manual switch ignores it.
  EXPECT_EQ(step_with({false, true, false, "explorer"}),
            Lines{R"(emit zivo://app-context {"mode":"desktop","app_name":"Desktop"})"});
  EXPECT_TRUE(input.flags.gaming_mode);
  input.g_key = true;
  lines = step();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "gaming-mode off");
  // Both keys are released and ticked once so the automatic part starts with no key held.
  input.alt_key = input.g_key = false;
  step();

  // The watcher's own switch-on ends when the game leaves the front.
  lines = step_with({false, true, false, "cs2"});
  // The second line of the cs2 tick is the switch-on; only that position is checked.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "gaming-mode on");
  EXPECT_TRUE(input.flags.gaming_mode);
  const Lines left = step_with({false, true, false, "explorer"});
  ASSERT_GE(left.size(), 3u);
  EXPECT_EQ(Lines(left.begin(), left.begin() + 3),
            (Lines{R"(emit zivo://app-context {"mode":"desktop","app_name":"Desktop"})",
                   "gaming-mode off", "emit zivo://gaming-mode false"}));
  EXPECT_FALSE(input.flags.gaming_mode);
}

// Alt pressed while G is already held never toggles; only G going down while Alt is down counts,
// as the frames in the thread test also show.
TEST_F(OverlayWatcherRulesTick, GHeldBeforeAltDoesNotToggle) {
  input.g_key = true;
  EXPECT_EQ(step(), Lines{});
  input.alt_key = true;
  EXPECT_EQ(step(), Lines{});
  EXPECT_FALSE(input.flags.gaming_mode);
}

// winword reported not zoomed still yields maximized true and office context Word, so with eco off
// the notch sleeps at counter 540 with a pill. A report with foreign false and an empty process
// name turns the context to desktop but keeps state.maximized. A not-zoomed notepad then clears
// maximized and wakes the notch.
TEST_F(OverlayWatcherRulesTick, RestoredWordCountsAsMaximizedAndAnOwnWindowKeepsTheValue) {
  EXPECT_EQ(step_with({false, true, false, "winword"}),
            (Lines{R"(emit zivo://app-context {"mode":"office","app_name":"Word"})",
                   "emit zivo://maximized true"}));
  const auto [lines, at] = run_until_action();
  EXPECT_EQ(lines, (Lines{"sleep notch", "show-pill notch 1.00", "trim memory"}));
  EXPECT_EQ(at, 90 + 450);
  // Zivo's own window in front: the context turns to the desktop, the maximized value stays.
  EXPECT_EQ(step_with({false, false, false, ""}),
            Lines{R"(emit zivo://app-context {"mode":"desktop","app_name":"Desktop"})"});
  EXPECT_TRUE(state.maximized);
  EXPECT_EQ(step_with({false, true, false, "notepad"}),
            (Lines{"emit zivo://maximized false", "hide-pill notch", "wake notch"}));
}

// With notch auto-hide off and a zoomed notepad in front, only the taskbar sleeps, and it shows
// its own pill. At x 1160, y 1071 does not wake it and y 1072 does, followed by a taskbar hover.
TEST_F(OverlayWatcherRulesTick, TaskbarSleepsBehindAMaximizedWindowAndWakesFromTheBottomStrip) {
  input.taskbar_window = true;
  input.flags.taskbar_enabled = true;
  input.flags.notch_auto_hide_maximized = false;
  input.taskbar = {520, 988, 72};
  EXPECT_EQ(step_with({false, true, true, "notepad"}),
            (Lines{R"(emit zivo://app-context {"mode":"desktop","app_name":"Desktop"})",
                   "emit zivo://maximized true"}));
  const auto [lines, at] = run_until_action();
  EXPECT_EQ(lines, (Lines{"sleep taskbar", "show-pill taskbar 1.00", "trim memory"}));
  EXPECT_EQ(at, 90 + 450);
  input.pointer = ScreenPoint{520 + 640, 1071};
  EXPECT_EQ(step(), Lines{});
  input.pointer = ScreenPoint{520 + 640, 1072};
  EXPECT_EQ(step(), (Lines{"hide-pill taskbar", "wake taskbar", "click-through taskbar off",
                           "emit zivo://taskbar-hover true"}));
}

// While taskbar_enabled is false the pointer at (1000, 1000) yields nothing. Enabling it hovers
// the taskbar, and disabling it again clears hover and interactive in state without any action
// line.
TEST_F(OverlayWatcherRulesTick, DisabledTaskbarIsLeftAlone) {
  input.taskbar_window = true;
  input.taskbar = {520, 988, 72};
  input.pointer = ScreenPoint{1000, 1000};
  EXPECT_EQ(step(), Lines{});
  input.flags.taskbar_enabled = true;
  EXPECT_EQ(step(), (Lines{"click-through taskbar off", "emit zivo://taskbar-hover true"}));
  input.flags.taskbar_enabled = false;
  EXPECT_EQ(step(), Lines{});  // state reset without emitting
  EXPECT_FALSE(state.taskbar_hover);
  EXPECT_FALSE(state.taskbar_interactive);
}

// Without the notch window, neither a pointer over the pill nor a full-screen cs2 report produces
// anything, yet Alt+G still toggles gaming.
TEST_F(OverlayWatcherRulesTick, WithoutTheNotchWindowOnlyAltGIsHandled) {
  input.notch_window = false;
  input.pointer = kOverPill;
  EXPECT_EQ(step_with({true, true, false, "cs2"}), Lines{});
  input.alt_key = input.g_key = true;
  EXPECT_EQ(step(), (Lines{"gaming-mode on", "emit zivo://gaming-mode true"}));
}

// The box's first four values print without trailing zeros (322.5, 0, 136, 24.25), the scale
// prints with two decimals, and the fifth value is not printed.
TEST(OverlayWatcherRulesText, FirstHoverLinePrintsTheBoxInShortestForm) {
  EXPECT_EQ(first_hover_line({840, 10}, 375, 1.5, {322.5, 0, 136, 24.25, 12}),
            "first_hover pt=(840,10) win_x=375 scale=1.50 hb=(322.5,0,136,24.25)");
}

}  // namespace
}  // namespace zivo
