// The focus timer runs in the page whether or not its tab is shown (the pill shows the countdown):
// this feature owns the one-second tick, the chime and the completed count; the tab and the home
// mini widget drive it through focusControls().

import type { NotchFeature } from "../../features";
import { playChime } from "./chime";
import { adjustMinute, endPeek, modeOf, selectMode, tickSecond, type FocusMode } from "./focusTimer";

export interface FocusControls {
  select(mode: FocusMode): void;
  adjust(step: 1 | -1): void;
  toggle(): void;
  reset(): void;
  /** Plays the chime that ends the current mode. */
  testChime(): void;
}

let controls: FocusControls | null = null;

/** The running page's timer controls; null before the page has started. */
export function focusControls(): FocusControls | null {
  return controls;
}

export const focusFeature: NotchFeature = (ctx) => {
  let interval: ReturnType<typeof setInterval> | null = null;
  const chimeOn = () => ctx.state.doc.focus_sound_enabled !== false;

  const set = (timer = ctx.state.focusTimer) => {
    ctx.actions.setFocusTimer(timer);
    if (timer.running && interval === null) interval = setInterval(tick, 1000);
    if (!timer.running && interval !== null) {
      clearInterval(interval);
      interval = null;
    }
  };

  function tick() {
    const { timer, ended } = tickSecond(ctx.state.focusTimer);
    set(timer);
    if (ended === null) return;
    if (chimeOn()) playChime(ended === "focus");
    if (ended === "focus") {
      ctx.actions.update((doc) => ({ completed_focus_sessions: (doc.completed_focus_sessions ?? 0) + 1 }));
    }
    ctx.actions.showPeek(endPeek(ended));
  }

  controls = {
    select: (mode) => set(selectMode(mode)),
    adjust: (step) => set(adjustMinute(ctx.state.focusTimer, step)),
    toggle: () => set({ ...ctx.state.focusTimer, running: !ctx.state.focusTimer.running }),
    reset: () => set(selectMode(modeOf(ctx.state.focusTimer))),
    testChime: () => playChime(modeOf(ctx.state.focusTimer) === "focus"),
  };
  set(selectMode("focus"));
};
