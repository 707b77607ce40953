// Addresses of staged files (custom icons, backgrounds) for the web view, which may not read local
// files itself. Each host serves the media folder under its own origin.

import { transportKind } from "../../bridge/client";

const kDirectPrefixes = ["data:", "blob:", "http://", "https://"];

/** True when a stored image reference can be used as it is. */
export function isDirectImageRef(value: string): boolean {
  return kDirectPrefixes.some((p) => value.startsWith(p));
}

function mediaOrigin(kind: string): string | null {
  switch (kind) {
    case "webview2":
      return "https://zivo-media.localhost";
    case "webkit":
      return "zivo-media://localhost";
    case "http":
      // The browser host serves the media folder beside the page, under the page's secret prefix.
      return "media";
    default:
      return null;
  }
}

/** The address an <img> may load for a stored image reference (kind "image"). */
export function imageSource(value: string, kind: string = transportKind): string {
  if (isDirectImageRef(value)) return value;
  const origin = mediaOrigin(kind);
  // Outside the shell the raw value is the best guess a preview has.
  return origin ? `${origin}/${encodeURIComponent(value)}` : value;
}
