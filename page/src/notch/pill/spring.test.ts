import { describe, expect, it } from "vitest";
import { easeOutTween, springAtRest, stepSpring, type SpringConfig, type SpringState } from "./spring";

const presets: Record<string, SpringConfig> = {
  snappy: { stiffness: 380, damping: 32, mass: 0.68 },
  bouncy: { stiffness: 330, damping: 21, mass: 0.74 },
  silky: { stiffness: 260, damping: 28, mass: 0.72 },
};

function run(c: SpringConfig, from: number, to: number, frameS: number, maxS = 3) {
  let s: SpringState = { value: from, velocity: 0 };
  let t = 0;
  let peak = from;
  while (!springAtRest(s, to) && t < maxS) {
    s = stepSpring(s, to, frameS, c);
    peak = Math.max(peak, s.value);
    t += frameS;
  }
  return { s, t, peak };
}

describe("pill spring", () => {
  it.each(Object.entries(presets))("%s settles on the target within a second", (_, c) => {
    const { s, t } = run(c, 136, 612, 1 / 60);
    expect(springAtRest(s, 612)).toBe(true);
    expect(t).toBeLessThan(1);
  });

  it("bouncy overshoots visibly while snappy barely does", () => {
    const bouncy = run(presets.bouncy, 136, 612, 1 / 60).peak - 612;
    const snappy = run(presets.snappy, 136, 612, 1 / 60).peak - 612;
    expect(bouncy).toBeGreaterThan(10);
    expect(snappy).toBeLessThan(bouncy / 2);
  });

  it("gives nearly the same path at 30, 60 and 144 frames per second", () => {
    const at = (fps: number) => {
      let s: SpringState = { value: 0, velocity: 0 };
      for (let i = 0; i < Math.round(0.2 * fps); i++) s = stepSpring(s, 100, 1 / fps, presets.snappy);
      return s.value;
    };
    expect(Math.abs(at(30) - at(144))).toBeLessThan(0.5);
    expect(Math.abs(at(60) - at(144))).toBeLessThan(0.5);
  });

  it("treats a long stall as one short frame instead of jumping or blowing up", () => {
    const s = stepSpring({ value: 0, velocity: 0 }, 100, 5, presets.bouncy);
    expect(Number.isFinite(s.value)).toBe(true);
    expect(s.value).toBeLessThan(100);
  });
});

describe("reduced tween", () => {
  it("starts, ends and never leaves the range", () => {
    expect(easeOutTween(10, 20, 0)).toBe(10);
    expect(easeOutTween(10, 20, 1)).toBe(20);
    expect(easeOutTween(10, 20, 2)).toBe(20);
    expect(easeOutTween(10, 20, 0.5)).toBeGreaterThan(15);
  });
});
