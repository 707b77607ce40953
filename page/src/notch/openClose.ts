// When the panel is expanded. Four independent reasons keep it expanded; the "open" reason is
// driven by two single-slot timers that native hover events and page pointer events share, so
// whichever event comes last wins. Timers are stored as due times on the caller's clock: the
// component schedules one real timeout for `nextDueAt` and calls `advance` when it fires.

export const kNativeHoverOpenMs = 30;
export const kPointerEnterOpenMs = 130;
export const kNativeHoverCloseMs = 220;
export const kPointerLeaveCloseMs = 240;

export interface OpenCloseState {
  open: boolean;
  pinned: boolean;
  inputFocus: boolean;
  dragOver: boolean;
  /** Due time of the open timer, or null when it is not running. */
  openAt: number | null;
  /** Due time of the close timer, or null when it is not running. */
  closeAt: number | null;
}

export type OpenCloseEvent =
  | { type: "native-hover"; hovering: boolean }
  | { type: "pointer-enter" }
  | { type: "pointer-leave" }
  /** A click on the collapsed pill, or the native click event. */
  | { type: "click" }
  | { type: "set-pinned"; pinned: boolean }
  | { type: "input-focus"; focused: boolean }
  | { type: "drag-over"; over: boolean }
  /** A drag of the lyric pill started: it must not open underneath the pointer. */
  | { type: "cancel-open-timer" }
  /** Closed from the page itself (gaming mode on, lyrics torn off): drops every reason. */
  | { type: "force-close" };

export const kInitialOpenClose: OpenCloseState = {
  open: false,
  pinned: false,
  inputFocus: false,
  dragOver: false,
  openAt: null,
  closeAt: null,
};

export function isExpanded(s: OpenCloseState): boolean {
  return s.open || s.pinned || s.inputFocus || s.dragOver;
}

/** The earliest pending timer, for scheduling the next `advance`. */
export function nextDueAt(s: OpenCloseState): number | null {
  if (s.openAt === null) return s.closeAt;
  if (s.closeAt === null) return s.openAt;
  return Math.min(s.openAt, s.closeAt);
}

/** Fires the timers that are due at `now`, in the order they were due. */
export function advance(s: OpenCloseState, now: number): OpenCloseState {
  let next = s;
  for (;;) {
    const due = nextDueAt(next);
    if (due === null || due > now) return next;
    next =
      next.openAt === due
        ? { ...next, openAt: null, open: true }
        : { ...next, closeAt: null, open: false };
  }
}

/**
 * Applies one event at time `now`. `openTrigger` is the theme's `open_trigger`: with "click",
 * hovering never opens, but leaving still closes.
 */
export function reduceOpenClose(
  state: OpenCloseState,
  event: OpenCloseEvent,
  now: number,
  openTrigger: string,
): OpenCloseState {
  const s = advance(state, now);
  const byClick = openTrigger === "click";
  switch (event.type) {
    case "native-hover":
      if (event.hovering) {
        if (byClick) return { ...s, closeAt: null };
        return { ...s, closeAt: null, openAt: now + kNativeHoverOpenMs };
      }
      return { ...s, openAt: null, closeAt: now + kNativeHoverCloseMs };
    case "pointer-enter":
      if (byClick) return { ...s, closeAt: null };
      if (isExpanded(s)) return { ...s, closeAt: null, openAt: null, open: true };
      return { ...s, closeAt: null, openAt: now + kPointerEnterOpenMs };
    case "pointer-leave":
      return { ...s, openAt: null, closeAt: now + kPointerLeaveCloseMs };
    case "click":
      return { ...s, openAt: null, closeAt: null, open: true };
    case "set-pinned":
      return { ...s, pinned: event.pinned };
    case "input-focus":
      return { ...s, inputFocus: event.focused };
    case "drag-over":
      return { ...s, dragOver: event.over, open: event.over ? true : s.open };
    case "cancel-open-timer":
      return { ...s, openAt: null };
    case "force-close":
      return { ...s, open: false, pinned: false, inputFocus: false, openAt: null, closeAt: null };
  }
}
