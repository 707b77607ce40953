// The strip's items: which windows show, the icon a pinned shortcut borrows, labels, and the
// pin list's edits (pin, unpin, reorder).

import type { InstalledApp, RunningWindowInfo } from "../bridge/records";
import type { AppShortcut } from "../state/types";
import { kStripMaxWindows } from "./capsuleShape";

export function isWebTarget(target: string): boolean {
  return /^https?:\/\//i.test(target.trim());
}

/** The windows the strip lists: not being closed, at most 24, none when running apps are hidden. */
export function stripWindows(
  windows: readonly RunningWindowInfo[],
  closing: readonly number[],
  showRunningApps: boolean,
): RunningWindowInfo[] {
  if (!showRunningApps) return [];
  return windows.filter((w) => !closing.includes(w.hwnd)).slice(0, kStripMaxWindows);
}

/** Targets whose icons the native side can look up; web addresses never go there. */
export function shortcutIconTargets(shortcuts: readonly AppShortcut[]): string[] {
  return [...new Set(shortcuts.map((s) => s.target).filter((t) => t.trim() !== "" && !isWebTarget(t)))];
}

export interface PinIconSources {
  shortcutIcons: Record<string, string>;
  windows: readonly RunningWindowInfo[];
  pinIcons: Record<string, string>;
  installedApps: readonly InstalledApp[];
}

function lastSegment(path: string): string {
  return path.split(/[\\/]/).pop() ?? "";
}

/** A data URL for the pin, or null to draw its own widget icon. */
export function pinIconUrl(pin: AppShortcut, src: PinIconSources): string | null {
  const own = src.shortcutIcons[pin.target];
  if (own) return own;
  const name = pin.name.trim().toLowerCase();
  const target = pin.target.trim().toLowerCase();
  const exe = target.endsWith(".exe") ? lastSegment(target) : null;
  const window = src.windows.find(
    (w) => w.icon_data_url && ((name !== "" && w.exe_name.toLowerCase().includes(name)) || (exe !== null && w.exe_name.toLowerCase() === exe)),
  );
  if (window?.icon_data_url) return window.icon_data_url;
  if (name !== "" && src.pinIcons[name]) return src.pinIcons[name];
  const app = name === "" ? undefined : src.installedApps.find((a) => a.icon_data_url && a.name.toLowerCase().includes(name));
  return app?.icon_data_url ?? null;
}

export function labelShown(showLabels: string, active: boolean): boolean {
  return showLabels === "always" || (showLabels === "active_hover" && active);
}

/** Width of the bar under a window's icon: accent for the window in front. */
export function windowBarWidth(foreground: boolean, hovered: boolean): number {
  return foreground ? 18 : hovered ? 11 : 6;
}

export function isPinned(shortcuts: readonly AppShortcut[], target: string): boolean {
  const t = target.trim().toLowerCase();
  return shortcuts.some((s) => s.target.trim().toLowerCase() === t);
}

const kBase36 = "0123456789abcdefghijklmnopqrstuvwxyz";

/** The list with a new pin appended, or null when the target is empty or already pinned. */
export function withPin(
  shortcuts: readonly AppShortcut[],
  name: string,
  target: string,
  now: number,
  random: () => number = Math.random,
): AppShortcut[] | null {
  if (target.trim() === "" || isPinned(shortcuts, target)) return null;
  const suffix = Array.from({ length: 4 }, () => kBase36[Math.floor(random() * 36) % 36]).join("");
  const pin: AppShortcut = {
    id: `pin-${now}-${suffix}`,
    name: [...name.trim()].slice(0, 24).join("") || "App",
    kind: isWebTarget(target) ? "url" : "app",
    target,
    icon: { kind: "lucide", value: "rocket" },
  };
  return [...shortcuts, pin];
}

/** Drops `fromId` and inserts it at the index `toId` had; null when nothing moves. */
export function movePin(shortcuts: readonly AppShortcut[], fromId: string, toId: string): AppShortcut[] | null {
  const from = shortcuts.findIndex((s) => s.id === fromId);
  const to = shortcuts.findIndex((s) => s.id === toId);
  if (from < 0 || to < 0 || from === to) return null;
  const next = shortcuts.filter((s) => s.id !== fromId);
  next.splice(to, 0, shortcuts[from]);
  return next;
}
