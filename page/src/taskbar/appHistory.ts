// The launch history the search panel ranks by: kept in the page's local storage, newest first.

import type { RunningWindowInfo } from "../bridge/records";
import { exeStem, friendlyName } from "./friendlyName";

export const kHistoryKey = "zivo_app_history_v1";
export const kHistoryMax = 32;
/** Icons this long are left out of storage: a few of them would fill the origin's quota. */
export const kHistoryIconMax = 32_000;

export interface HistoryEntry {
  key: string;
  name: string;
  target: string;
  exeName: string;
  iconDataUrl: string | null;
  openCount: number;
  /** Milliseconds since 1970. */
  lastOpenedAt: number;
}

export interface Launch {
  name?: string | null;
  target: string;
  exeName?: string | null;
  icon?: string | null;
  increment: boolean;
}

/** The subset of Storage the caches use, so tests can hand in a failing one. */
export type KeyValueStore = Pick<Storage, "getItem" | "setItem">;

export function historyKey(name: string, exeName: string, target: string): string {
  const exe = exeStem(exeName).trim().toLowerCase();
  if (exe !== "" && exe !== "app" && exe !== "applicationframehost") return exe;
  return name.trim().toLowerCase() || target.trim().toLowerCase();
}

export function recordLaunch(history: readonly HistoryEntry[], launch: Launch, now: number): HistoryEntry[] {
  const target = launch.target.trim();
  if (target === "" || /^https?:\/\//i.test(target)) return [...history];
  const name = launch.name?.trim() || "App";
  const exeName = launch.exeName ?? "";
  const key = historyKey(name, exeName, target);
  const old = history.find((e) => e.key === key);
  const rest = history.filter((e) => e.key !== key);
  const entry: HistoryEntry = old
    ? {
        key,
        name,
        target: target || old.target,
        exeName,
        iconDataUrl: launch.icon ?? old.iconDataUrl,
        openCount: launch.increment ? old.openCount + 1 : Math.max(old.openCount, 1),
        lastOpenedAt: now,
      }
    : { key, name, target, exeName, iconDataUrl: launch.icon ?? null, openCount: 1, lastOpenedAt: now };
  return [entry, ...rest].slice(0, kHistoryMax);
}

function entryFrom(raw: unknown): HistoryEntry | null {
  if (typeof raw !== "object" || raw === null) return null;
  const r = raw as Record<string, unknown>;
  if (typeof r.key !== "string" || typeof r.target !== "string") return null;
  const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
  return {
    key: r.key,
    name: typeof r.name === "string" ? r.name : "App",
    target: r.target,
    exeName: typeof r.exeName === "string" ? r.exeName : "",
    iconDataUrl: typeof r.iconDataUrl === "string" ? r.iconDataUrl : null,
    openCount: num(r.openCount),
    lastOpenedAt: num(r.lastOpenedAt),
  };
}

export function loadHistory(storage: KeyValueStore | null): HistoryEntry[] {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(kHistoryKey) ?? "[]");
    if (!Array.isArray(parsed)) return [];
    return parsed.map(entryFrom).filter((e): e is HistoryEntry => e !== null).slice(0, kHistoryMax);
  } catch {
    return [];
  }
}

export function saveHistory(storage: KeyValueStore | null, history: readonly HistoryEntry[]): void {
  const kept = history.slice(0, kHistoryMax).map((e) => ({
    ...e,
    iconDataUrl: e.iconDataUrl !== null && e.iconDataUrl.length < kHistoryIconMax ? e.iconDataUrl : null,
  }));
  try {
    storage?.setItem(kHistoryKey, JSON.stringify(kept));
  } catch {
    try {
      storage?.setItem(kHistoryKey, JSON.stringify(kept.map((e) => ({ ...e, iconDataUrl: null }))));
    } catch {
      // Storage is full or off: the history lives on in memory for this page load.
    }
  }
}

/** A first history from the windows already open, so the search panel has something to offer. */
export function seedHistory(windows: readonly RunningWindowInfo[], now: number): HistoryEntry[] {
  const seeded: HistoryEntry[] = [];
  for (const w of windows) {
    const target = w.exe_path.trim();
    if (target === "") continue;
    const name = friendlyName(w.exe_name, w.title);
    const key = historyKey(name, w.exe_name, target);
    if (key === "" || seeded.some((e) => e.key === key)) continue;
    seeded.push({
      key,
      name,
      target,
      exeName: w.exe_name,
      iconDataUrl: w.icon_data_url,
      openCount: 1,
      lastOpenedAt: now - 1000 * seeded.length,
    });
  }
  return seeded;
}
