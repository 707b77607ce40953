// Short messages shown in the pill. There is one slot: a new peek replaces the old one, and the
// slot outlives an expanded panel so a peek that is still current shows once the panel closes.
// All times are milliseconds on the caller's clock.

import type { ClipboardEntry, PowerStatus, ShelfFile, UpdateCheckResult, WinNotification } from "../bridge/records";

export const kPeekKinds = ["focus", "power", "mic", "winnotif", "update", "clipboard", "shelf", "volume"] as const;
export type PeekKind = (typeof kPeekKinds)[number];

export interface Peek {
  id: string;
  kind: PeekKind;
  appName?: string;
  title: string;
  subtitle: string;
  /** Short badge text. */
  value?: string;
  durationMs: number;
}

export type PeekRequest = Omit<Peek, "id" | "durationMs"> & { durationMs?: number };

export function defaultPeekDuration(kind: PeekKind): number {
  return kind === "winnotif" || kind === "update" ? 5000 : 3200;
}

export function makePeek(request: PeekRequest, now: number, random: () => number = Math.random): Peek {
  const { durationMs, ...rest } = request;
  return {
    ...rest,
    id: `${now}-${Math.floor(random() * 1e9)}`,
    durationMs: durationMs ?? defaultPeekDuration(request.kind),
  };
}

export interface PeekSlot {
  peek: Peek;
  shownAt: number;
}

/** Showing a peek always replaces whatever the slot held. */
export function showPeek(peek: Peek, now: number): PeekSlot {
  return { peek, shownAt: now };
}

export function peekEndsAt(slot: PeekSlot): number {
  return slot.shownAt + slot.peek.durationMs;
}

/** How long the clearing timer should wait; 0 when the peek is already over. */
export function peekRemainingMs(slot: PeekSlot | null, now: number): number {
  return slot ? Math.max(0, peekEndsAt(slot) - now) : 0;
}

/** The slot after its time has been checked: an expired peek is gone. */
export function expirePeek(slot: PeekSlot | null, now: number): PeekSlot | null {
  return slot && now < peekEndsAt(slot) ? slot : null;
}

/** The peek the pill shows: none while expanded, none once its time has run out. */
export function visiblePeek(slot: PeekSlot | null, now: number, expanded: boolean): Peek | null {
  if (expanded) return null;
  return expirePeek(slot, now)?.peek ?? null;
}

/** Clearing by id leaves a newer peek that replaced the one the caller meant. */
export function clearPeek(slot: PeekSlot | null, id: string): PeekSlot | null {
  return slot && slot.peek.id === id ? null : slot;
}

// ---- Presentation -------------------------------------------------------------------------------

/** Whether the peek is the tall kind with caption, dismiss button and draining bar. */
export function isAlertPeek(kind: string): boolean {
  return kind === "winnotif" || kind === "update";
}

export function peekBadgeLetters(appName: string | undefined): string {
  const letters = [...(appName ?? "").trim()].slice(0, 2).join("");
  return letters === "" ? "WN" : letters.toUpperCase();
}

/** Caption line of an alert peek, or null for the other kinds. */
export function peekCaption(peek: Pick<Peek, "kind" | "appName">): string | null {
  if (!isAlertPeek(peek.kind)) return null;
  const source = peek.appName || "Zivo";
  return `${source} · ${peek.kind === "winnotif" ? "Windows Alert" : "Software Update"}`;
}

// ---- Peeks raised by the notch page itself -------------------------------------------------------

export function gamingPeek(on: boolean): PeekRequest {
  return {
    kind: "power",
    title: on ? "Gaming Mode ON" : "Gaming Mode OFF",
    subtitle: on ? "Hover locked on Island & Taskbar (Press Alt+G to unlock)" : "Hover interactions restored",
    value: on ? "LOCK" : "OPEN",
    durationMs: 2600,
  };
}

export function startupPeek(on: boolean): PeekRequest {
  return {
    kind: "power",
    title: "Windows Startup",
    subtitle: on ? "Zivo will launch automatically on sign-in" : "Disabled auto-start on sign-in",
    value: on ? "ON" : "OFF",
  };
}

export function powerPeek(status: Pick<PowerStatus, "charging" | "battery_percent">): PeekRequest {
  return {
    kind: "power",
    title: status.charging ? "Charging" : "On Battery",
    subtitle: status.charging ? "Charger connected" : "Power adapter disconnected",
    value: `${Math.round(status.battery_percent)}%`,
  };
}

export function clipboardPeek(entry: Pick<ClipboardEntry, "is_secret" | "preview" | "char_count">): PeekRequest {
  return {
    kind: "clipboard",
    title: entry.is_secret ? "Secret Copied (Masked)" : "Copied to Zivo",
    subtitle: entry.preview,
    value: `${entry.char_count}c`,
  };
}

export function winNotifPeek(n: Pick<WinNotification, "app_name" | "title" | "body">): PeekRequest {
  return {
    kind: "winnotif",
    title: n.title,
    subtitle: n.body || `Notification from ${n.app_name}`,
    value: "now",
    appName: n.app_name,
    durationMs: 4800,
  };
}

export function updatePeek(u: Pick<UpdateCheckResult, "latest_version" | "notes">): PeekRequest {
  return {
    kind: "update",
    title: `Zivo v${u.latest_version} Available`,
    subtitle: u.notes || "Click to download & install",
    value: `v${u.latest_version}`,
    appName: "Zivo Update",
    durationMs: 6000,
  };
}

export function shelfPeek(files: ReadonlyArray<Pick<ShelfFile, "name">>): PeekRequest {
  return {
    kind: "shelf",
    title: "Staged in Shelf",
    subtitle: files[0]?.name || "File ready",
    value: String(files.length),
  };
}

export function taskbarTogglePeek(enabled: boolean): PeekRequest {
  return {
    kind: "power",
    title: "Dynamic Taskbar",
    subtitle: enabled ? "Enabled bottom capsule & hid Windows taskbar" : "Disabled — restored Windows taskbar",
    value: enabled ? "ON" : "OFF",
  };
}

export function taskbarErrorPeek(error: string): PeekRequest {
  return { kind: "power", title: "Taskbar Error", subtitle: error };
}

/** One wheel notch over the collapsed pill: up raises by 0.05, clamped to 0…1. */
export function volumeAfterWheel(volume: number, deltaY: number): number {
  if (deltaY === 0) return volume;
  const next = volume + (deltaY < 0 ? 0.05 : -0.05);
  // Round away the float drift so repeated notches land on exact steps.
  return Math.min(1, Math.max(0, Math.round(next * 1000) / 1000));
}

export function volumePeek(volume: number): PeekRequest {
  return { kind: "volume", title: "Volume", subtitle: "Scroll notch to adjust", value: `${Math.round(volume * 100)}%` };
}

/** The output was muted or unmuted (by the keyboard, the system or another program). */
export function mutePeek(muted: boolean, volume: number): PeekRequest {
  return muted ? { kind: "volume", title: "Muted", subtitle: "Sound output is off", value: "MUTE" } : volumePeek(volume);
}
