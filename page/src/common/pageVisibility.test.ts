import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { onPageVisibility, visibleInterval, whileVisible } from "./pageVisibility";

let state: DocumentVisibilityState = "visible";

function setVisibility(next: DocumentVisibilityState): void {
  state = next;
  document.dispatchEvent(new Event("visibilitychange"));
}

beforeEach(() => {
  vi.useFakeTimers();
  state = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("timers while the page is hidden", () => {
  it("an interval stops while hidden and ticks at once on showing again, then on its period", () => {
    const tick = vi.fn();
    const stop = visibleInterval(tick, 1000);
    vi.advanceTimersByTime(3000);
    expect(tick).toHaveBeenCalledTimes(3);

    setVisibility("hidden");
    vi.advanceTimersByTime(60_000);
    expect(tick).toHaveBeenCalledTimes(3);

    setVisibility("visible");
    expect(tick).toHaveBeenCalledTimes(4);
    vi.advanceTimersByTime(999);
    expect(tick).toHaveBeenCalledTimes(4);
    vi.advanceTimersByTime(1);
    expect(tick).toHaveBeenCalledTimes(5);

    stop();
    vi.advanceTimersByTime(10_000);
    setVisibility("hidden");
    setVisibility("visible");
    expect(tick).toHaveBeenCalledTimes(5);
  });

  it("an interval made while hidden waits for the page to show and then ticks at once", () => {
    setVisibility("hidden");
    const tick = vi.fn();
    const stop = visibleInterval(tick, 500);
    vi.advanceTimersByTime(5000);
    expect(tick).not.toHaveBeenCalled();
    setVisibility("visible");
    expect(tick).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(500);
    expect(tick).toHaveBeenCalledTimes(2);
    stop();
  });

  it("a repeated state starts and stops each job once, and stopping it while hidden calls no stop twice", () => {
    const ends = vi.fn();
    const start = vi.fn(() => ends);
    const stop = whileVisible(start);
    setVisibility("visible");
    expect(start).toHaveBeenCalledTimes(1);
    setVisibility("hidden");
    setVisibility("hidden");
    expect(ends).toHaveBeenCalledTimes(1);
    stop();
    expect(ends).toHaveBeenCalledTimes(1);
    setVisibility("visible");
    expect(start).toHaveBeenCalledTimes(1);
  });

  it("marks the root while hidden so endless animations pause, and clears it on showing", () => {
    const off = onPageVisibility(() => undefined);
    setVisibility("hidden");
    expect(document.documentElement.classList.contains("zivo-page-hidden")).toBe(true);
    setVisibility("visible");
    expect(document.documentElement.classList.contains("zivo-page-hidden")).toBe(false);
    off();
  });
});
