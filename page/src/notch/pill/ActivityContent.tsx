// The pill's content while something is going on: art or a progress ring, the clock, countdown or
// lyric line, and the badges with the six live bars.

import { Bell, Mic } from "lucide-preact";
import type { NotchState } from "../store";
import { pillLineText } from "../store";
import { clockText } from "../clockText";
import { LiveBars } from "../tabs/media/LiveBars";

export interface ActivityContentProps {
  state: NotchState;
  lyricPill: boolean;
  fadeRight: boolean;
}

function twoDigits(n: number): string {
  return String(Math.max(0, Math.floor(n))).padStart(2, "0");
}

export function countdownText(secs: number): string {
  const whole = Math.max(0, Math.floor(secs));
  return `${twoDigits(whole / 60)}:${twoDigits(whole % 60)}`;
}

/** The ring's fill: the focus timer while it runs, else the track position, else a quarter. */
export function ringProgress(s: Pick<NotchState, "focusTimer" | "media">): { fraction: number; focus: boolean } {
  const f = s.focusTimer;
  if (f.running && f.totalSecs > 0) return { fraction: 1 - f.remainingSecs / f.totalSecs, focus: true };
  if (s.media.duration_secs > 0) return { fraction: s.media.position_secs / s.media.duration_secs, focus: false };
  return { fraction: 0.25, focus: false };
}

function Ring({ fraction, focus }: { fraction: number; focus: boolean }) {
  const r = 7;
  const c = 2 * Math.PI * r;
  const k = Math.min(1, Math.max(0, fraction));
  return (
    <svg class="zivo-ring" width="18" height="18" viewBox="0 0 18 18" aria-hidden="true">
      <circle cx="9" cy="9" r={r} fill="none" stroke="rgb(255 255 255 / 12%)" stroke-width="2.2" />
      <circle
        cx="9"
        cy="9"
        r={r}
        fill="none"
        stroke={focus ? "#EF4444" : "var(--zivo-accent)"}
        stroke-width="2.2"
        stroke-linecap="round"
        stroke-dasharray={`${c * k} ${c}`}
        transform="rotate(-90 9 9)"
      />
    </svg>
  );
}

export function ActivityContent({ state: s, lyricPill, fadeRight }: ActivityContentProps) {
  const thumb = lyricPill ? s.media.thumbnail_data_url : null;
  const ring = ringProgress(s);
  const line = pillLineText(s);
  const shelf = Array.isArray(s.doc.shelf_files) ? s.doc.shelf_files.length : 0;
  return (
    <div class={`zivo-activity${lyricPill ? " zivo-activity-lyric" : ""}`}>
      {thumb ? <img class="zivo-art" src={thumb} alt="" /> : <Ring {...ring} />}
      {lyricPill ? (
        <span class={`zivo-line${fadeRight ? " zivo-line-fade" : ""}`}>
          <span key={line} class="zivo-line-text" data-testid="pill-line">
            {line}
          </span>
        </span>
      ) : s.focusTimer.running ? (
        <span class="zivo-time zivo-tabular zivo-time-focus">{countdownText(s.focusTimer.remainingSecs)}</span>
      ) : (
        <span class="zivo-time zivo-tabular">{clockText(s.clock)}</span>
      )}
      <span class="zivo-badges">
        {s.update?.update_available && <span class="zivo-badge zivo-badge-update">UPD</span>}
        {s.unread > 0 && (
          <span class="zivo-badge zivo-badge-unread" aria-label={`${s.unread} unread`}>
            <Bell size={9} strokeWidth={2.6} aria-hidden="true" />
            {s.unread}
          </span>
        )}
        {s.audio.mic_in_use && (
          <span class="zivo-mic" aria-label="Microphone in use">
            <Mic size={10} strokeWidth={2.6} aria-hidden="true" />
          </span>
        )}
        {shelf > 0 && <span class="zivo-badge">{shelf}F</span>}
        <LiveBars peak={s.audio.output_peak} active={s.media.has_session !== false && s.media.is_playing} />
      </span>
    </div>
  );
}
