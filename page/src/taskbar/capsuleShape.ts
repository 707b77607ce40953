// The capsule's size and corner, and the hit box the native side lets clicks through beside.

import type { HitBox } from "../bridge/records";

export type TaskbarMode = "none" | "search" | "preview" | "customize" | "connectivity";

export const kWindowWidth = 1280;
export const kCanvasExpanded = 400;
export const kCanvasCollapsed = 72;
/** The strip never lists more windows than this. */
export const kStripMaxWindows = 24;
/** Only this many windows widen the capsule; more scroll. */
const kWidthWindows = 5;
const kMaxWidth = 1240;
const kMinWidth = 460;

const kPanelWidth: Record<Exclude<TaskbarMode, "none">, number> = {
  search: 760,
  preview: 720,
  customize: 680,
  connectivity: 620,
};
const kPanelHeight: Record<Exclude<TaskbarMode, "none">, number> = {
  search: 380,
  preview: 340,
  connectivity: 304,
  customize: 236,
};

export interface CapsuleInput {
  mode: TaskbarMode;
  tucked: boolean;
  /** Pinned shortcuts. */
  pins: number;
  /** Windows shown in the strip. */
  windows: number;
  showLabels: string;
  showSystemPod: boolean;
  connectivityKnown: boolean;
  weatherKnown: boolean;
  volumeOpen: boolean;
  clockDateShown: boolean;
}

export interface CapsuleShape {
  width: number;
  height: number;
  radius: number;
}

export function isTucked(s: {
  gaming: boolean;
  fullScreen: boolean;
  maximized: boolean;
  autoHideMaximized: boolean;
  hovered: boolean;
  mode: TaskbarMode;
}): boolean {
  return (s.gaming || s.fullScreen || (s.autoHideMaximized && s.maximized)) && !s.hovered && s.mode === "none";
}

/** The count button shows once the strip holds five items or more (or scrolls). */
export function showsCount(pins: number, windows: number): boolean {
  return pins + windows >= 5;
}

function barWidth(c: CapsuleInput): number {
  const p = c.pins;
  const s = Math.min(c.windows, kWidthWindows);
  const labels = c.showLabels === "always" ? 70 * (p + s) : c.showLabels === "active_hover" ? 122 : 0;
  const pod = c.showSystemPod
    ? 266 + (c.connectivityKnown ? 82 : 0) + (c.weatherKnown ? 66 : 0) + (c.volumeOpen ? 96 : 0) + (c.clockDateShown ? 76 : 0)
    : 76;
  const width =
    132 + (showsCount(p, c.windows) ? 46 : 0) + 50 * (p + s) + (p > 0 && s > 0 ? 18 : 0) + labels + pod;
  return Math.min(kMaxWidth, Math.max(kMinWidth, width));
}

export function capsuleShape(c: CapsuleInput): CapsuleShape {
  if (c.mode !== "none") return { width: kPanelWidth[c.mode], height: kPanelHeight[c.mode], radius: 26 };
  if (c.tucked) return { width: 148, height: 7, radius: 6 };
  return { width: barWidth(c), height: 58, radius: 24 };
}

/** In the window's own logical pixels; the capsule sits centred on the bottom edge. */
export function taskbarHitBox(shape: CapsuleShape, mode: TaskbarMode, canvasExpanded: boolean): HitBox {
  const height = Math.max(shape.height + 6, 18);
  const canvas = canvasExpanded || mode !== "none" ? kCanvasExpanded : kCanvasCollapsed;
  return { x: Math.round((kWindowWidth - shape.width) / 2), y: canvas - height, width: shape.width, height, radius: shape.radius };
}
