// The source chip of the media card and the chips of the other sessions: their labels, the lock
// and what a click asks for.

import type { MediaSessionSummary, MediaSnapshot } from "../../../bridge/records";

const kLabelRows: ReadonlyArray<[readonly string[], string]> = [
  [["spotify"], "Spotify"],
  [["brave"], "Brave"],
  [["chrome"], "Chrome"],
  [["msedge", "edge"], "Edge"],
  [["firefox"], "Firefox"],
  [["opera"], "Opera"],
  [["vlc"], "VLC"],
  [["zunevideo", "mediaplayer", "wmplayer"], "Media Player"],
  [["applemusic", "itunes"], "Apple Music"],
  [["mpv"], "MPV"],
  [["potplayer"], "PotPlayer"],
];
const kMaxLabelChars = 14;
/** At most this many chips for the other sessions. */
export const kMaxOtherSessions = 2;

/**
 * The label on the chip: known players by name, else the last non-empty piece of the id split at
 * "\", "!" and ".", cut to 14 characters, else "Media".
 */
export function pageSourceLabel(sourceApp: string): string {
  const lower = sourceApp.toLowerCase();
  for (const [texts, label] of kLabelRows) {
    if (texts.some((t) => lower.includes(t))) return label;
  }
  const pieces = sourceApp.split(/[\\!.]/).filter((p) => p.length > 0);
  const last = pieces[pieces.length - 1];
  return last ? Array.from(last).slice(0, kMaxLabelChars).join("") : "Media";
}

function sameSource(a: string, b: string): boolean {
  return a.toLowerCase() === b.toLowerCase();
}

/** Locked: the preferred source is the session shown. */
export function isLocked(media: Pick<MediaSnapshot, "locked_source" | "source_app">): boolean {
  return !!media.locked_source && !!media.source_app && sameSource(media.locked_source, media.source_app);
}

/** What clicking the chip asks set_preferred_media_source for: unlock, or stick to this source. */
export function lockRequest(media: Pick<MediaSnapshot, "locked_source" | "source_app">): string | null {
  if (isLocked(media)) return null;
  return media.source_app || null;
}

export function lockTooltip(media: Pick<MediaSnapshot, "locked_source" | "source_app">): string {
  const label = pageSourceLabel(media.source_app);
  return isLocked(media) ? `Locked to ${label} (click to unlock Auto)` : `Click to stick strictly to ${label}`;
}

/** Up to two sessions other than the one shown, when more than one exists. */
export function otherSessions(media: Pick<MediaSnapshot, "available_sessions" | "source_app">): MediaSessionSummary[] {
  const sessions = Array.isArray(media.available_sessions) ? media.available_sessions : [];
  if (sessions.length <= 1) return [];
  return sessions.filter((s) => !sameSource(s.source_app, media.source_app)).slice(0, kMaxOtherSessions);
}

export function switchTooltip(session: MediaSessionSummary): string {
  return `Switch & stick to ${session.label}${session.title ? ` (${session.title})` : ""}`;
}
