import { describe, expect, it } from "vitest";
import type { MediaSnapshot } from "../../../bridge/records";
import { defaultMediaSnapshot } from "../../pageDefaults";
import {
  anchorOf,
  barFraction,
  keepsSnapshot,
  livePosition,
  needsNewAnchor,
  remainingText,
  seekFill,
  seekSecsAt,
  timeText,
} from "./mediaTimeline";

const song: MediaSnapshot = {
  ...defaultMediaSnapshot(),
  has_session: true,
  title: "Song",
  artist: "Band",
  album: "Album",
  source_app: "mpv",
  is_playing: true,
  position_secs: 30,
  duration_secs: 200,
};

describe("snapshot intake", () => {
  it("ignores payloads that change nothing shown and moved less than 0.35 s", () => {
    const cases: Array<[string, Partial<MediaSnapshot>, boolean]> = [
      ["0.3 s later", { position_secs: 30.3 }, true],
      ["0.35 s later", { position_secs: 30.35 }, false],
      ["0.3 s earlier", { position_secs: 29.7 }, true],
      ["only the album", { album: "Live" }, true],
      ["only the source and sessions", { source_app: "vlc", available_sessions: [], locked_source: "vlc" }, true],
      ["another title", { title: "Other" }, false],
      ["another artist", { artist: "Other" }, false],
      ["paused", { is_playing: false }, false],
      ["another length", { duration_secs: 201 }, false],
      ["art arrived", { thumbnail_data_url: "data:image/png;base64,AA==" }, false],
      ["session gone", { has_session: false }, false],
    ];
    for (const [name, change, kept] of cases) expect(keepsSnapshot(song, { ...song, ...change }), name).toBe(kept);
  });
});

describe("live position", () => {
  it("runs on from the anchor while playing, capped at a known length", () => {
    const anchor = anchorOf(song, 1000);
    expect(livePosition(anchor, song, 3500)).toBeCloseTo(32.5);
    expect(livePosition(anchor, song, 1_000_000)).toBe(200);
    expect(livePosition(anchor, { ...song, duration_secs: 0 }, 11_000)).toBeCloseTo(40);
    expect(livePosition(anchor, { ...song, is_playing: false }, 9000)).toBe(30);
    expect(livePosition(anchor, { ...song, has_session: false }, 9000)).toBe(30);
    expect(livePosition(anchor, song, 500)).toBe(30);
  });

  it("sets a new anchor when the position, the title or the play state change", () => {
    const anchor = anchorOf(song, 0);
    expect(needsNewAnchor(null, song)).toBe(true);
    expect(needsNewAnchor(anchor, { ...song, album: "x", duration_secs: 5 })).toBe(false);
    expect(needsNewAnchor(anchor, { ...song, position_secs: 31 })).toBe(true);
    expect(needsNewAnchor(anchor, { ...song, title: "Other" })).toBe(true);
    expect(needsNewAnchor(anchor, { ...song, is_playing: false })).toBe(true);
  });
});

describe("seek bar", () => {
  it("seeks to the fraction of the length, and not at all without a length", () => {
    expect(seekSecsAt(0.5, 200)).toBe(100);
    expect(seekSecsAt(1.4, 200)).toBe(200);
    expect(seekSecsAt(-1, 200)).toBe(0);
    expect(seekSecsAt(0.5, 0)).toBeNull();
    expect(barFraction(150, 100, 200)).toBe(0.25);
    expect(barFraction(50, 100, 200)).toBe(0);
    expect(barFraction(500, 100, 200)).toBe(1);
    expect(barFraction(150, 100, 0)).toBe(0);
  });

  it("fills by position over length, empty without a length", () => {
    expect(seekFill(50, 200)).toBe(0.25);
    expect(seekFill(250, 200)).toBe(1);
    expect(seekFill(50, 0)).toBe(0);
  });

  it("shows minutes and seconds of at least two digits each", () => {
    const cases: Array<[number, string]> = [
      [187, "03:07"],
      [75 * 60 + 2, "75:02"],
      [59.9, "00:59"],
      [0, "00:00"],
      [-3, "00:00"],
      [Number.NaN, "00:00"],
      [6000, "100:00"],
    ];
    for (const [secs, text] of cases) expect(timeText(secs), String(secs)).toBe(text);
    expect(remainingText(30, 200)).toBe("-02:50");
    expect(remainingText(30, 0)).toBe("-00:00");
  });
});
