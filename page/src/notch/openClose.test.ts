import { describe, expect, it } from "vitest";
import {
  advance,
  isExpanded,
  kInitialOpenClose,
  nextDueAt,
  reduceOpenClose,
  type OpenCloseEvent,
  type OpenCloseState,
} from "./openClose";

type Step = [at: number, event: OpenCloseEvent];

/** Runs the events at their times and reports whether the panel is open at `probe`. */
function openAt(steps: Step[], probe: number, trigger = "hover", start: OpenCloseState = kInitialOpenClose): boolean {
  let s = start;
  for (const [at, event] of steps) s = reduceOpenClose(s, event, at, trigger);
  return isExpanded(advance(s, probe));
}

const hover = (hovering: boolean): OpenCloseEvent => ({ type: "native-hover", hovering });
const enter: OpenCloseEvent = { type: "pointer-enter" };
const leave: OpenCloseEvent = { type: "pointer-leave" };
const click: OpenCloseEvent = { type: "click" };

describe("opening", () => {
  it.each<[string, Step[], number, boolean]>([
    ["native hover opens after 30 ms", [[0, hover(true)]], 30, true],
    ["native hover has not opened at 29 ms", [[0, hover(true)]], 29, false],
    ["pointer enter opens after 130 ms", [[0, enter]], 130, true],
    ["pointer enter has not opened at 129 ms", [[0, enter]], 129, false],
    ["a native hover ending in time cancels the opening", [[0, hover(true)], [20, hover(false)]], 1000, false],
    ["a pointer leave in time cancels the opening", [[0, enter], [100, leave]], 1000, false],
    ["the later open event restarts the shared timer", [[0, hover(true)], [10, enter]], 100, false],
    ["click opens at once", [[0, click]], 0, true],
  ])("%s", (_name, steps, probe, expected) => {
    expect(openAt(steps, probe)).toBe(expected);
  });

  it("opens at once on pointer enter when already expanded for another reason", () => {
    const pinned = { ...kInitialOpenClose, pinned: true };
    const s = reduceOpenClose(pinned, enter, 0, "hover");
    expect(s.open).toBe(true);
    expect(s.openAt).toBeNull();
  });
});

describe("closing", () => {
  const opened: Step = [0, click];
  it.each<[string, Step[], number, boolean]>([
    ["native hover end closes after 220 ms", [opened, [100, hover(false)]], 320, false],
    ["native hover end is still open at 219 ms", [opened, [100, hover(false)]], 319, true],
    ["pointer leave closes after 240 ms", [opened, [100, leave]], 340, false],
    ["pointer leave is still open at 239 ms", [opened, [100, leave]], 339, true],
    ["the later close event wins", [opened, [100, hover(false)], [110, leave]], 349, true],
    ["coming back in time keeps it open", [opened, [100, leave], [200, enter]], 5000, true],
    ["native hover back in time keeps it open", [opened, [100, hover(false)], [200, hover(true)]], 5000, true],
  ])("%s", (_name, steps, probe, expected) => {
    expect(openAt(steps, probe)).toBe(expected);
  });

  it.each<[string, OpenCloseEvent]>([
    ["pinned", { type: "set-pinned", pinned: true }],
    ["focused", { type: "input-focus", focused: true }],
    ["dragged over", { type: "drag-over", over: true }],
  ])("stays expanded while %s after the pointer leaves", (_name, reason) => {
    expect(openAt([[0, click], [10, reason], [20, leave]], 5000)).toBe(true);
  });

  it("closes, unpins and drops focus on a forced close and ignores its old timers", () => {
    const s0 = { ...kInitialOpenClose, open: true, pinned: true, inputFocus: true, openAt: 50, closeAt: 80 };
    const s = reduceOpenClose(s0, { type: "force-close" }, 10, "hover");
    expect(isExpanded(s)).toBe(false);
    expect(nextDueAt(s)).toBeNull();
  });
});

describe("open_trigger click", () => {
  it.each<[string, Step[], number, boolean]>([
    ["native hover never opens", [[0, hover(true)]], 5000, false],
    ["pointer enter never opens", [[0, enter]], 5000, false],
    ["clicking opens", [[0, hover(true)], [10, click]], 10, true],
    ["leaving closes after 240 ms", [[0, click], [100, leave]], 340, false],
    ["leaving is still open at 239 ms", [[0, click], [100, leave]], 339, true],
    ["native hover end closes after 220 ms", [[0, click], [100, hover(false)]], 320, false],
    ["hovering back in time keeps it open", [[0, click], [100, leave], [200, enter]], 5000, true],
  ])("%s", (_name, steps, probe, expected) => {
    expect(openAt(steps, probe, "click")).toBe(expected);
  });
});

describe("timers", () => {
  it("reports the earliest due time and fires both in order", () => {
    const s = { ...kInitialOpenClose, openAt: 30, closeAt: 20 };
    expect(nextDueAt(s)).toBe(20);
    expect(advance(s, 40)).toMatchObject({ open: true, openAt: null, closeAt: null });
  });
});
