// The now-playing card (the home grid's hero): art, source chip with the live bars and the lock,
// the other sessions, title and artist, a seek bar that runs between snapshots, and transport.
// The full media and lyrics tab reuses its pieces and the plain functions beside it.

import type { ComponentChildren } from "preact";
import { Disc3, Lock, Maximize2, Music, Pause, Play, SkipBack, SkipForward } from "lucide-preact";
import { useState } from "preact/hooks";
import { invoke } from "../../../bridge/client";
import type { MediaAction, MediaSnapshot } from "../../../bridge/records";
import { useNotch } from "../../store";
import { barFraction, remainingText, seekFill, seekSecsAt, timeText } from "./mediaTimeline";
import { isLocked, lockRequest, lockTooltip, otherSessions, pageSourceLabel, switchTooltip } from "./sourceChip";
import { LiveBars } from "./LiveBars";
import { useLivePosition } from "./useLivePosition";
import { currentLineText, currentLyricIndex } from "./lyricsModel";
import "./media.css";
import "./lyrics.css";

export interface MediaCardProps {
  /** The six bars of the source chip; the live spectrum bars unless a test gives its own. */
  bars?: ComponentChildren;
}

const kNothingHint = "Play audio or video anywhere — YouTube, browser, Spotify, or local files.";

/** Native calls from the card; their failures change nothing visible. */
function useMediaCalls() {
  const { state } = useNotch();
  return {
    control(action: MediaAction, seekSecs: number | null = null) {
      if (state.insideShell) invoke("control_media", { action, seekSecs }).catch(() => undefined);
    },
    prefer(sourceApp: string | null) {
      if (state.insideShell) invoke("set_preferred_media_source", { sourceApp }).catch(() => undefined);
    },
  };
}

function PillLyricsToggle() {
  const { state, actions } = useNotch();
  const on = (state.doc.theme as { show_pill_lyrics?: boolean } | undefined)?.show_pill_lyrics !== false;
  return (
    <button
      type="button"
      class={`zv-media-chipbtn${on ? " on" : ""}`}
      title={on ? "Live Lyrics on Compact Pill: ON (click to hide)" : "Live Lyrics on Compact Pill: OFF (click to show)"}
      onClick={() => actions.update({ theme: { show_pill_lyrics: !on } })}
    >
      {`Pill Lyrics: ${on ? "ON" : "OFF"}`}
    </button>
  );
}

function SourceChips({ media, bars }: { media: MediaSnapshot; bars?: ComponentChildren }) {
  const calls = useMediaCalls();
  const locked = isLocked(media);
  return (
    <div class="zv-media-sources">
      <button
        type="button"
        class={`zv-media-source${locked ? " locked" : ""}`}
        title={lockTooltip(media)}
        data-testid="media-source"
        onClick={() => calls.prefer(lockRequest(media))}
      >
        <span class="zv-media-bars-slot" data-slot="source-bars">
          {bars}
        </span>
        <span class="zv-media-source-label">{pageSourceLabel(media.source_app)}</span>
        {locked && <Lock size={9} strokeWidth={2.6} aria-label="Locked" />}
      </button>
      {otherSessions(media).map((s) => (
        <button
          key={s.source_app}
          type="button"
          class="zv-media-other"
          title={switchTooltip(s)}
          onClick={() => calls.prefer(s.source_app)}
        >
          {s.is_playing && <span class="zv-media-dot" aria-hidden="true" />}
          {s.label}
        </button>
      ))}
    </div>
  );
}

function SeekBar({ live, duration, onSeek }: { live: number; duration: number; onSeek: (secs: number) => void }) {
  const [hover, setHover] = useState<number | null>(null);
  const seekable = duration > 0;
  const at = (e: MouseEvent) => {
    const rect = (e.currentTarget as HTMLElement).getBoundingClientRect();
    return barFraction(e.clientX, rect.left, rect.width);
  };
  return (
    <div class="zv-media-seek">
      <div
        class={`zv-media-bar${seekable ? " seekable" : ""}`}
        role="slider"
        aria-label="Seek track"
        aria-valuemin={0}
        aria-valuemax={Math.round(duration)}
        aria-valuenow={Math.round(live)}
        data-testid="media-seek"
        onMouseMove={(e) => seekable && setHover(at(e))}
        onMouseLeave={() => setHover(null)}
        onClick={(e) => {
          const secs = seekSecsAt(at(e), duration);
          if (secs !== null) onSeek(secs);
        }}
      >
        <span class="zv-media-fill" style={{ width: `${seekFill(live, duration) * 100}%` }} />
        {seekable && hover !== null && (
          <span class="zv-media-hover" style={{ left: `${hover * 100}%` }}>
            {timeText(hover * duration)}
          </span>
        )}
      </div>
      <div class="zv-media-times zivo-tabular">
        <span data-testid="media-elapsed">{timeText(live)}</span>
        <span>{remainingText(live, duration)}</span>
      </div>
    </div>
  );
}

export function MediaCard({ bars }: MediaCardProps) {
  const { state, actions } = useNotch();
  const media = state.media;
  const live = useLivePosition(media);
  const calls = useMediaCalls();

  if (!media.has_session) {
    return (
      <section class="zv-media zv-media-empty" aria-label="Media">
        <span class="zv-media-art">
          <Music size={24} strokeWidth={1.8} aria-hidden="true" />
        </span>
        <div class="zv-media-empty-text">
          <span class="zv-media-title">Nothing playing</span>
          <span class="zv-media-hint">{kNothingHint}</span>
          <PillLyricsToggle />
        </div>
      </section>
    );
  }

  const playing = media.is_playing;
  const lyricLine = currentLineText(state.lyrics, currentLyricIndex(state.lyrics?.lines ?? [], live, state.lyricOffset));
  return (
    <section class="zv-media" aria-label={`Now playing: ${media.title}`}>
      <div class="zv-media-top">
        <span class={`zv-media-art${playing ? "" : " paused"}`}>
          {media.thumbnail_data_url ? (
            <img src={media.thumbnail_data_url} alt="" draggable={false} data-testid="media-art" />
          ) : (
            <Disc3 class={playing ? "zv-media-spin" : ""} size={28} strokeWidth={1.6} aria-hidden="true" />
          )}
        </span>
        <div class="zv-media-text">
          <SourceChips media={media} bars={bars ?? <LiveBars peak={state.audio.output_peak} active={playing} />} />
          <span class="zv-media-title" data-testid="media-title">
            {media.title}
          </span>
          <span class="zv-media-artist" data-testid="media-artist">
            {media.artist || pageSourceLabel(media.source_app)}
          </span>
          {lyricLine && (
            <span key={lyricLine} class="zv-media-lyric" data-testid="media-lyric">
              {`\u201C${lyricLine}\u201D`}
            </span>
          )}
        </div>
      </div>
      <SeekBar live={live} duration={media.duration_secs} onSeek={(secs) => calls.control("seek", secs)} />
      <div class="zv-media-controls">
        <button type="button" class="zv-media-btn" aria-label="Previous" title="Previous" onClick={() => calls.control("prev")}>
          <SkipBack size={15} aria-hidden="true" />
        </button>
        <button
          type="button"
          class="zv-media-btn primary"
          aria-label={playing ? "Pause" : "Play"}
          title={playing ? "Pause" : "Play"}
          onClick={() => calls.control("toggle")}
        >
          {playing ? <Pause size={16} aria-hidden="true" /> : <Play size={16} aria-hidden="true" />}
        </button>
        <button type="button" class="zv-media-btn" aria-label="Next" title="Next" onClick={() => calls.control("next")}>
          <SkipForward size={15} aria-hidden="true" />
        </button>
        <span class="zv-media-spacer" />
        <PillLyricsToggle />
        <button
          type="button"
          class="zv-media-chipbtn"
          title="Open Full Synced Lyrics"
          aria-label="Open Full Synced Lyrics"
          onClick={() => actions.switchTab("media")}
        >
          <Maximize2 size={11} aria-hidden="true" />
        </button>
      </div>
    </section>
  );
}
