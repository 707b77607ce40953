// The notch page's lyrics: asks for them when the track changes, keeps the current line in time
// for the collapsed pill (a timer set for the next line's timestamp, so a line changes when it is
// sung, not up to a tick later), the user's offset, the album colours and the feed of the
// floating card.

import type { MediaSnapshot } from "../../../bridge/records";
import { onPageVisibility, pageHidden } from "../../../common/pageVisibility";
import type { FeatureContext, NotchFeature } from "../../features";
import { albumPalette } from "./albumPalette";
import {
  adjustOffset,
  currentLyricIndex,
  kCollapsedTickMs,
  kDefaultAccent,
  lyricRequestKey,
  lyricsSyncPayload,
  msUntilNextLine,
  readStoredOffset,
  trackKey,
  writeStoredOffset,
} from "./lyricsModel";
import { anchorOf, livePosition, needsNewAnchor, type PositionAnchor } from "./mediaTimeline";

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

// The running page's context, for the media tab's buttons (one notch page per window).
let bound: FeatureContext | null = null;

/** The offset buttons and the card's delta event: clamp, store, show. */
export function adjustLyricOffset(delta: number): void {
  if (!bound) return;
  const offset = adjustOffset(bound.state.lyricOffset, Number(delta));
  writeStoredOffset(storage(), offset);
  bound.commit({ lyricOffset: offset });
}

export function setLyricsPaneOpen(open: boolean): void {
  bound?.commit({ lyricsPaneOpen: open });
}

/** Floats the lyrics at a release point (screen pixels), or at the default spot. */
export function detachLyrics(x: number | null, y: number | null): void {
  if (!bound) return;
  bound.commit({ lyricsFloating: true });
  bound.call("detach_floating_lyrics", { x: x === null ? null : Math.round(x), y: y === null ? null : Math.round(y) });
}

export function dockLyrics(): void {
  if (!bound) return;
  bound.commit({ lyricsFloating: false });
  bound.call("dock_floating_lyrics");
}

export function createLyricsFeature(now: () => number = () => performance.now()): NotchFeature {
  return (ctx: FeatureContext) => {
    bound = ctx;
    let lastKey: string | null = null;
    let paletteKey: string | null = null;
    let anchor: PositionAnchor | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let lastSync = "";

    const theme = () => (ctx.state.doc.theme ?? {}) as { show_pill_lyrics?: boolean; accent_color?: string };

    const live = (media: MediaSnapshot) => (anchor ? livePosition(anchor, media, now()) : media.position_secs);

    /** Publishes the current line and sets the timer for the next one. */
    const tick = () => {
      clearTimeout(timer);
      timer = undefined;
      if (ctx.stopped) return;
      const s = ctx.state;
      const lines = s.lyrics?.lines ?? [];
      const position = live(s.media);
      const index = currentLyricIndex(lines, position, s.lyricOffset);
      if (index !== s.lyricIndex) ctx.commit({ lyricIndex: index });
      if (!s.media.is_playing || !s.media.has_session || lines.length === 0) return;
      // A hidden pill shows no line: the next one is found when the page shows again.
      if (pageHidden()) return;
      const due = msUntilNextLine(lines, position, s.lyricOffset);
      // A few milliseconds late rather than early: the line's time must have come when it fires.
      timer = setTimeout(tick, due === null ? kCollapsedTickMs : Math.min(kCollapsedTickMs, due + 4));
    };

    const requestLyrics = (media: MediaSnapshot) => {
      const key = lyricRequestKey(
        media,
        { insideShell: ctx.insideShell, showPillLyrics: theme().show_pill_lyrics !== false, paneOpen: ctx.state.lyricsPaneOpen },
        lastKey,
      );
      if (key === null) return;
      lastKey = key;
      ctx.commit({ lyricsLoading: true });
      ctx.invoke("get_synced_lyrics", { title: media.title, artist: media.artist, durationSecs: media.duration_secs }).then(
        (lyrics) => {
          if (lastKey === key) ctx.commit({ lyrics, lyricsLoading: false });
          tick();
        },
        () => {
          if (lastKey === key) ctx.commit({ lyrics: null, lyricsLoading: false });
          tick();
        },
      );
    };

    const updatePalette = (media: MediaSnapshot) => {
      const url = media.has_session ? media.thumbnail_data_url : null;
      const key = url ? `${trackKey(media.title, media.artist)}|${url.length}` : null;
      if (key === paletteKey) return;
      paletteKey = key;
      if (!url || !key) {
        if (ctx.state.albumColors !== null) ctx.commit({ albumColors: null });
        return;
      }
      void albumPalette(trackKey(media.title, media.artist), url).then((colors) => {
        if (paletteKey === key && !ctx.stopped) ctx.commit({ albumColors: colors });
      });
    };

    const feedCard = () => {
      const s = ctx.state;
      if (!s.lyricsFloating || !ctx.insideShell) {
        lastSync = "";
        return;
      }
      const payload = lyricsSyncPayload(s.media, s.lyrics, s.lyricOffset, s.albumColors, theme().accent_color ?? kDefaultAccent);
      const text = JSON.stringify(payload);
      if (text === lastSync) return;
      lastSync = text;
      ctx.emit("zivo://lyrics-sync", payload);
    };

    let seenLyrics = ctx.state.lyrics;
    let seenOffset = ctx.state.lyricOffset;
    ctx.watch(() => {
      const s = ctx.state;
      if (needsNewAnchor(anchor, s.media)) {
        anchor = anchorOf(s.media, now());
        tick();
      } else if (s.lyrics !== seenLyrics || s.lyricOffset !== seenOffset) {
        tick();
      }
      seenLyrics = s.lyrics;
      seenOffset = s.lyricOffset;
      requestLyrics(s.media);
      updatePalette(s.media);
      feedCard();
    });

    ctx.assign({ lyricOffset: readStoredOffset(storage()) });
    onPageVisibility((hidden) => {
      if (hidden) clearTimeout(timer);
      else tick();
    });

    ctx.listen("zivo://lyrics-offset-delta", (delta) => adjustLyricOffset(Number(delta)));
  };
}

export const lyricsFeature: NotchFeature = createLyricsFeature();
