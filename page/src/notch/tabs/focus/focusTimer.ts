// The focus timer's rules: three modes with fixed lengths, minute steps, one-second ticks and what
// happens when a period ends. The timer's state is page memory (the pill reads it too); the mode
// travels in its `phase`.

import type { PeekRequest } from "../../peeks";
import type { FocusTimerState } from "../../store";

export type FocusMode = "focus" | "short" | "long";

export const kModeSecs: Record<FocusMode, number> = { focus: 1500, short: 300, long: 900 };
export const kModeButtons: ReadonlyArray<[FocusMode, string]> = [
  ["focus", "Focus 25m"],
  ["short", "Short 5m"],
  ["long", "Long 15m"],
];
export const kModeNames: Record<FocusMode, string> = { focus: "Deep Focus", short: "Short Break", long: "Long Break" };
const kMinSecs = 60;

export function modeOf(timer: Pick<FocusTimerState, "phase">): FocusMode {
  return timer.phase === "short" || timer.phase === "long" ? timer.phase : "focus";
}

/** A stopped timer at the mode's full length ("Reset" selects the current mode again). */
export function selectMode(mode: FocusMode): FocusTimerState {
  return { running: false, phase: mode, remainingSecs: kModeSecs[mode], totalSecs: kModeSecs[mode] };
}

/** One minute more or less, never below one minute; the total grows with it so progress stays ≥ 0. */
export function adjustMinute(timer: FocusTimerState, step: 1 | -1): FocusTimerState {
  const remainingSecs = Math.max(kMinSecs, timer.remainingSecs + step * 60);
  return { ...timer, remainingSecs, totalSecs: Math.max(timer.totalSecs, remainingSecs) };
}

export interface TickResult {
  timer: FocusTimerState;
  /** The mode whose period just ended, or null. */
  ended: FocusMode | null;
}

/** One second of a running timer. An ending period stops and leads to the next one, paused. */
export function tickSecond(timer: FocusTimerState): TickResult {
  if (!timer.running) return { timer, ended: null };
  if (timer.remainingSecs <= 1) {
    const ended = modeOf(timer);
    return { timer: selectMode(ended === "focus" ? "short" : "focus"), ended };
  }
  return { timer: { ...timer, remainingSecs: timer.remainingSecs - 1 }, ended: null };
}

export function progress(timer: Pick<FocusTimerState, "remainingSecs" | "totalSecs">): number {
  return timer.totalSecs === 0 ? 0 : 1 - timer.remainingSecs / timer.totalSecs;
}

export function endPeek(ended: FocusMode): PeekRequest {
  return ended === "focus"
    ? { kind: "focus", title: "Focus Complete", subtitle: "5-min break ready — press Play", value: "5m Break" }
    : { kind: "focus", title: "Break Complete", subtitle: "Focus session ready — press Play", value: "Focus" };
}
