#pragma once
// The status poll loop's clock: how long each iteration sleeps, and which periodic duty runs in it.
// The loop keeps a running total of the milliseconds it has slept; a duty with period P runs in an
// iteration when (total mod P) is below that iteration's tick, so it runs about once per period
// whatever the tick.
#include <cstdint>

namespace zivo {

// Nothing on screen wants fresh data: the loop idles.
inline constexpr int kStatusTickNothingVisibleMs = 1200;
// Base ticks: the taskbar's pods want fresher data than the notch alone.
inline constexpr int kStatusTickTaskbarHiddenMs = 1000;
inline constexpr int kStatusTickTaskbarShowingMs = 350;
// While music plays in a visible notch or lyrics window, positions and lyrics need about 5 Hz.
inline constexpr int kStatusTickMediaMs = 180;
// The idle trim runs about every 90 s while nothing is visible, never in the loop's first 90 s.
inline constexpr int kIdleTrimPeriodMs = 90000;

// The shared flags the loop reads at the start of each iteration.
struct StatusLoopFlags {
  bool taskbar_enabled = false;
  bool notch_asleep = false;
  bool taskbar_asleep = false;
  bool lyrics_window = false;  // a window labelled "lyrics" exists
  bool media_playing = false;  // what the last media duty saw
};

// One iteration as the duties see it.
struct StatusLoopView {
  StatusLoopFlags flags;
  bool taskbar_showing = false;  // enabled and not asleep
  bool nothing_visible = false;  // notch asleep, no lyrics window, taskbar not showing
  bool notch_woke = false;       // asleep in the previous iteration, awake in this one
  int tick_ms = kStatusTickTaskbarHiddenMs;
  std::uint64_t total_ms = 0;    // slept so far, this iteration's tick included
};

bool taskbar_showing(const StatusLoopFlags& flags);
bool nothing_visible(const StatusLoopFlags& flags);
int status_tick_ms(const StatusLoopFlags& flags);

// The view of the iteration that sleeps next; `previous` is the one before it (none on the first).
StatusLoopView next_status_view(const StatusLoopFlags& flags, const StatusLoopView* previous);

// A duty with this period runs in the iteration the view describes.
bool duty_due(const StatusLoopView& view, int period_ms);

// The idle trim of the process tree while the desktop is left alone.
bool idle_trim_due(const StatusLoopView& view);

}  // namespace zivo
