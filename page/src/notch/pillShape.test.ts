import { describe, expect, it } from "vitest";
import { hasActivity, hitBoxFor, lyricPillWidth, pillShape, showsLyricPill, type PillInput } from "./pillShape";

const resting: PillInput = {
  insideShell: true,
  loaded: true,
  hasAcceptedEula: true,
  gamingMode: false,
  fullScreen: false,
  maximized: false,
  autoHideMaximized: true,
  expanded: false,
  peekKind: null,
  fontScale: "md",
  enabledDockCount: 8,
  activity: false,
  lyricPill: false,
  lyricWidth: 240,
};

function size(patch: Partial<PillInput>): string {
  const s = pillShape({ ...resting, ...patch });
  return `${s.state} ${s.width}x${s.height} r${s.radius}`;
}

describe("pill shape", () => {
  it.each<[string, Partial<PillInput>, string]>([
    ["resting", {}, "resting 136x24 r12"],
    ["gaming mode tucks with the badge", { gamingMode: true }, "tucked-gaming 156x22 r11"],
    ["gaming wins over full screen", { gamingMode: true, fullScreen: true }, "tucked-gaming 156x22 r11"],
    ["full screen tucks to the slim bar", { fullScreen: true }, "tucked 96x8 r6"],
    ["maximized tucks with auto-hide", { maximized: true }, "tucked 96x8 r6"],
    ["maximized stays without auto-hide", { maximized: true, autoHideMaximized: false }, "resting 136x24 r12"],
    ["a peek untucks", { fullScreen: true, peekKind: "power" }, "peek 328x44 r20"],
    ["expanding untucks", { fullScreen: true, expanded: true }, "expanded 642x274 r22"],
    ["EULA pending is never tucked", { hasAcceptedEula: false, gamingMode: true }, "eula 188x26 r13"],
    ["expanded while EULA pending", { hasAcceptedEula: false, expanded: true }, "expanded-eula 492x274 r22"],
    ["6 docks md raised to the minimum", { expanded: true, enabledDockCount: 6 }, "expanded 612x274 r22"],
    ["14 docks md capped", { expanded: true, enabledDockCount: 14 }, "expanded 774x274 r22"],
    ["sm scale", { expanded: true, fontScale: "sm", enabledDockCount: 8 }, "expanded 604x252 r20"],
    ["sm scale minimum", { expanded: true, fontScale: "sm", enabledDockCount: 0 }, "expanded 588x252 r20"],
    ["sm scale at 14 docks", { expanded: true, fontScale: "sm", enabledDockCount: 14 }, "expanded 760x252 r20"],
    ["sm scale capped", { expanded: true, fontScale: "sm", enabledDockCount: 20 }, "expanded 764x252 r20"],
    ["lg scale", { expanded: true, fontScale: "lg", enabledDockCount: 8 }, "expanded 662x294 r24"],
    ["lg scale minimum", { expanded: true, fontScale: "lg", enabledDockCount: 1 }, "expanded 648x294 r24"],
    ["lg scale capped", { expanded: true, fontScale: "lg", enabledDockCount: 14 }, "expanded 776x294 r24"],
    ["unknown scale is md", { expanded: true, fontScale: "xl", enabledDockCount: 8 }, "expanded 642x274 r22"],
    ["expanded hides the peek", { expanded: true, peekKind: "update" }, "expanded 642x274 r22"],
    ["winnotif peek", { peekKind: "winnotif" }, "peek 376x64 r20"],
    ["update peek", { peekKind: "update" }, "peek 376x64 r20"],
    ["peek wins over EULA reminder", { hasAcceptedEula: false, peekKind: "focus" }, "peek 328x44 r20"],
    ["EULA waits for the load", { hasAcceptedEula: false, loaded: false }, "resting 136x24 r12"],
    ["no EULA reminder outside the shell", { hasAcceptedEula: false, insideShell: false }, "resting 136x24 r12"],
    ["EULA reminder wins over activity", { hasAcceptedEula: false, activity: true }, "eula 188x26 r13"],
    ["activity with lyric pill", { activity: true, lyricPill: true, lyricWidth: 300 }, "activity-lyric 300x30 r15"],
    ["activity", { activity: true }, "activity 224x28 r14"],
  ])("%s", (_name, patch, expected) => {
    expect(size(patch)).toBe(expected);
  });

  it("fades the lyric line only at the widest pill", () => {
    expect(pillShape({ ...resting, activity: true, lyricPill: true, lyricWidth: 636 }).fadeRight).toBe(true);
    expect(pillShape({ ...resting, activity: true, lyricPill: true, lyricWidth: 635 }).fadeRight).toBe(false);
  });
});

describe("lyric pill width", () => {
  it.each<[string, string, number | null | undefined, number]>([
    ["600-pixel line capped", "x", 600, 636],
    ["measured line", "x", 200, 304],
    ["short measured line raised", "x", 50, 220],
    ["no text", "", 500, 240],
    ["no context: 6.5 per character plus 96", "abcdefghij", undefined, 220],
    ["no context, longer line", "a".repeat(40), null, 356],
    ["no context, very long line", "a".repeat(200), null, 636],
  ])("%s", (_name, text, measured, expected) => {
    const measure = measured === undefined ? undefined : () => measured;
    expect(lyricPillWidth(text, measure)).toBe(expected);
  });

  it("counts characters, not UTF-16 units", () => {
    expect(lyricPillWidth("🎵".repeat(40))).toBe(356);
  });
});

describe("activity and lyric pill", () => {
  const idle = { mediaPlaying: false, focusRunning: false, micInUse: false, unread: 0, updateAvailable: false, shelfCount: 0 };
  it.each<[string, Partial<typeof idle>, boolean]>([
    ["nothing", {}, false],
    ["media", { mediaPlaying: true }, true],
    ["focus", { focusRunning: true }, true],
    ["mic", { micInUse: true }, true],
    ["unread", { unread: 1 }, true],
    ["update", { updateAvailable: true }, true],
    ["shelf", { shelfCount: 2 }, true],
  ])("%s gives activity %s", (_name, patch, expected) => {
    expect(hasActivity({ ...idle, ...patch })).toBe(expected);
  });

  it.each<[boolean, boolean | undefined, boolean, boolean]>([
    [true, undefined, false, true],
    [true, true, false, true],
    [true, false, false, false],
    [true, true, true, false],
    [false, true, false, false],
  ])("playing %s, setting %s, floating %s gives lyric pill %s", (mediaPlaying, showPillLyrics, lyricsFloating, expected) => {
    expect(showsLyricPill({ mediaPlaying, showPillLyrics, lyricsFloating })).toBe(expected);
  });
});

describe("hit box", () => {
  it.each([
    [{ width: 136, height: 24, radius: 12 }, { x: 322, y: 0, width: 136, height: 24, radius: 12 }],
    [{ width: 96, height: 8, radius: 6 }, { x: 342, y: 0, width: 96, height: 14, radius: 6 }],
    [{ width: 774, height: 274, radius: 22 }, { x: 3, y: 0, width: 774, height: 274, radius: 22 }],
    [{ width: 305, height: 30, radius: 15 }, { x: 238, y: 0, width: 305, height: 30, radius: 15 }],
  ])("for %o is %o", (shape, box) => {
    expect(hitBoxFor(shape)).toEqual(box);
  });
});
