// The media card's arithmetic, free of any view so the full media tab can reuse it: which
// snapshots the page takes, the live position between snapshots, the seek bar and the times.

import type { MediaSnapshot } from "../../../bridge/records";

/** Positions closer than this to the shown one are not worth a re-render. */
export const kPositionSlackSecs = 0.35;
/** The live position's refresh while the card is on screen. */
export const kLiveTickMs = 500;

/**
 * Whether a "zivo://media" payload can be ignored: nothing the page shows changed and the position
 * moved by less than kPositionSlackSecs. Album, source and session list ride along with the next
 * payload that is taken.
 */
export function keepsSnapshot(current: MediaSnapshot, next: MediaSnapshot): boolean {
  return (
    current.has_session === next.has_session &&
    current.title === next.title &&
    current.artist === next.artist &&
    current.is_playing === next.is_playing &&
    current.duration_secs === next.duration_secs &&
    current.thumbnail_data_url === next.thumbnail_data_url &&
    Math.abs(current.position_secs - next.position_secs) < kPositionSlackSecs
  );
}

/** The position a snapshot reported and when the page took it (monotonic ms). */
export interface PositionAnchor {
  position: number;
  atMs: number;
  title: string;
  playing: boolean;
}

export function anchorOf(media: MediaSnapshot, nowMs: number): PositionAnchor {
  return { position: media.position_secs, atMs: nowMs, title: media.title, playing: media.is_playing };
}

/** A new anchor is set whenever the position, the title or the play state of the snapshot change. */
export function needsNewAnchor(anchor: PositionAnchor | null, media: MediaSnapshot): boolean {
  return (
    anchor === null ||
    anchor.position !== media.position_secs ||
    anchor.title !== media.title ||
    anchor.playing !== media.is_playing
  );
}

/** While playing, the anchor plus the time since, never past a known duration; else the anchor. */
export function livePosition(anchor: PositionAnchor, media: MediaSnapshot, nowMs: number): number {
  if (!media.is_playing || !media.has_session) return anchor.position;
  const live = anchor.position + Math.max(0, nowMs - anchor.atMs) / 1000;
  return media.duration_secs > 0 ? Math.min(live, media.duration_secs) : live;
}

/** How much of the seek bar is filled: 0 without a duration. */
export function seekFill(live: number, durationSecs: number): number {
  if (!(durationSecs > 0)) return 0;
  return Math.min(1, Math.max(0, live / durationSecs));
}

/** Where on the bar a pointer is, 0..1. */
export function barFraction(clientX: number, barLeft: number, barWidth: number): number {
  if (!(barWidth > 0)) return 0;
  return Math.min(1, Math.max(0, (clientX - barLeft) / barWidth));
}

/** The seek request for a point on the bar; nothing without a duration. */
export function seekSecsAt(fraction: number, durationSecs: number): number | null {
  if (!(durationSecs > 0)) return null;
  return Math.min(1, Math.max(0, fraction)) * durationSecs;
}

function twoDigits(n: number): string {
  return String(n).padStart(2, "0");
}

/** Minutes and seconds of max(0, value), each at least two digits: 03:07, 75:02. */
export function timeText(secs: number): string {
  const whole = Math.floor(Math.max(0, Number.isFinite(secs) ? secs : 0));
  return `${twoDigits(Math.floor(whole / 60))}:${twoDigits(whole % 60)}`;
}

/** "-" and the time left. */
export function remainingText(live: number, durationSecs: number): string {
  return `-${timeText(durationSecs - live)}`;
}
