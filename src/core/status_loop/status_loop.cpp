/*
 * Derives each poll iteration's sleep and duty schedule from the shared flags. next_status_view
 * chains views by carrying total_ms forward from the previous view, and the due checks read only
 * that total and the tick.
 */
#include "core/status_loop/status_loop.h"

namespace zivo {

bool taskbar_showing(const StatusLoopFlags& flags) { return flags.taskbar_enabled && !flags.taskbar_asleep; }

bool nothing_visible(const StatusLoopFlags& flags) {
  return flags.notch_asleep && !flags.lyrics_window && !taskbar_showing(flags);
}

int status_tick_ms(const StatusLoopFlags& flags) {
  if (nothing_visible(flags)) return kStatusTickNothingVisibleMs;
  const int base = taskbar_showing(flags) ? kStatusTickTaskbarShowingMs : kStatusTickTaskbarHiddenMs;
  const bool media_shown = !flags.notch_asleep || flags.lyrics_window;
  // Media speeds the tick only when it is both playing and shown. Example: taskbar showing, notch
  // asleep, no lyrics window and music playing gives 350 ms, not 180 ms.
  return media_shown && flags.media_playing ? kStatusTickMediaMs : base;
}

StatusLoopView next_status_view(const StatusLoopFlags& flags, const StatusLoopView* previous) {
  StatusLoopView view;
  view.flags = flags;
  view.taskbar_showing = taskbar_showing(flags);
  view.nothing_visible = nothing_visible(flags);
  // Always false in the first iteration, since there is nothing to wake from.
  view.notch_woke = previous != nullptr && previous->flags.notch_asleep && !flags.notch_asleep;
  view.tick_ms = status_tick_ms(flags);
  view.total_ms = (previous != nullptr ? previous->total_ms : 0) + static_cast<std::uint64_t>(view.tick_ms);
  return view;
}

bool duty_due(const StatusLoopView& view, int period_ms) {
  if (period_ms <= 0) return false;
  // Example: tick 350 and period 5000 give total 5250, and 250 < 350 makes the duty due. At the
  // next total, 5600, the remainder is 600 and it is not due.
  return view.total_ms % static_cast<std::uint64_t>(period_ms) < static_cast<std::uint64_t>(view.tick_ms);
}

bool idle_trim_due(const StatusLoopView& view) {
  // The total check keeps the trim out of the loop's first 90 s whatever the ticks were.
  return view.nothing_visible && view.total_ms >= static_cast<std::uint64_t>(kIdleTrimPeriodMs) &&
         duty_due(view, kIdleTrimPeriodMs);
}

}  // namespace zivo
