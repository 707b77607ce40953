import { describe, expect, it } from "vitest";
import {
  clearPeek,
  clipboardPeek,
  defaultPeekDuration,
  kPeekKinds,
  makePeek,
  peekBadgeLetters,
  peekCaption,
  peekRemainingMs,
  powerPeek,
  shelfPeek,
  showPeek,
  updatePeek,
  visiblePeek,
  volumeAfterWheel,
  volumePeek,
  winNotifPeek,
  type PeekKind,
} from "./peeks";

describe("peek durations", () => {
  it.each(kPeekKinds.map((k) => [k, k === "winnotif" || k === "update" ? 5000 : 3200] as [PeekKind, number]))(
    "%s lasts %i ms by default",
    (kind, ms) => {
      expect(defaultPeekDuration(kind)).toBe(ms);
      expect(makePeek({ kind, title: "t", subtitle: "s" }, 0).durationMs).toBe(ms);
    },
  );

  it("keeps a duration the caller gives", () => {
    expect(makePeek({ kind: "winnotif", title: "t", subtitle: "s", durationMs: 4800 }, 0).durationMs).toBe(4800);
  });

  it("gives two peeks at the same time different ids", () => {
    const a = makePeek({ kind: "focus", title: "a", subtitle: "" }, 100, () => 0.1);
    const b = makePeek({ kind: "focus", title: "a", subtitle: "" }, 100, () => 0.2);
    expect(a.id).not.toBe(b.id);
  });
});

describe("the peek slot", () => {
  const first = makePeek({ kind: "power", title: "first", subtitle: "" }, 0);
  const second = makePeek({ kind: "update", title: "second", subtitle: "" }, 1000);

  it("shows a peek until its duration runs out", () => {
    const slot = showPeek(first, 0);
    expect(visiblePeek(slot, 3199, false)).toBe(first);
    expect(visiblePeek(slot, 3200, false)).toBeNull();
  });

  it("lets a new peek replace the old one and restart the time", () => {
    const slot = showPeek(second, 1000);
    expect(visiblePeek(slot, 3500, false)).toBe(second);
    expect(peekRemainingMs(slot, 3500)).toBe(2500);
  });

  it("holds a peek while expanded and shows it after closing if its time is left", () => {
    const slot = showPeek(first, 0);
    expect(visiblePeek(slot, 1000, true)).toBeNull();
    expect(visiblePeek(slot, 2000, false)).toBe(first);
    expect(visiblePeek(slot, 4000, false)).toBeNull();
  });

  it("clears only the peek it was asked to clear", () => {
    const slot = showPeek(second, 1000);
    expect(clearPeek(slot, first.id)).toBe(slot);
    expect(clearPeek(slot, second.id)).toBeNull();
  });
});

describe("peek presentation", () => {
  it.each([
    ["Slack", "SL"],
    ["x", "X"],
    ["", "WN"],
    [undefined, "WN"],
  ])("badge for %s is %s", (app, letters) => {
    expect(peekBadgeLetters(app)).toBe(letters);
  });

  it.each<[PeekKind, string | undefined, string | null]>([
    ["winnotif", "Teams", "Teams · Windows Alert"],
    ["winnotif", undefined, "Zivo · Windows Alert"],
    ["update", "Zivo Update", "Zivo Update · Software Update"],
    ["power", "x", null],
  ])("caption of a %s peek from %s is %s", (kind, appName, caption) => {
    expect(peekCaption({ kind, appName })).toBe(caption);
  });
});

describe("page peeks", () => {
  it("build their texts from the event payloads", () => {
    expect(powerPeek({ charging: false, battery_percent: 41 })).toMatchObject({
      title: "On Battery",
      subtitle: "Power adapter disconnected",
      value: "41%",
    });
    expect(clipboardPeek({ is_secret: true, preview: "••••", char_count: 12 })).toMatchObject({
      kind: "clipboard",
      title: "Secret Copied (Masked)",
      value: "12c",
    });
    expect(winNotifPeek({ app_name: "Mail", title: "Hi", body: "" })).toEqual({
      kind: "winnotif",
      title: "Hi",
      subtitle: "Notification from Mail",
      value: "now",
      appName: "Mail",
      durationMs: 4800,
    });
    expect(updatePeek({ latest_version: "1.2.0", notes: "" })).toMatchObject({
      title: "Zivo v1.2.0 Available",
      subtitle: "Click to download & install",
      value: "v1.2.0",
      durationMs: 6000,
    });
    expect(shelfPeek([])).toMatchObject({ subtitle: "File ready", value: "0" });
    expect(shelfPeek([{ name: "a.txt" }, { name: "b" }])).toMatchObject({ subtitle: "a.txt", value: "2" });
  });
});

describe("volume wheel", () => {
  it.each([
    [0.5, -100, 0.55],
    [0.5, 100, 0.45],
    [0.98, -1, 1],
    [0.02, 1, 0],
    [0.1, -3, 0.15],
  ])("from %d with delta %d gives %d", (from, delta, to) => {
    expect(volumeAfterWheel(from, delta)).toBe(to);
  });

  it("shows the percentage", () => {
    expect(volumePeek(0.55).value).toBe("55%");
  });
});
