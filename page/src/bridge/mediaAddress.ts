// Where a page loads a staged file (custom icon, idle image, background) from. The web views may
// not read local files, so each host serves the media folder under its own address, and the page
// names the file by its whole stored path, percent-encoded as one segment.

import { transportKind } from "./client";
import type { TransportKind } from "./transport";

const kDirectPrefixes = ["data:", "blob:", "http://", "https://"];
// Pictures shipped with the page (the sample wallpaper) are stored by their site address.
const kPageAssetPrefix = "/wallpapers/";

/** True when a stored reference is already an address the page can load as it is. */
export function isDirectAddress(stored: string): boolean {
  return kDirectPrefixes.some((prefix) => stored.startsWith(prefix));
}

function mediaBase(kind: TransportKind): string | null {
  switch (kind) {
    case "webkit":
      return "zivo-media://localhost/";
    case "webview2":
      return "https://zivo-media.localhost/";
    case "http":
      // Relative, so it stays under the page's secret prefix.
      return "media/";
    default:
      return null;
  }
}

/** The address for a stored media reference; null when nothing is stored. */
export function mediaAddress(stored: string | null | undefined, kind: TransportKind = transportKind): string | null {
  if (!stored) return null;
  if (isDirectAddress(stored)) return stored;
  // Relative to the page, so the browser host's secret prefix stays in front of it.
  if (stored.startsWith(kPageAssetPrefix)) return "." + stored;
  const base = mediaBase(kind);
  // Outside any host the raw value is the best guess a preview has.
  return base === null ? stored : base + encodeURIComponent(stored);
}
