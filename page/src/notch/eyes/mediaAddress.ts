// Where the page loads a staged media file from: addresses the page can load as they are stay
// unchanged, and a file path goes through the host's media scheme.

import { transportKind } from "../../bridge/client";

const kDirect = ["http://", "https://", "blob:", "data:", "/"];

export function mediaAddress(stored: string | null | undefined, kind: string = transportKind): string | null {
  if (!stored) return null;
  if (kDirect.some((prefix) => stored.startsWith(prefix))) return stored;
  const ref = encodeURIComponent(stored);
  // The browser host serves the scheme under its own (token-prefixed, relative) path.
  if (kind === "http") return `media/${ref}`;
  if (kind === "webkit") return `zivo-media://localhost/${ref}`;
  return `https://zivo-media.localhost/${ref}`;
}

/** Hour and two-digit minute on a 12-hour clock ("9:05"). */
export function clockText(d: Date): string {
  const h = d.getHours() % 12 || 12;
  return `${h}:${String(d.getMinutes()).padStart(2, "0")}`;
}
