import { describe, expect, it } from "vitest";
import { centredScrollLeft, fitLabel, stripScrollAfterWheel, wheelPixels, WheelStepper } from "./tabStrip";

// 7 px per character, the ellipsis included: predictable widths for the fitting rule.
const mono = (s: string) => [...s].length * 7;

describe("fitLabel", () => {
  it.each([
    ["a label that fits stays whole", "Weather", "Weather"],
    ["exactly 78 px stays whole", "x".repeat(11), "x".repeat(11)], // 77 px
    ["a long custom label is cut to fit with an ellipsis", "Notifications Inbox", "Notificati…"], // 10 characters + … = 77 px
    ["a cut never leaves a space before the ellipsis", "Notificat Inbox", "Notificat…"],
  ])("%s", (_name, text, expected) => {
    const fitted = fitLabel(text, mono);
    expect(fitted).toBe(expected);
    expect(mono(fitted)).toBeLessThanOrEqual(78);
  });

  it("keeps whole characters when cutting text outside the basic plane", () => {
    expect(fitLabel("🎵".repeat(20), mono)).toBe("🎵".repeat(10) + "…");
  });

  it("shows only the ellipsis when not even one character fits", () => {
    expect(fitLabel("Wide", (s) => (s === "…" ? 8 : 100), 10)).toBe("…");
  });
});

describe("strip scrolling", () => {
  it("moves the strip by 0.8 of the vertical wheel delta and stays in range", () => {
    expect(stripScrollAfterWheel(100, 100, 500)).toBe(180);
    expect(stripScrollAfterWheel(100, -200, 500)).toBe(0);
    expect(stripScrollAfterWheel(450, 100, 500)).toBe(500);
    expect(stripScrollAfterWheel(0, 100, -20)).toBe(0); // content narrower than the strip
  });

  it("converts line and page wheel units to pixels", () => {
    expect(wheelPixels(3, 1)).toBe(48);
    expect(wheelPixels(1, 2, 300)).toBe(300);
    expect(wheelPixels(53, 0)).toBe(53);
  });

  it.each([
    ["a middle button is centred", 300, 40, 200, 1000, 220],
    ["a button near the start pins the strip to 0", 10, 40, 200, 1000, 0],
    ["a button near the end pins the strip to its end", 960, 40, 200, 1000, 800],
    ["a strip without overflow never scrolls", 100, 40, 300, 250, 0],
  ])("%s", (_name, left, width, viewport, scrollWidth, expected) => {
    expect(centredScrollLeft(left, width, viewport, scrollWidth)).toBe(expected);
  });
});

describe("WheelStepper", () => {
  it("steps once per mouse notch, down is next and up is previous", () => {
    const w = new WheelStepper();
    expect([w.push(100, 0), w.push(100, 50), w.push(-100, 100)]).toEqual([1, 1, -1]);
  });

  it("adds up small touchpad deltas before stepping, then starts over", () => {
    const w = new WheelStepper();
    const steps = [8, 8, 8, 8, 8, 8, 8, 8, 8, 8].map((d, i) => w.push(d, i * 16));
    expect(steps.filter((s) => s !== 0)).toEqual([1, 1]);
    expect(steps.indexOf(1)).toBe(4); // 40 px reached on the fifth event
  });

  it("forgets a partial gesture after a pause and when the direction turns", () => {
    const w = new WheelStepper();
    expect(w.push(30, 0)).toBe(0);
    expect(w.push(30, 1000)).toBe(0); // the first 30 px are forgotten
    expect(w.push(-30, 1010)).toBe(0);
    expect(w.push(-15, 1020)).toBe(-1);
  });
});
