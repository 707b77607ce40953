import { describe, expect, it } from "vitest";
import { capsuleShape, isTucked, taskbarHitBox, type CapsuleInput, type TaskbarMode } from "./capsuleShape";

const bare: CapsuleInput = {
  mode: "none",
  tucked: false,
  pins: 0,
  windows: 0,
  showLabels: "active_hover",
  showSystemPod: true,
  connectivityKnown: false,
  weatherKnown: false,
  volumeOpen: false,
  clockDateShown: false,
};

describe("capsule width", () => {
  it.each<[string, Partial<CapsuleInput>, number]>([
    ["nothing loaded, pod on", {}, 132 + 122 + 266],
    ["3 pins, 8 windows, labels always (5 windows count)", { pins: 3, windows: 8, showLabels: "always" }, 1240],
    ["2 pins, 2 windows, labels always", { pins: 2, windows: 2, showLabels: "always" }, 132 + 200 + 18 + 280 + 266],
    ["pins only: no divider", { pins: 2, showLabels: "never" }, Math.max(460, 132 + 100 + 266)],
    ["5 items: count button", { pins: 1, windows: 4, showLabels: "never" }, 132 + 46 + 250 + 18 + 266],
    ["pod off, labels never: the floor", { showSystemPod: false, showLabels: "never" }, 460],
    ["everything in the pod", { connectivityKnown: true, weatherKnown: true, volumeOpen: true, clockDateShown: true }, 132 + 122 + 266 + 82 + 66 + 96 + 76],
  ])("%s", (_name, patch, width) => {
    expect(capsuleShape({ ...bare, ...patch })).toEqual({ width, height: 58, radius: 24 });
  });

  it.each<[CapsuleInput["mode"], number, number]>([
    ["search", 760, 380],
    ["preview", 720, 340],
    ["customize", 680, 236],
    ["connectivity", 620, 304],
  ])("panel %s is %i x %i with the round top", (mode, width, height) => {
    expect(capsuleShape({ ...bare, mode, tucked: true })).toEqual({ width, height, radius: 26 });
  });

  it("tucks into the 148 x 7 sliver", () => {
    expect(capsuleShape({ ...bare, tucked: true, pins: 9 })).toEqual({ width: 148, height: 7, radius: 6 });
  });
});

describe("hit box", () => {
  it("sits on the bottom of the collapsed or expanded canvas, at least 18 high", () => {
    expect(taskbarHitBox({ width: 520, height: 58, radius: 24 }, "none", false)).toEqual({ x: 380, y: 8, width: 520, height: 64, radius: 24 });
    expect(taskbarHitBox({ width: 148, height: 7, radius: 6 }, "none", false)).toEqual({ x: 566, y: 54, width: 148, height: 18, radius: 6 });
    expect(taskbarHitBox({ width: 760, height: 380, radius: 26 }, "search", false)).toEqual({ x: 260, y: 14, width: 760, height: 386, radius: 26 });
    // Closing a panel: the canvas stays tall until it shrinks.
    expect(taskbarHitBox({ width: 461, height: 58, radius: 24 }, "none", true)).toMatchObject({ x: 410, y: 336 });
  });
});

describe("tucking", () => {
  const calm = { gaming: false, fullScreen: false, maximized: false, autoHideMaximized: true, hovered: false, mode: "none" as TaskbarMode };
  it.each<[string, Partial<typeof calm>, boolean]>([
    ["nothing in front", {}, false],
    ["maximized window with auto-hide", { maximized: true }, true],
    ["maximized window without auto-hide", { maximized: true, autoHideMaximized: false }, false],
    ["full screen even without auto-hide", { fullScreen: true, autoHideMaximized: false }, true],
    ["gaming", { gaming: true }, true],
    ["maximized but hovered", { maximized: true, hovered: true }, false],
    ["maximized with a panel open", { maximized: true, mode: "search" }, false],
  ])("%s", (_name, patch, tucked) => {
    expect(isTucked({ ...calm, ...patch })).toBe(tucked);
  });
});
