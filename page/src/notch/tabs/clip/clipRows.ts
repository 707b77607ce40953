// What the clipboard tab shows for each entry, and the alerts its Copy raises.

import type { ClipboardEntry } from "../../../bridge/records";
import type { PeekRequest } from "../../peeks";

export const kClipboardCap = 25;
export const kRowChars = 88;
export const kCopiedMarkMs = 1200;

/** A masked secret shows its preview; anything else its content on one line, cut to 88 units. */
export function rowText(entry: Pick<ClipboardEntry, "content" | "preview" | "is_secret">, revealed: boolean): string {
  if (entry.is_secret && !revealed) return entry.preview;
  return entry.content.replace(/\s+/g, " ").slice(0, kRowChars);
}

export function counterText(count: number): string {
  return `${count}/${kClipboardCap}`;
}

export function restoredPeek(entry: Pick<ClipboardEntry, "preview" | "is_secret">): PeekRequest {
  return {
    kind: "clipboard",
    title: "Clipboard Restored",
    subtitle: entry.is_secret ? "Masked secret copied" : entry.preview,
  };
}

export const kClipboardErrorPeek: PeekRequest = {
  kind: "clipboard",
  title: "Clipboard Error",
  subtitle: "Could not write to Windows clipboard",
};
