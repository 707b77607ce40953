// The full media tab: the now-playing card with the lyrics, pill and call switches, and the synced
// lyrics pane beside it (offset, pop-out, and a header that can be dragged out to float).

import { ExternalLink } from "lucide-preact";
import { useRef, useState } from "preact/hooks";
import { invoke } from "../../../bridge/client";
import { useNotch } from "../../store";
import type { TabViewProps } from "../../panel/tabs/registry";
import { MediaCard } from "./MediaCard";
import { LyricsList } from "./LyricsList";
import { adjustLyricOffset, detachLyrics, dockLyrics, setLyricsPaneOpen } from "./lyricsEvents";
import { currentLyricIndex, kOffsetStep, offsetText } from "./lyricsModel";
import { useLivePosition } from "./useLivePosition";
import "./lyrics.css";

const kDetachHintPx = 20;
const kDetachPx = 36;
const kShrinkMs = 170;

function LyricsPane() {
  const { state } = useNotch();
  const live = useLivePosition(state.media);
  const lines = state.lyrics?.lines ?? [];
  const index = currentLyricIndex(lines, live, state.lyricOffset);
  const [drag, setDrag] = useState<{ dx: number; dy: number } | null>(null);
  const [shrinking, setShrinking] = useState(false);
  const start = useRef<{ x: number; y: number } | null>(null);
  const distance = drag ? Math.hypot(drag.dx, drag.dy) : 0;

  const seek = (secs: number) => {
    if (state.insideShell) invoke("control_media", { action: "seek", seekSecs: secs }).catch(() => undefined);
  };

  return (
    <section
      class={`zv-lyrics-pane${shrinking ? " shrinking" : ""}`}
      aria-label="Lyrics"
      style={drag ? { transform: `translate(${drag.dx}px, ${drag.dy}px)` } : undefined}
    >
      <header
        class="zv-lyrics-head"
        title="Drag out to detach floating lyrics"
        onPointerDown={(e) => {
          if (e.button !== 0 || (e.target as HTMLElement).closest("button")) return;
          (e.currentTarget as HTMLElement).setPointerCapture?.(e.pointerId);
          start.current = { x: e.clientX, y: e.clientY };
          setDrag({ dx: 0, dy: 0 });
        }}
        onPointerMove={(e) => {
          if (start.current) setDrag({ dx: e.clientX - start.current.x, dy: e.clientY - start.current.y });
        }}
        onPointerUp={(e) => {
          if (!start.current) return;
          const far = Math.hypot(e.clientX - start.current.x, e.clientY - start.current.y) > kDetachPx;
          start.current = null;
          setDrag(null);
          if (!far) return;
          setShrinking(true);
          const { screenX, screenY } = e;
          setTimeout(() => {
            setShrinking(false);
            detachLyrics(screenX, screenY);
          }, kShrinkMs);
        }}
      >
        <span class="zv-lyrics-title">{state.lyrics?.synced ? "Synced Lyrics" : "Lyrics"}</span>
        {state.lyricsLoading && <span class="zv-lyrics-loading">Loading…</span>}
        {distance > kDetachPx ? (
          <span class="zv-lyrics-hint">Release to float lyrics ↗</span>
        ) : distance > kDetachHintPx ? (
          <span class="zv-lyrics-hint">Keep dragging to detach…</span>
        ) : null}
        <span class="zv-lyrics-offset">
          <button type="button" title="Delay lyrics (-0.2s)" onClick={() => adjustLyricOffset(-kOffsetStep)}>
            -0.2s
          </button>
          <span class="zivo-tabular" data-testid="lyric-offset">
            {offsetText(state.lyricOffset)}
          </span>
          <button type="button" title="Advance lyrics (+0.2s)" onClick={() => adjustLyricOffset(kOffsetStep)}>
            +0.2s
          </button>
          <button
            type="button"
            title="Pop out as floating lyrics window"
            aria-label="Pop out as floating lyrics window"
            onClick={() => detachLyrics(null, null)}
          >
            <ExternalLink size={11} aria-hidden="true" />
          </button>
        </span>
      </header>
      <LyricsList
        lines={lines}
        index={index}
        synced={state.lyrics?.synced === true}
        onSeek={seek}
        near={0.56}
        far={0.34}
        nearRange={2}
        empty={state.lyricsLoading ? "Fetching synced lyrics from LRCLIB…" : "No lyrics found for this track."}
      />
    </section>
  );
}

function Switches() {
  const { state, actions } = useNotch();
  const theme = (state.doc.theme ?? {}) as { pause_on_call?: boolean };
  const callOn = theme.pause_on_call !== false;
  return (
    <div class="zv-media-switches">
      <button
        type="button"
        class={`zv-media-chipbtn${state.lyricsPaneOpen ? " on" : ""}`}
        title="Toggle Synced Lyrics Panel"
        onClick={() => setLyricsPaneOpen(!state.lyricsPaneOpen)}
      >
        Lyrics
      </button>
      <button
        type="button"
        class={`zv-media-chipbtn${callOn ? " on" : ""}`}
        title="Auto-pause music when mic/call is active"
        onClick={() => actions.update({ theme: { pause_on_call: !callOn } })}
      >
        {`Call ${callOn ? "Pause" : "OFF"}`}
      </button>
      {state.lyricsFloating && (
        <button type="button" class="zv-media-chipbtn" title="Dock the floating lyrics back into the notch" onClick={dockLyrics}>
          Dock Lyrics
        </button>
      )}
    </div>
  );
}

export function MediaLyricsTab(_props: TabViewProps) {
  const { state } = useNotch();
  const paneShown = state.media.has_session && state.lyricsPaneOpen && !state.lyricsFloating;
  return (
    <div class={`zv-media-tab${paneShown ? " with-pane" : ""}`}>
      <div class="zv-media-tab-left">
        <MediaCard />
        {state.media.has_session && <Switches />}
      </div>
      {paneShown && <LyricsPane />}
    </div>
  );
}
