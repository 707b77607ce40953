import { describe, expect, it } from "vitest";
import {
  barInput,
  barOpacity,
  barPaint,
  barTarget,
  easeHeight,
  needsRedraw,
  stepSeconds,
  takeSpectrum,
  type SpectrumBuffer,
} from "./liveBars";

const fresh = (): SpectrumBuffer => ({ bands: [0, 0, 0, 0, 0, 0], arrivedAt: null });

describe("spectrum intake", () => {
  it.each([
    ["not an array", { 0: 1 }, false, [0, 0, 0, 0, 0, 0]],
    ["five entries", [1, 1, 1, 1, 1], false, [0, 0, 0, 0, 0, 0]],
    ["six levels", [0.1, 0.2, 0.3, 0.4, 0.5, 0.6], true, [0.1, 0.2, 0.3, 0.4, 0.5, 0.6]],
    ["extra entries ignored, out of range clamped", [-1, 2, 0.5, 0.5, 0.5, 0.5, 9], true, [0, 1, 0.5, 0.5, 0.5, 0.5]],
    ["non-numbers count as 0", ["0.9", null, NaN, Infinity, true, 0.3], true, [0, 0, 0, 0, 0, 0.3]],
  ])("%s", (_name, payload, taken, bands) => {
    const buffer = fresh();
    expect(takeSpectrum(buffer, payload, 1000)).toBe(taken);
    expect(buffer.bands).toEqual(bands);
    expect(buffer.arrivedAt).toBe(taken ? 1000 : null);
  });
});

describe("what a bar shows", () => {
  const buffer = fresh();
  takeSpectrum(buffer, [0.1, 0.2, 0.3, 0.4, 0.5, 0.6], 1000);

  it("draws bands 0, 2, 1, 3, 4, 5 while the spectrum is under 500 ms old", () => {
    expect([0, 1, 2, 3, 4, 5].map((n) => barInput(n, buffer, 0.9, 1499))).toEqual([0.1, 0.3, 0.2, 0.4, 0.5, 0.6]);
  });

  it("falls back to the peak in the shape of a typical mix once it is stale, or before any arrived", () => {
    const shape = [0.72, 0.94, 1, 0.88, 0.78, 0.64];
    expect([0, 1, 2, 3, 4, 5].map((n) => barInput(n, buffer, 0.5, 1500))).toEqual(shape.map((s) => 0.5 * s));
    expect(barInput(2, fresh(), 3, 0)).toBe(1);  // the peak is clamped too
  });

  it("rests at 0.16 and reaches 1 at full level", () => {
    expect([0, 0.5, 1, 1.5].map(barTarget)).toEqual([0.16, 0.58, 1, 1]);
  });
});

describe("bar motion", () => {
  it("clamps the step to 40..120 ms", () => {
    expect([0, 40, 100, 120, 5000].map(stepSeconds)).toEqual([0.04, 0.04, 0.1, 0.12, 0.12]);
  });

  it("rises fast and falls slowly", () => {
    const up = easeHeight(0.16, 1, 0.1) - 0.16;
    const down = 1 - easeHeight(1, 0.16, 0.1);
    expect(up).toBeCloseTo(0.84 * (1 - Math.exp(-3.8)), 6);
    expect(down).toBeCloseTo(0.84 * (1 - Math.exp(-1.1)), 6);
  });

  it("redraws only on a change of at least 0.015, drawn with opacity 0.58 + 0.42 h", () => {
    expect(needsRedraw(0.5, 0.51)).toBe(false);
    expect(needsRedraw(0.5, 0.515)).toBe(true);
    expect(barOpacity(0.16)).toBeCloseTo(0.6472, 6);
    expect(barOpacity(1)).toBe(1);
  });
});

describe("bar colours", () => {
  const album = { primary: "200, 0, 0", secondary: "0, 0, 200" };

  it("blends the album colours along the row with the nearer one's glow", () => {
    expect(barPaint(0, album, "#22C55E")).toEqual({
      background: "linear-gradient(to bottom, rgb(200, 0, 0), rgb(0, 0, 200))",
      glow: "0 0 7px rgb(200, 0, 0 / 55%)",
    });
    expect(barPaint(5, album, "#22C55E")).toEqual({
      background: "linear-gradient(to bottom, rgb(0, 0, 200), rgb(100, 0, 100))",
      glow: "0 0 7px rgb(0, 0, 200 / 55%)",
    });
  });

  it("uses the accent fading to white without (or with unreadable) album colours", () => {
    for (const colours of [null, { primary: "red", secondary: "1, 2, 3" }]) {
      expect(barPaint(2, colours, "#22C55E")).toEqual({
        background: "linear-gradient(to bottom, #22C55E, color-mix(in srgb, #22C55E, white 72%))",
        glow: "0 0 7px color-mix(in srgb, #22C55E 40%, transparent)",
      });
    }
  });
});
