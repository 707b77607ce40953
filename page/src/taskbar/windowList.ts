// What the page does with each window list from the native side: restore icons the native side
// sent only once per executable, spot windows that just appeared, and forget closing handles that
// are really gone.

import type { RunningWindowInfo } from "../bridge/records";
import { friendlyName } from "./friendlyName";
import type { PinIcons } from "./pinIconCache";

export interface WindowMemory {
  /** Lower-cased trimmed exe_path → icon data URL. */
  exeIcons: Record<string, string>;
  /** Handles of the last list; null until a first list arrived. */
  known: ReadonlySet<number> | null;
  /** Handles being closed from the page. */
  closing: readonly number[];
}

export interface WindowListUpdate extends WindowMemory {
  windows: RunningWindowInfo[];
  /** Windows not seen before, to be recorded as launches. */
  appeared: RunningWindowInfo[];
  /** Friendly name (lower case) → icon, for the pin icon cache. */
  pinIcons: PinIcons;
}

export function exeKey(exePath: string | null | undefined): string {
  return (exePath ?? "").trim().toLowerCase();
}

export function applyWindowList(memory: WindowMemory, records: readonly RunningWindowInfo[]): WindowListUpdate {
  const exeIcons = { ...memory.exeIcons };
  const pinIcons: PinIcons = {};
  const windows = records.map((w) => {
    const key = exeKey(w.exe_path);
    if (w.icon_data_url && key !== "") {
      exeIcons[key] = w.icon_data_url;
      pinIcons[friendlyName(w.exe_name, w.title).toLowerCase()] = w.icon_data_url;
      return w;
    }
    const stored = !w.icon_data_url && key !== "" ? exeIcons[key] : undefined;
    return stored ? { ...w, icon_data_url: stored } : w;
  });
  const handles = new Set(windows.map((w) => w.hwnd));
  const known = memory.known;
  const appeared = known === null ? [] : windows.filter((w) => !known.has(w.hwnd) && w.exe_path.trim() !== "");
  return {
    windows,
    exeIcons,
    known: handles,
    closing: memory.closing.filter((h) => handles.has(h)),
    appeared,
    pinIcons,
  };
}
