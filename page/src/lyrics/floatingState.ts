// The floating card's lyric state: what a media snapshot and a "zivo://lyrics-sync" do to it, the
// live position and the size presets. The notch page is the source of truth; the card also follows
// media events itself so it keeps time while the notch page sleeps.

import type { LyricsSyncPayload, MediaSnapshot } from "../bridge/records";
import { kDefaultAccent, kDefaultLyricOffset, trackKey } from "../notch/tabs/media/lyricsModel";

export type FloatingLyricState = LyricsSyncPayload;

export const kFloatingTickMs = 350;
export const kDockDelayMs = 160;

export interface SizePreset {
  id: "S" | "M" | "L";
  width: number;
  height: number;
}

export const kSizePresets: readonly SizePreset[] = [
  { id: "S", width: 310, height: 144 },
  { id: "M", width: 390, height: 186 },
  { id: "L", width: 500, height: 248 },
];

export function emptyFloatingState(): FloatingLyricState {
  return {
    title: "",
    artist: "",
    is_playing: false,
    position_secs: 0,
    duration_secs: 0,
    synced: false,
    lines: [],
    sync_offset: kDefaultLyricOffset,
    primary_rgb: null,
    secondary_rgb: null,
    accent_color: kDefaultAccent,
    thumbnail_data_url: null,
  };
}

/** A snapshot over the card's state; null when it changes nothing (no session). */
export function applySnapshot(state: FloatingLyricState, media: MediaSnapshot): FloatingLyricState | null {
  if (!media.has_session) return null;
  const sameTitle = state.title === media.title;
  return {
    ...state,
    title: media.title,
    artist: media.artist,
    is_playing: media.is_playing,
    position_secs: media.position_secs,
    duration_secs: media.duration_secs,
    thumbnail_data_url: media.thumbnail_data_url,
    synced: sameTitle ? state.synced : false,
    lines: sameTitle ? state.lines : [],
    sync_offset: Number.isFinite(state.sync_offset) ? state.sync_offset : kDefaultLyricOffset,
    accent_color: state.accent_color || kDefaultAccent,
  };
}

/** The notch page's sync replaces everything, except that empty lines keep the shown ones for the same title. */
export function applySync(state: FloatingLyricState, sync: LyricsSyncPayload): FloatingLyricState {
  const keepLines = sync.lines.length === 0 && sync.title === state.title;
  return {
    ...sync,
    lines: keepLines ? state.lines : sync.lines,
    synced: keepLines ? state.synced : sync.synced,
    sync_offset: Number.isFinite(sync.sync_offset) ? sync.sync_offset : kDefaultLyricOffset,
  };
}

/** The key the card would fetch lyrics for after this snapshot, or null when none is due. */
export function fetchKeyAfter(media: MediaSnapshot, currentKey: string | null): string | null {
  if (!media.has_session || !media.title) return null;
  const key = trackKey(media.artist, media.title);
  return key === currentKey ? null : key;
}

/** "Resize to 310×144". */
export function presetTooltip(p: SizePreset): string {
  return `Resize to ${p.width}×${p.height}`;
}
