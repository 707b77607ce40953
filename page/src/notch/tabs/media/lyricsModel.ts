// The lyrics side of the media view-model, as plain functions shared by the notch page, the media
// tab and the floating card: the current line, the user's offset, when the next line is due, when
// to ask for lyrics and what the card is sent.

import type { LyricLine, LyricsResult, LyricsSyncPayload, MediaSnapshot } from "../../../bridge/records";

export const kOffsetStorageKey = "zivo_lyric_offset";
export const kDefaultLyricOffset = 0.35;
export const kMaxLyricOffset = 5;
export const kOffsetStep = 0.2;
/** Without lyric lines the collapsed pill refreshes its position at most this often. */
export const kNoLyricsRepublishMs = 4000;
/** The collapsed pill looks again at least this often, whatever the next line's time. */
export const kCollapsedTickMs = 550;
export const kScrollHoldMs = 2200;
export const kDefaultPrimaryRgb = "34, 197, 94";
export const kDefaultSecondaryRgb = "110, 231, 183";
export const kDefaultAccent = "#22C55E";

/** Artist, "::", title: one track for lyric requests and album colours. */
export function trackKey(artist: string, title: string): string {
  return `${artist}::${title}`;
}

/** The last line whose time has come (live + offset); 0 when none has; −1 without lines. */
export function currentLyricIndex(lines: readonly LyricLine[], liveSecs: number, offsetSecs: number): number {
  if (lines.length === 0) return -1;
  const at = liveSecs + offsetSecs;
  let index = 0;
  for (let i = 0; i < lines.length; i++) if (lines[i].time_secs <= at) index = i;
  return index;
}

/**
 * Milliseconds until the current line changes at this live position, or null when no later line
 * starts (lines may be out of order: the nearest future time counts).
 */
export function msUntilNextLine(lines: readonly LyricLine[], liveSecs: number, offsetSecs: number): number | null {
  const at = liveSecs + offsetSecs;
  let next = Infinity;
  for (const line of lines) if (line.time_secs > at && line.time_secs < next) next = line.time_secs;
  return Number.isFinite(next) ? Math.max(0, (next - at) * 1000) : null;
}

/** The pill's lyric text: the current line when it has text, else nothing (title and artist then). */
export function currentLineText(lyrics: LyricsResult | null, index: number): string | null {
  const text = lyrics && index >= 0 ? lyrics.lines[index]?.text : undefined;
  return text ? text : null;
}

/** One decimal, within ±5. Anything not finite is the default. */
export function normalizeOffset(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  if (!Number.isFinite(n)) return kDefaultLyricOffset;
  return Math.min(kMaxLyricOffset, Math.max(-kMaxLyricOffset, Math.round(n * 10) / 10));
}

export function adjustOffset(offset: number, delta: number): number {
  if (!Number.isFinite(delta)) return offset;
  return Math.min(kMaxLyricOffset, Math.max(-kMaxLyricOffset, Math.round((offset + delta) * 10) / 10));
}

/** The stored offset; storage that throws or holds junk gives the default. */
export function readStoredOffset(storage: Pick<Storage, "getItem"> | null): number {
  try {
    const raw = storage?.getItem(kOffsetStorageKey);
    return raw === null || raw === undefined ? kDefaultLyricOffset : normalizeOffset(raw);
  } catch {
    return kDefaultLyricOffset;
  }
}

export function writeStoredOffset(storage: Pick<Storage, "setItem"> | null, offset: number): void {
  try {
    storage?.setItem(kOffsetStorageKey, String(offset));
  } catch {
    // A full or blocked storage only loses the setting for the next start.
  }
}

/** "+0.4" / "-1.2": one decimal, a plus sign when not negative. */
export function offsetText(offset: number): string {
  return `${offset >= 0 ? "+" : ""}${offset.toFixed(1)}`;
}

/** The track key to ask lyrics for now, or null when no request is due. */
export function lyricRequestKey(
  media: MediaSnapshot,
  wanted: { insideShell: boolean; showPillLyrics: boolean; paneOpen: boolean },
  lastKey: string | null,
): string | null {
  if (!(wanted.showPillLyrics || wanted.paneOpen) || !wanted.insideShell) return null;
  if (!media.has_session || !media.title) return null;
  const key = trackKey(media.artist, media.title);
  return key === lastKey ? null : key;
}

export interface AlbumColors {
  primaryRgb: string;
  secondaryRgb: string;
}

/** What the floating card is sent: the snapshot's own position, not the live one. */
export function lyricsSyncPayload(
  media: MediaSnapshot,
  lyrics: LyricsResult | null,
  offset: number,
  colors: AlbumColors | null,
  accent: string,
): LyricsSyncPayload {
  return {
    title: media.title,
    artist: media.artist,
    is_playing: media.is_playing,
    position_secs: media.position_secs,
    duration_secs: media.duration_secs,
    synced: lyrics?.synced ?? false,
    lines: lyrics?.lines ?? [],
    sync_offset: offset,
    primary_rgb: colors?.primaryRgb ?? null,
    secondary_rgb: colors?.secondaryRgb ?? null,
    accent_color: accent,
    thumbnail_data_url: media.thumbnail_data_url,
  };
}

/** The auto-scroll's next position: 18 % of the way, snapping when within 0.6 px; null when there. */
export function scrollStep(current: number, target: number): { next: number; done: boolean } {
  const d = target - current;
  if (Math.abs(d) <= 0.6) return { next: target, done: true };
  return { next: current + 0.18 * d, done: false };
}

/** Where to scroll so the line sits in the middle of the list. */
export function centredScrollTop(lineTop: number, lineHeight: number, listHeight: number): number {
  return Math.max(0, lineTop - listHeight / 2 + lineHeight / 2);
}
