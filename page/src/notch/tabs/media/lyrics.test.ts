import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LyricsResult, MediaSnapshot } from "../../../bridge/records";
import { NotchController, pillLineText, type NotchBridge } from "../../store";
import { defaultMediaSnapshot } from "../../pageDefaults";
import { paletteFromPixels } from "./albumPalette";
import {
  adjustOffset,
  currentLyricIndex,
  kOffsetStorageKey,
  lyricRequestKey,
  msUntilNextLine,
  offsetText,
  readStoredOffset,
  scrollStep,
} from "./lyricsModel";
import { applySnapshot, applySync, emptyFloatingState, fetchKeyAfter } from "../../../lyrics/floatingState";

const lines = (...times: number[]) => times.map((t, i) => ({ time_secs: t, text: `Line ${i + 1}` }));

describe("lyric line and offset rules", () => {
  it.each([
    [[], 10, 0.35, -1],
    [[12, 20], 3, 0.35, 0], // before the first line: the first line
    [[1, 3, 5], 2.64, 0.35, 0],
    [[1, 3, 5], 2.65, 0.35, 1],
    [[1, 3, 5], 99, 0, 2],
    [[1, 3, 5], 3.1, -0.2, 0],
    [[5, 1, 3], 3, 0, 2], // out of order: the last line whose time has come
  ])("lines at %o, live %f, offset %f → %i", (times, live, offset, index) => {
    expect(currentLyricIndex(lines(...times), live, offset)).toBe(index);
  });

  it("knows when the next line is due", () => {
    expect(msUntilNextLine(lines(1, 3, 5), 0.5, 0.35)).toBeCloseTo(150);
    expect(msUntilNextLine(lines(1, 3, 5), 4.7, 0.35)).toBeNull();
    expect(msUntilNextLine([], 0, 0)).toBeNull();
  });

  it("clamps, rounds and stores the offset", () => {
    expect(adjustOffset(4.9, 0.2)).toBe(5);
    expect(adjustOffset(-5, -0.2)).toBe(-5);
    expect(adjustOffset(0.35, 0.2)).toBe(0.6);
    expect(adjustOffset(0.4, Number.NaN)).toBe(0.4);
    const stored = (raw: string | null) => readStoredOffset({ getItem: () => raw });
    expect(stored(null)).toBe(0.35);
    expect(stored("junk")).toBe(0.35);
    expect(stored("Infinity")).toBe(0.35);
    expect(stored("12")).toBe(5);
    expect(stored("-1.26")).toBe(-1.3);
    expect(readStoredOffset({ getItem: () => { throw new Error("blocked"); } })).toBe(0.35);
    expect([offsetText(0), offsetText(0.4), offsetText(-1.2)]).toEqual(["+0.0", "+0.4", "-1.2"]);
  });

  it("asks for lyrics once per track, only when something shows them", () => {
    const media: MediaSnapshot = { ...defaultMediaSnapshot(), has_session: true, title: "Song", artist: "Band" };
    const on = { insideShell: true, showPillLyrics: true, paneOpen: false };
    expect(lyricRequestKey(media, on, null)).toBe("Band::Song");
    expect(lyricRequestKey(media, on, "Band::Song")).toBeNull();
    expect(lyricRequestKey(media, { ...on, showPillLyrics: false }, null)).toBeNull();
    expect(lyricRequestKey(media, { ...on, showPillLyrics: false, paneOpen: true }, null)).toBe("Band::Song");
    expect(lyricRequestKey(media, { ...on, insideShell: false }, null)).toBeNull();
    expect(lyricRequestKey({ ...media, title: "" }, on, null)).toBeNull();
  });

  it("scrolls 18 % of the way and snaps within 0.6 px", () => {
    expect(scrollStep(0, 100)).toEqual({ next: 18, done: false });
    expect(scrollStep(99.5, 100)).toEqual({ next: 100, done: true });
  });
});

describe("album palette", () => {
  const pixels = (...rgba: number[][]) => rgba.flat();
  it("falls back to green and derives the secondary when no pixel is opaque enough", () => {
    expect(paletteFromPixels(pixels([255, 0, 0, 179], [0, 0, 255, 10]))).toEqual({
      primaryRgb: "34, 197, 94",
      secondaryRgb: "97, 233, 158",
    });
  });
  it("takes the most vivid pixel, a distant second and lifts dark colours", () => {
    // Grey, vivid red and blue: red and blue beat grey; blue is far enough from red.
    const p = paletteFromPixels(pixels([128, 128, 128, 255], [220, 30, 30, 255], [30, 30, 200, 255]));
    expect(p.primaryRgb).toBe("242, 38, 38"); // red's luma 86.8 < 102: lifted by 110 / 86.8, capped at 242
    expect(p.secondaryRgb).toBe("73, 73, 242");
    // Only near-black pixels: no candidate, the average lifted.
    expect(paletteFromPixels(pixels([10, 10, 10, 255])).primaryRgb).toBe("50, 50, 50");
  });
});

describe("floating card state", () => {
  const sync = (title: string, n: number) => ({ ...emptyFloatingState(), title, lines: lines(...Array.from({ length: n }, (_, i) => i)), synced: n > 0 });
  it("keeps the shown lines for an empty sync of the same title and clears them for a new one", () => {
    const shown = applySync(emptyFloatingState(), sync("A", 3));
    expect(applySync(shown, sync("A", 0)).lines).toHaveLength(3);
    expect(applySync(shown, sync("B", 0)).lines).toHaveLength(0);
  });
  it("ignores a snapshot without a session and drops lines when the title changes", () => {
    const shown = applySync(emptyFloatingState(), sync("A", 3));
    expect(applySnapshot(shown, defaultMediaSnapshot())).toBeNull();
    const media = { ...defaultMediaSnapshot(), has_session: true, title: "A", artist: "X", position_secs: 7 };
    expect(applySnapshot(shown, media)!.lines).toHaveLength(3);
    expect(applySnapshot(shown, { ...media, title: "B" })!.lines).toHaveLength(0);
    expect(fetchKeyAfter(media, null)).toBe("X::A");
    expect(fetchKeyAfter(media, "X::A")).toBeNull();
  });
});

// The notch page with the lyrics feature, against a stand-in native half.
describe("the notch page's lyrics", () => {
  let calls: Array<{ cmd: string; args: any }>;
  let emitted: Array<{ event: string; payload: any }>;
  let handlers: Map<string, Set<(p: unknown) => void>>;
  let lyricsAnswer: LyricsResult;

  const playing = (patch: Partial<MediaSnapshot> = {}): MediaSnapshot => ({
    ...defaultMediaSnapshot(),
    has_session: true,
    title: "Lyric Tone",
    artist: "Zivo Tester",
    is_playing: true,
    duration_secs: 60,
    ...patch,
  });

  function start(media: MediaSnapshot) {
    const bridge: NotchBridge = {
      insideShell: true,
      invoke: ((cmd: string, args?: unknown) => {
        calls.push({ cmd, args });
        if (cmd === "get_synced_lyrics") return Promise.resolve(lyricsAnswer);
        if (cmd === "get_media_snapshot") return Promise.resolve(media);
        if (cmd === "get_persisted_state") return Promise.resolve({ has_accepted_eula: true, has_seen_guide: true });
        if (cmd.startsWith("get_")) return Promise.reject(new Error(`${cmd} is not available yet`));
        return Promise.resolve(null);
      }) as NotchBridge["invoke"],
      listen: ((event: string, handler: (p: unknown) => void) => {
        if (!handlers.has(event)) handlers.set(event, new Set());
        handlers.get(event)!.add(handler);
        return () => handlers.get(event)!.delete(handler);
      }) as NotchBridge["listen"],
      emit: (async (event: string, payload: unknown) => {
        emitted.push({ event, payload });
      }) as NotchBridge["emit"],
    };
    const ctl = new NotchController(bridge);
    ctl.start();
    return ctl;
  }
  const fire = (event: string, payload: unknown) => handlers.get(event)?.forEach((h) => h(payload));

  beforeEach(() => {
    vi.useFakeTimers({ now: 1_000_000 });
    vi.spyOn(performance, "now").mockImplementation(() => Date.now());
    localStorage.setItem(kOffsetStorageKey, "0");
    calls = [];
    emitted = [];
    handlers = new Map();
    lyricsAnswer = { track_key: "Zivo Tester - Lyric Tone", synced: true, lines: lines(1, 3, 5) };
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    localStorage.clear();
  });

  it("changes the pill's line when its timestamp comes, not a tick later", async () => {
    const ctl = start(playing());
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.filter((c) => c.cmd === "get_synced_lyrics").map((c) => c.args)).toEqual([
      { title: "Lyric Tone", artist: "Zivo Tester", durationSecs: 60 },
    ]);
    expect(pillLineText(ctl.state)).toBe("Line 1");
    await vi.advanceTimersByTimeAsync(2990);
    expect(pillLineText(ctl.state)).toBe("Line 1");
    await vi.advanceTimersByTimeAsync(20);
    expect(pillLineText(ctl.state)).toBe("Line 2");
    // A seek reported by the player moves the line at once.
    fire("zivo://media", playing({ position_secs: 5.2 }));
    expect(pillLineText(ctl.state)).toBe("Line 3");
    // A paused player stops the clock.
    fire("zivo://media", playing({ position_secs: 1.5, is_playing: false }));
    await vi.advanceTimersByTimeAsync(5000);
    expect(pillLineText(ctl.state)).toBe("Line 1");
    ctl.stop();
  });

  it("a hidden page keeps no line timer and shows the line of now as soon as it shows", async () => {
    let visibility: DocumentVisibilityState = "visible";
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
    const show = (next: DocumentVisibilityState) => {
      visibility = next;
      document.dispatchEvent(new Event("visibilitychange"));
    };
    try {
      const ctl = start(playing());
      await vi.advanceTimersByTimeAsync(0);
      expect(pillLineText(ctl.state)).toBe("Line 1");
      show("hidden");
      await vi.advanceTimersByTimeAsync(4500);
      expect(pillLineText(ctl.state)).toBe("Line 1");
      show("visible");
      expect(pillLineText(ctl.state)).toBe("Line 2");
      await vi.advanceTimersByTimeAsync(600);
      expect(pillLineText(ctl.state)).toBe("Line 3");
      ctl.stop();
    } finally {
      delete (document as { visibilityState?: unknown }).visibilityState;
    }
  });

  it("applies offset deltas, stores them, and feeds the floating card only while it floats", async () => {
    const ctl = start(playing({ position_secs: 2.9 }));
    await vi.advanceTimersByTimeAsync(0);
    expect(emitted).toEqual([]);
    fire("zivo://lyrics-offset-delta", 0.2);
    expect(ctl.state.lyricOffset).toBe(0.2);
    expect(localStorage.getItem(kOffsetStorageKey)).toBe("0.2");
    expect(pillLineText(ctl.state)).toBe("Line 2");

    fire("zivo://lyrics-floating", true);
    expect(emitted.map((e) => e.event)).toEqual(["zivo://lyrics-sync"]);
    expect(emitted[0].payload).toMatchObject({ title: "Lyric Tone", position_secs: 2.9, sync_offset: 0.2, synced: true });
    expect(emitted[0].payload.lines).toHaveLength(3);
    fire("zivo://lyrics-offset-delta", -0.2);
    expect(emitted.at(-1)!.payload.sync_offset).toBe(0);
    const sent = emitted.length;
    fire("zivo://lyrics-floating", false);
    fire("zivo://lyrics-offset-delta", 0.2);
    expect(emitted).toHaveLength(sent);
    ctl.stop();
  });

});
