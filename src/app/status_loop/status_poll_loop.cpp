/*
 * Alternates planning and running on a PeriodicThread. plan() builds the next view from the
 * AppState flags and returns its tick; after the sleep, run_due() runs the duties that view makes
 * due.
 */
#include "app/status_loop/status_poll_loop.h"

namespace zivo {

int StatusPollLoop::plan() {
  StatusLoopFlags flags;
  flags.taskbar_enabled = app_state_.taskbar_enabled;
  flags.notch_asleep = app_state_.notch_asleep;
  flags.taskbar_asleep = app_state_.taskbar_asleep;
  flags.lyrics_window = app_state_.lyrics_window_open;
  flags.media_playing = app_state_.media_playing;
  // The previous view, or null on the first plan, is passed in so the next view can mark changes
  // such as notch_woke.
  view_ = next_status_view(flags, view_ ? &*view_ : nullptr);
  if (view_->notch_woke) {
    for (auto& duty : duties_) duty->on_notch_woke();
  }
  planned_ = true;
  return view_->tick_ms;
}

void StatusPollLoop::run_due() {
  // planned_ lets each plan run the duties at most once; the first step, with nothing planned yet,
  // only plans.
  if (!planned_) return;
  planned_ = false;
  for (auto& duty : duties_) {
    if (!duty->due(*view_)) continue;
    // A duty that throws skips this pass; the loop must outlive any one failure.
    try {
      duty->run(*view_);
    } catch (...) {
    }
  }
}

int StatusPollLoop::step() {
  run_due();
  return plan();
}

void StatusPollLoop::start() {
  thread_.start([this] { return step(); });
}

void StatusPollLoop::stop() { thread_.stop(); }

}  // namespace zivo
