import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { testRoot } from "../../test-support/recordingStore";
import { takeSpectrum, type SpectrumBuffer } from "./liveBars";
import { LiveBars } from "./LiveBars";

const dom = testRoot();

beforeEach(() => {
  vi.useFakeTimers({ now: 10_000 });
});

afterEach(() => {
  vi.useRealTimers();
});

function scales(): number[] {
  return [...dom.root.querySelectorAll<HTMLElement>(".zivo-live-bars > span")].map((bar) =>
    Number(/scaleY\(([\d.]+)\)/.exec(bar.style.transform)?.[1] ?? NaN),
  );
}

describe("live bars", () => {
  it("rest grey at 0.16 without a timer while nothing plays", async () => {
    const buffer: SpectrumBuffer = { bands: [1, 1, 1, 1, 1, 1], arrivedAt: Date.now() };
    await act(() => render(<LiveBars peak={1} active={false} buffer={buffer} />, dom.root));
    expect(scales()).toEqual([0.16, 0.16, 0.16, 0.16, 0.16, 0.16]);
    expect(dom.root.querySelector<HTMLElement>(".zivo-live-bars > span")!.style.opacity).toBe("0.32");
    expect(dom.root.querySelector(".zivo-live-bars-idle")).not.toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("follow the spectrum in bar order while it is fresh, then the peak, and stop when playback stops", async () => {
    const buffer: SpectrumBuffer = { bands: [0, 0, 0, 0, 0, 0], arrivedAt: null };
    takeSpectrum(buffer, [1, 0, 0.5, 0, 0, 0], Date.now());
    await act(() => render(<LiveBars peak={0} active buffer={buffer} />, dom.root));
    for (let i = 0; i < 4; i++) {
      takeSpectrum(buffer, [1, 0, 0.5, 0, 0, 0], Date.now());
      await act(() => {
        vi.advanceTimersByTime(100);
      });
    }
    const [b0, b1, b2, b3] = scales();
    expect(b0).toBeGreaterThan(0.95);  // band 0
    expect(b1).toBeCloseTo(0.58, 1);   // bar 1 shows band 2
    expect(b2).toBe(0.16);            // bar 2 shows band 1, which is silent: never redrawn
    expect(b3).toBe(0.16);

    // No spectrum for 500 ms: the peak drives the bars.
    await act(() => render(<LiveBars peak={1} active buffer={buffer} />, dom.root));
    await act(() => {
      vi.advanceTimersByTime(2000);
    });
    // 0.16 + 0.84 x peak x [0.72, 0.94, 1, 0.88, 0.78, 0.64], within one redraw step.
    const targets = [0.7648, 0.9496, 1, 0.9, 0.8152, 0.6976];
    scales().forEach((s, n) => expect(Math.abs(s - targets[n])).toBeLessThan(0.015));

    await act(() => render(<LiveBars peak={1} active={false} buffer={buffer} />, dom.root));
    expect(vi.getTimerCount()).toBe(0);
    expect(scales()).toEqual([0.16, 0.16, 0.16, 0.16, 0.16, 0.16]);
  });
});
