import { describe, expect, it } from "vitest";
import { adjustMinute, endPeek, progress, selectMode, tickSecond } from "./focusTimer";

describe("focus timer", () => {
  it("minus stops at one minute and plus grows the total so progress stays at zero", () => {
    const at90 = { ...selectMode("focus"), remainingSecs: 90 };
    expect(adjustMinute(at90, -1).remainingSecs).toBe(60);
    expect(adjustMinute(adjustMinute(at90, -1), -1).remainingSecs).toBe(60);
    const plus2 = adjustMinute(adjustMinute(selectMode("focus"), 1), 1);
    expect(plus2).toMatchObject({ remainingSecs: 1620, totalSecs: 1620 });
    expect(progress(plus2)).toBe(0);
  });

  it.each([
    ["focus", "short", 300, "Focus Complete"],
    ["short", "focus", 1500, "Break Complete"],
    ["long", "focus", 1500, "Break Complete"],
  ] as const)("a %s period that runs out leads to a paused %s of %d s", (mode, next, secs, title) => {
    const { timer, ended } = tickSecond({ ...selectMode(mode), running: true, remainingSecs: 1 });
    expect(ended).toBe(mode);
    expect(timer).toEqual({ running: false, phase: next, remainingSecs: secs, totalSecs: secs });
    expect(endPeek(mode).title).toBe(title);
  });

  it("counts down only while running", () => {
    const running = { ...selectMode("short"), running: true };
    expect(tickSecond(running)).toEqual({ timer: { ...running, remainingSecs: 299 }, ended: null });
    const paused = selectMode("short");
    expect(tickSecond(paused).timer).toBe(paused);
    expect(progress({ remainingSecs: 0, totalSecs: 0 })).toBe(0);
  });
});
