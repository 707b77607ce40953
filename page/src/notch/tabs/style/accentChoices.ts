// The accent choices of the Style tab and the theme patch each one writes. Kept free of the view so
// the rules (what is written, what counts as selected) are checked without a DOM.

import type { ZivoThemeConfig } from "../../../state/types";

export type ThemePatch = Partial<ZivoThemeConfig>;
type AccentTheme = Partial<Pick<ZivoThemeConfig, "accent_color" | "accent_secondary" | "accent_gradient">> | null | undefined;

export interface SolidPreset {
  name: string;
  color: string;
}

export interface GradientPreset {
  name: string;
  start: string;
  end: string;
}

export const kSolidPresets: readonly SolidPreset[] = [
  { name: "Emerald", color: "#22C55E" },
  { name: "Amber", color: "#F59E0B" },
  { name: "Crimson", color: "#EF4444" },
  { name: "Sky", color: "#38BDF8" },
  { name: "Cobalt", color: "#3B82F6" },
  { name: "Bone", color: "#F4F4F5" },
];

export const kGradientPresets: readonly GradientPreset[] = [
  { name: "Emerald Cyan", start: "#22C55E", end: "#06B6D4" },
  { name: "Ocean Pulse", start: "#38BDF8", end: "#6366F1" },
  { name: "Solar Sunset", start: "#F59E0B", end: "#EF4444" },
  { name: "Mint Volt", start: "#10B981", end: "#A3E635" },
  { name: "Berry Neon", start: "#EC4899", end: "#8B5CF6" },
  { name: "Warm Gold", start: "#FDE047", end: "#F97316" },
];

/** The pairs the shuffle button picks from. */
export const kRandomPairs: ReadonlyArray<readonly [string, string]> = [
  ["#22C55E", "#38BDF8"],
  ["#3B82F6", "#14B8A6"],
  ["#F59E0B", "#EC4899"],
  ["#F43F5E", "#FB923C"],
  ["#A3E635", "#06B6D4"],
  ["#60A5FA", "#C084FC"],
  ["#34D399", "#FACC15"],
];

/** The second colour a theme falls back to when it has none of its own. */
export const kDefaultSecondary = "#06B6D4";
const kDefaultAccent = "#22C55E";
const kDefaultEye = "#38BDF8";

export function gradientTooltip(p: GradientPreset): string {
  return `${p.name} (${p.start} → ${p.end})`;
}

/** Colours are compared without regard to letter case: a hand-edited "#38bdf8" is still Sky. */
export function sameColor(a: unknown, b: unknown): boolean {
  return typeof a === "string" && typeof b === "string" && a.trim().toLowerCase() === b.trim().toLowerCase();
}

export function isGradient(theme: AccentTheme): boolean {
  return theme?.accent_gradient === true;
}

export function solidSelected(theme: AccentTheme, p: SolidPreset): boolean {
  return sameColor(theme?.accent_color, p.color);
}

export function gradientSelected(theme: AccentTheme, p: GradientPreset): boolean {
  return sameColor(theme?.accent_color, p.start) && sameColor(theme?.accent_secondary, p.end);
}

export function solidPatch(p: SolidPreset): ThemePatch {
  return { accent_color: p.color, accent_gradient: false };
}

export function gradientPatch(p: GradientPreset): ThemePatch {
  return { accent_color: p.start, accent_secondary: p.end, accent_gradient: true };
}

/** Flips between solid and gradient, keeping a second colour ready for the gradient. */
export function toggleModePatch(theme: AccentTheme): ThemePatch {
  const secondary = typeof theme?.accent_secondary === "string" && theme.accent_secondary !== "" ? theme.accent_secondary : kDefaultSecondary;
  return { accent_gradient: !isGradient(theme), accent_secondary: secondary };
}

/** A uniformly chosen pair; `random` returns [0, 1) like Math.random. */
export function shufflePatch(random: () => number = Math.random): ThemePatch {
  const i = Math.min(kRandomPairs.length - 1, Math.max(0, Math.floor(random() * kRandomPairs.length)));
  const [start, end] = kRandomPairs[i];
  return { accent_color: start, accent_secondary: end, accent_gradient: true };
}

/**
 * A colour input only takes "#rrggbb" in lower case; anything else in the theme (a name, nothing)
 * would make it show black, so it shows the field's default instead. Short forms are widened.
 */
export function colorInputValue(value: unknown, fallback: string): string {
  const v = typeof value === "string" ? value.trim() : "";
  if (/^#[0-9a-f]{6}$/i.test(v)) return v.toLowerCase();
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(v);
  if (short) return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`.toLowerCase();
  return fallback.toLowerCase();
}

export const kAccentFallbacks = { accent: kDefaultAccent, secondary: kDefaultSecondary, eye: kDefaultEye } as const;

/** A picked colour as the theme stores it (upper case, like the presets). */
export function pickedColor(value: string): string {
  return value.toUpperCase();
}
