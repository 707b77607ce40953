// Turns the theme record into the CSS variables set on the document root, plus the motion and
// text-scale presets. Every field may be missing or odd (an old or hand-edited file): each falls
// back to a fixed value rather than producing broken CSS.

import type { ZivoThemeConfig } from "../state/types";

export type ThemeInput = Partial<ZivoThemeConfig> | null | undefined;

const kBgPresets: Record<string, string> = {
  obsidian: "5, 5, 7",
  charcoal: "17, 17, 20",
  slate: "11, 17, 27",
  graphite: "26, 27, 31",
  midnight: "8, 13, 22",
};

export const kFontStacks: Record<string, string> = {
  system: '"Segoe UI Variable Text", "Segoe UI", system-ui, -apple-system, sans-serif',
  mono: '"Cascadia Code", "JetBrains Mono", ui-monospace, monospace',
  serif: 'Georgia, "Cambria", "Times New Roman", serif',
  rounded: '"Segoe UI Rounded", "Trebuchet MS", "Nunito", system-ui, sans-serif',
};

function text(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

function own(table: Record<string, string>, key: unknown, fallback: string): string {
  return typeof key === "string" && Object.hasOwn(table, key) ? table[key] : fallback;
}

export function bgRgbOf(normalBg: unknown): string {
  return own(kBgPresets, normalBg, kBgPresets.obsidian);
}

export function fontStackOf(fontFamily: unknown): string {
  return own(kFontStacks, fontFamily, kFontStacks.system);
}

/** Panel opacity as a CSS alpha; the panel never goes below 75 % so text stays readable. */
export function bgAlphaOf(bgOpacity: unknown): number {
  const percent = typeof bgOpacity === "number" && Number.isFinite(bgOpacity) ? bgOpacity : 99;
  return Math.min(1, Math.max(0.75, percent / 100));
}

export type ThemeVars = Record<
  "--zivo-accent" | "--zivo-accent-2" | "--zivo-accent-fill" | "--zivo-eye" | "--zivo-bg-rgb" | "--zivo-bg-alpha" | "--zivo-font",
  string
>;

export function themeVars(theme: ThemeInput): ThemeVars {
  const t = theme ?? {};
  const accentColor = text(t.accent_color);
  const secondary = text(t.accent_secondary);
  const accent = accentColor ?? "#22C55E";
  return {
    "--zivo-accent": accent,
    "--zivo-accent-2": secondary ?? accentColor ?? "#06B6D4",
    "--zivo-accent-fill": t.accent_gradient === true && secondary ? `linear-gradient(135deg, ${accent}, ${secondary})` : accent,
    "--zivo-eye": text(t.eye_color) ?? "#38BDF8",
    "--zivo-bg-rgb": bgRgbOf(t.normal_bg),
    "--zivo-bg-alpha": String(bgAlphaOf(t.bg_opacity)),
    "--zivo-font": fontStackOf(t.font_family),
  };
}

/** Sets the variables on an element's inline style (the document root in the page). */
export function applyThemeVars(target: { style: { setProperty(name: string, value: string): void } }, theme: ThemeInput): void {
  for (const [name, value] of Object.entries(themeVars(theme))) target.style.setProperty(name, value);
}

export type MotionPreset =
  | { kind: "spring"; stiffness: number; damping: number; mass: number; reduced: false }
  | { kind: "tween"; durationS: number; ease: "easeOut"; reduced: true };

export function motionPresetOf(animStyle: unknown): MotionPreset {
  switch (animStyle) {
    case "bouncy":
      return { kind: "spring", stiffness: 330, damping: 21, mass: 0.74, reduced: false };
    case "silky":
      return { kind: "spring", stiffness: 260, damping: 28, mass: 0.72, reduced: false };
    case "reduced":
      return { kind: "tween", durationS: 0.1, ease: "easeOut", reduced: true };
    default:
      return { kind: "spring", stiffness: 380, damping: 32, mass: 0.68, reduced: false };
  }
}

export interface FontScale {
  /** Zoom of the expanded panel's content. */
  zoom: number;
  /** Base text size in percent. */
  textPercent: number;
}

export function fontScaleOf(fontScale: unknown): FontScale {
  if (fontScale === "sm") return { zoom: 0.91, textPercent: 92 };
  if (fontScale === "lg") return { zoom: 1.07, textPercent: 108 };
  return { zoom: 1, textPercent: 100 };
}

const kAnimatedClasses: Record<string, string> = {
  shimmer: "zivo-bg-shimmer",
  aurora: "zivo-bg-aurora",
  dotgrid: "zivo-bg-dotgrid",
  breathe: "zivo-bg-breathe",
};

/** The CSS class of an animated background (animatedBg.css); unknown ids get the aurora. */
export function animatedClass(id: unknown): string {
  return typeof id === "string" && Object.hasOwn(kAnimatedClasses, id) ? kAnimatedClasses[id] : "zivo-bg-aurora";
}
