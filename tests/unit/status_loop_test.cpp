/*
 * Checks the status loop's planning functions and the poll loop that drives duties. status_tick_ms
 * picks a tick length from what is visible and whether media is playing. next_status_view advances
 * a view by that tick so that duty_due and idle_trim_due can be timed. StatusPollLoop::step reads
 * AppState, runs the due duties once a sleep has passed, and returns the next sleep.
 */
#include "core/status_loop/status_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/status_loop/status_poll_loop.h"
#include "core/state/state.h"

namespace zivo {
namespace {

StatusLoopFlags flags(bool taskbar_enabled, bool notch_asleep, bool taskbar_asleep, bool lyrics, bool playing) {
  return StatusLoopFlags{taskbar_enabled, notch_asleep, taskbar_asleep, lyrics, playing};
}

TEST(StatusLoopTick, FollowsWhatIsVisibleAndWhetherMusicPlays) {
  struct Case {
    const char* name;
    StatusLoopFlags flags;
    int tick_ms;
  };
  // Faster ticks come with playback whenever something is visible, and 1200 ms is used when
  // nothing is. A lyrics window speeds the tick only while playing; otherwise it leaves the 1000
  // ms base.
  const Case cases[] = {
      {"awake notch, no taskbar, quiet", flags(false, false, false, false, false), 1000},
      {"awake notch, no taskbar, playing", flags(false, false, false, false, true), 180},
      {"awake notch, taskbar showing, quiet", flags(true, false, false, false, false), 350},
      {"awake notch, taskbar showing, playing", flags(true, false, false, false, true), 180},
      {"taskbar asleep counts as not showing", flags(true, false, true, false, false), 1000},
      {"nothing visible idles even while playing", flags(false, true, false, false, true), 1200},
      {"a sleeping taskbar leaves nothing visible", flags(true, true, true, false, false), 1200},
      {"asleep notch beside a showing taskbar, playing: the base", flags(true, true, false, false, true), 350},
      {"asleep notch, lyrics window, playing: fast", flags(false, true, false, true, true), 180},
      {"asleep notch, lyrics window, quiet: base", flags(false, true, false, true, false), 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(status_tick_ms(c.flags), c.tick_ms) << c.name;
}

TEST(StatusLoopTick, ADutyRunsAboutOncePerPeriodWhateverTheTick) {
  // 30 s of 180 ms ticks, then 30 s of 1000 ms ticks: a 900 ms duty runs once per 900 ms of each.
  StatusLoopView view;
  int runs = 0;
  // 30000 / 180 is 166 ticks, or 29880 ms, so about 33 runs of a 900 ms duty are expected, give or
  // take one.
  for (int i = 0; i < 30000 / 180; ++i) {
    view = next_status_view(flags(false, false, false, false, true), &view);
    if (duty_due(view, 900)) ++runs;
  }
  EXPECT_NEAR(runs, 30000 / 900, 1);
  runs = 0;
  // Thirty 1000 ms ticks against a 3000 ms period give exactly ten runs, with no drift when the
  // tick divides the period evenly.
  for (int i = 0; i < 30; ++i) {
    view = next_status_view(flags(false, false, false, false, false), &view);
    if (duty_due(view, 3000)) ++runs;
  }
  EXPECT_EQ(runs, 10);
}

TEST(StatusLoopTick, IdleTrimWaitsNinetySecondsAndNeedsNothingVisible) {
  StatusLoopView view;
  std::vector<std::uint64_t> trims_at;
  for (int i = 0; i < 250; ++i) {  // 300 s of 1.2 s ticks with nothing visible
    view = next_status_view(flags(false, true, false, false, false), &view);
    if (idle_trim_due(view)) trims_at.push_back(view.total_ms);
  }
  // The first trim must land within one 1200 ms tick after 90 s.
  ASSERT_EQ(trims_at.size(), 3u);
  EXPECT_GE(trims_at[0], 90000u);
  EXPECT_LT(trims_at[0], 91200u);
  view = next_status_view(flags(false, false, false, false, false), &view);  // the notch wakes
  // Even with the clock set to 180000 ms, a visible notch blocks the trim.
  view.total_ms = 180000;
  EXPECT_FALSE(idle_trim_due(view));
}

// A test duty that counts its runs and wake notices and can throw from run, to check that the loop
// keeps one duty's failure from reaching the others.
class CountingDuty : public StatusDuty {
 public:
  explicit CountingDuty(int period) : period_(period) {}
  bool due(const StatusLoopView& view) const override { return duty_due(view, period_); }
  void run(const StatusLoopView&) override {
    ++runs;
    if (throws) throw std::runtime_error("player gone");
  }
  void on_notch_woke() override { ++wakes; }
  int runs = 0;
  int wakes = 0;
  bool throws = false;

 private:
  int period_;
};

TEST(StatusPollLoop, RunsDutiesAfterTheirSleepAndTellsThemWhenTheNotchWakes) {
  AppState state(default_state());
  StatusPollLoop loop(state);
  auto every_tick = std::make_shared<CountingDuty>(1);
  auto failing = std::make_shared<CountingDuty>(1);
  failing->throws = true;
  loop.add_duty(failing);
  loop.add_duty(every_tick);

  EXPECT_EQ(loop.step(), 1000);  // plans only: nothing has slept yet
  EXPECT_EQ(every_tick->runs, 0);
  state.media_playing = true;
  // Once the first sleep has passed, both period-1 duties are due. The failing duty was added
  // first, so its throw comes before every_tick runs.
  EXPECT_EQ(loop.step(), 180);
  EXPECT_EQ(every_tick->runs, 1) << "a throwing duty must not stop the ones after it";
  EXPECT_EQ(failing->runs, 1);

  state.notch_asleep = true;
  EXPECT_EQ(loop.step(), 1200);
  EXPECT_EQ(every_tick->wakes, 0);
  state.notch_asleep = false;
  // Only the change from asleep to awake sends on_notch_woke, and it reaches every duty, including
  // the one that throws from run.
  loop.step();
  EXPECT_EQ(every_tick->wakes, 1);
  EXPECT_EQ(failing->wakes, 1);
}

}  // namespace
}  // namespace zivo
