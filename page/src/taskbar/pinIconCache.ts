// Icons of pinned apps remembered by friendly name, so a pin keeps its real icon after its window
// has closed and across restarts.

import type { KeyValueStore } from "./appHistory";

export const kPinIconKey = "zivo_pin_icon_cache_v1";
export const kPinIconMax = 40;

export type PinIcons = Record<string, string>;

export function loadPinIcons(storage: KeyValueStore | null): PinIcons {
  try {
    const parsed: unknown = JSON.parse(storage?.getItem(kPinIconKey) ?? "{}");
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
    const icons: PinIcons = {};
    for (const [name, url] of Object.entries(parsed)) if (typeof url === "string") icons[name] = url;
    return icons;
  } catch {
    return {};
  }
}

/** The cache with `fresh` laid over it, or null when nothing changed (nothing to write). */
export function mergePinIcons(cache: PinIcons, fresh: PinIcons): PinIcons | null {
  const changed = Object.entries(fresh).some(([name, url]) => cache[name] !== url);
  if (!changed) return null;
  // Re-inserted keys move to the end, so the newest icons survive the cut at 40.
  const next = { ...cache };
  for (const [name, url] of Object.entries(fresh)) {
    delete next[name];
    next[name] = url;
  }
  return next;
}

/** Writes the last 40 keys (the most recently added) and returns what was written. */
export function savePinIcons(storage: KeyValueStore | null, cache: PinIcons): PinIcons {
  const kept = Object.fromEntries(Object.entries(cache).slice(-kPinIconMax));
  try {
    storage?.setItem(kPinIconKey, JSON.stringify(kept));
  } catch {
    // Full or disabled storage: the icons stay in memory for this page load.
  }
  return kept;
}
