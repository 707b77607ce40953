// The floating lyrics card (window "lyrics"): the same lines as the notch, on the desktop. Dragging
// the card moves the window; dropping it at the top centre docks it back into the notch.

import { GripVertical, Music } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { emit, insideZivo, invoke, listen } from "../bridge/client";
import type { CommandArgsParam, CommandName, CommandResult } from "../bridge/commands";
import type { MediaSnapshot } from "../bridge/records";
import { LyricsList } from "../notch/tabs/media/LyricsList";
import { albumPalette } from "../notch/tabs/media/albumPalette";
import { currentLyricIndex, kDefaultLyricOffset, kOffsetStep, trackKey } from "../notch/tabs/media/lyricsModel";
import { livePosition } from "../notch/tabs/media/mediaTimeline";
import {
  applySnapshot,
  applySync,
  emptyFloatingState,
  fetchKeyAfter,
  kDockDelayMs,
  kFloatingTickMs,
  kSizePresets,
  presetTooltip,
  type FloatingLyricState,
} from "./floatingState";
import "../notch/tabs/media/lyrics.css";
import "./floating.css";

const kNoLyrics = "Play a song on Spotify or browser to sync floating lyrics.";
const kPrimary = "34, 197, 94";
const kSecondary = "56, 189, 248";

/** Every page call ignores errors; outside the shell none is made. */
function call<C extends CommandName>(cmd: C, ...rest: CommandArgsParam<C>): Promise<CommandResult<C> | null> {
  if (!insideZivo) return Promise.resolve(null);
  return invoke(cmd, ...rest).catch(() => null);
}

export function FloatingLyricsApp() {
  const [state, setState] = useState<FloatingLyricState>(emptyFloatingState);
  const stateRef = useRef(state);
  stateRef.current = state;
  const anchor = useRef({ position: 0, atMs: performance.now() });
  const currentKey = useRef<string | null>(null);
  const [live, setLive] = useState(0);
  const [held, setHeld] = useState(false);
  const [recentre, setRecentre] = useState(0);
  const [docking, setDocking] = useState(false);
  const [preset, setPreset] = useState<string | null>("M");
  const [gaming, setGaming] = useState(false);
  const [mount, setMount] = useState(0);

  const setAnchor = (position: number) => {
    anchor.current = { position, atMs: performance.now() };
    setLive(position);
  };

  useEffect(() => {
    const takeSnapshot = (media: MediaSnapshot | null) => {
      if (!media) return;
      const next = applySnapshot(stateRef.current, media);
      if (!next) return;
      stateRef.current = next;
      setState(next);
      setAnchor(media.position_secs);
      const key = trackKey(media.artist, media.title);
      if (media.thumbnail_data_url) {
        void albumPalette(trackKey(media.title, media.artist), media.thumbnail_data_url).then((colors) => {
          if (colors && currentKey.current === key)
            setState((s) => ({ ...s, primary_rgb: colors.primaryRgb, secondary_rgb: colors.secondaryRgb }));
        });
      }
      const fetchKey = fetchKeyAfter(media, currentKey.current);
      if (fetchKey === null) return;
      currentKey.current = fetchKey;
      setRecentre((n) => n + 1);
      void call("get_synced_lyrics", { title: media.title, artist: media.artist, durationSecs: media.duration_secs }).then((lyrics) => {
        if (lyrics && currentKey.current === fetchKey) setState((s) => ({ ...s, synced: lyrics.synced, lines: lyrics.lines }));
      });
    };
    const stops = [
      listen("zivo://media", takeSnapshot),
      listen("zivo://lyrics-sync", (sync) => {
        const next = applySync(stateRef.current, sync);
        stateRef.current = next;
        setState(next);
        setAnchor(sync.position_secs);
        if (sync.title) currentKey.current = trackKey(sync.artist, sync.title);
      }),
      listen("zivo://lyrics-floating", (floating) => {
        if (floating !== true) return;
        setDocking(false);
        setRecentre((n) => n + 1);
        setMount((n) => n + 1);
        void call("get_media_snapshot").then(takeSnapshot);
      }),
      listen("zivo://gaming-mode", (on) => setGaming(on === true)),
    ];
    void call("get_media_snapshot").then(takeSnapshot);
    return () => stops.forEach((stop) => stop());
  }, []);

  useEffect(() => {
    if (!state.is_playing) return;
    const media = { is_playing: true, has_session: true, duration_secs: state.duration_secs } as MediaSnapshot;
    const timer = setInterval(
      () => setLive(livePosition({ ...anchor.current, title: "", playing: true }, media, performance.now())),
      kFloatingTickMs,
    );
    return () => clearInterval(timer);
  }, [state.is_playing, state.duration_secs]);

  if (gaming) return null;

  const offset = Number.isFinite(state.sync_offset) ? state.sync_offset : kDefaultLyricOffset;
  const index = currentLyricIndex(state.lines, live, offset);
  const primary = state.primary_rgb ?? kPrimary;
  const secondary = state.secondary_rgb ?? kSecondary;

  const dock = () => {
    if (docking) return;
    setDocking(true);
    setTimeout(() => {
      void call("dock_floating_lyrics");
      setDocking(false);
    }, kDockDelayMs);
  };

  return (
    <div class="zv-float-page">
      <section
        key={mount}
        class={`zv-float-card${docking ? " docking" : ""}`}
        aria-label="Floating lyrics"
        data-testid="floating-card"
        style={{
          "--zv-float-primary": primary,
          "--zv-float-secondary": secondary,
        }}
        onPointerDown={(e) => {
          if (e.button !== 0 || (e.target as HTMLElement).closest("button, .zv-float-grip")) return;
          void call("start_floating_lyrics_drag").then(async () => {
            if ((await call("check_floating_lyrics_snap_dock")) === true) setDocking(false);
          });
        }}
      >
        <header class="zv-float-head">
          <GripVertical size={12} aria-hidden="true" />
          {state.thumbnail_data_url ? (
            <img class="zv-float-thumb" src={state.thumbnail_data_url} alt="" draggable={false} />
          ) : (
            <Music size={13} aria-hidden="true" />
          )}
          <span class="zv-float-title" data-testid="floating-title">
            {state.title || "Floating Lyrics"}
          </span>
          <span class="zv-float-buttons">
            {held && (
              <button type="button" title="Re-center on live lyric" onClick={() => setRecentre((n) => n + 1)}>
                Sync
              </button>
            )}
            {kSizePresets.map((p) => (
              <button
                type="button"
                key={p.id}
                class={preset === p.id ? "on" : ""}
                title={presetTooltip(p)}
                onClick={() => {
                  setPreset(p.id);
                  void call("set_floating_lyrics_size", { width: p.width, height: p.height });
                }}
              >
                {p.id}
              </button>
            ))}
            <button type="button" title="Delay lyrics (-0.2s)" onClick={() => void emit("zivo://lyrics-offset-delta", -kOffsetStep)}>
              -0.2
            </button>
            <button type="button" title="Advance lyrics (+0.2s)" onClick={() => void emit("zivo://lyrics-offset-delta", kOffsetStep)}>
              +0.2
            </button>
            <button type="button" title="Dock the lyrics back into the notch" onClick={dock}>
              Dock
            </button>
          </span>
        </header>
        <LyricsList
          class="zv-float-list"
          lines={state.lines}
          index={index}
          synced={state.synced}
          onSeek={(secs) => void call("control_media", { action: "seek", seekSecs: secs })}
          near={0.62}
          far={0.3}
          nearRange={1}
          onHeldChange={setHeld}
          recentre={recentre}
          empty={kNoLyrics}
        />
        <span
          class="zv-float-grip"
          title="Drag corner to resize floating lyrics"
          onPointerDown={(e) => {
            if (e.button !== 0) return;
            e.stopPropagation();
            setPreset(null);
            void call("start_floating_lyrics_resize");
          }}
        />
      </section>
    </div>
  );
}
