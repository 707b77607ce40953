import { describe, expect, it } from "vitest";
import {
  defaultTaskbar,
  kDefaultFeedUrl,
  loadedDocument,
  overlayDocument,
  pageDefaults,
  startPlan,
  withAutoHideToggled,
  withTaskbarConfig,
  withThemePatch,
} from "./pageDefaults";

describe("page defaults", () => {
  it("have no tasks and a single empty water day", () => {
    const doc = pageDefaults();
    expect(doc.todos).toEqual([]);
    expect(doc.water_history).toEqual([{ date: "today", label: "Today", ml: 0 }]);
    expect(doc.widgets.dock_items).toHaveLength(14);
    expect(doc.theme.bg_opacity).toBe(96);
  });

  it("are fresh objects each time", () => {
    const a = pageDefaults();
    a.theme.accent_color = "#000000";
    a.widgets.dock_items[0].enabled = false;
    expect(pageDefaults().theme.accent_color).toBe("#22C55E");
    expect(pageDefaults().widgets.dock_items[0].enabled).toBe(true);
  });
});

describe("loading the native document", () => {
  it("fills theme fields the document left out from the theme defaults", () => {
    const doc = loadedDocument({ theme: { accent_color: "#EF4444" }, has_accepted_eula: true });
    expect(doc.theme.accent_color).toBe("#EF4444");
    expect(doc.theme.eye_style).toBe("visor");
    expect(doc.has_accepted_eula).toBe(true);
    expect(doc.taskbar).toEqual(defaultTaskbar());
  });

  it.each([
    ["empty", ""],
    ["blank", "   "],
    ["missing", undefined],
  ])("falls back to the built-in feed when the feed is %s", (_name, feed_url) => {
    expect(loadedDocument({ updater: { feed_url, auto_check: false } }).updater).toEqual({
      feed_url: kDefaultFeedUrl,
      auto_check: false,
    });
  });

  it("keeps a real feed address unchanged", () => {
    expect(loadedDocument({ updater: { feed_url: " https://x.test/latest.json", auto_check: true } }).updater.feed_url)
      .toBe(" https://x.test/latest.json");
  });

  it("treats a document that is not a record as empty", () => {
    expect(loadedDocument(null)).toEqual(pageDefaults());
  });
});

describe("state sync", () => {
  it("resets the taskbar to its defaults when the payload lacks one", () => {
    const local = { ...pageDefaults(), taskbar: { ...defaultTaskbar(), enabled: true, position: "left" } };
    const next = overlayDocument(local, { quick_note: "hi" } as unknown);
    expect(next.taskbar).toEqual(defaultTaskbar());
  });

  it("rebuilds the theme from defaults, not from the local theme", () => {
    const local = pageDefaults();
    local.theme.eye_style = "cyber";
    local.focus_minutes = 50;
    const next = overlayDocument(local, { theme: { accent_color: "#F59E0B" } });
    expect(next.theme.eye_style).toBe("visor");
    expect(next.theme.accent_color).toBe("#F59E0B");
    expect(next.focus_minutes).toBe(50);
  });

  it("replaces the taskbar by the defaults overlaid with a taskbar-config payload", () => {
    const next = withTaskbarConfig(pageDefaults(), { enabled: true });
    expect(next.taskbar).toEqual({ ...defaultTaskbar(), enabled: true });
  });
});

describe("start plan", () => {
  it.each([
    [false, false, true, "TERMS", 6000],
    [false, true, false, "TERMS", 6000],
    [true, false, true, "GUIDE", 5200],
  ])("eula %s, guide seen %s: guide %s, peek %s for %i ms", (eula, seen, guide, value, ms) => {
    const plan = startPlan({ has_accepted_eula: eula, has_seen_guide: seen });
    expect(plan?.openGuide).toBe(guide);
    expect(plan?.peek.value).toBe(value);
    expect(plan?.peek.durationMs).toBe(ms);
  });

  it("shows nothing once both are done", () => {
    expect(startPlan({ has_accepted_eula: true, has_seen_guide: true })).toBeNull();
  });
});

describe("theme edits", () => {
  it("overlay the changed fields and keep the rest", () => {
    const doc = withThemePatch(pageDefaults(), { eye_style: "cyber" });
    expect(doc.theme).toEqual({ ...pageDefaults().theme, eye_style: "cyber" });
  });

  it("start from the defaults when the document has no theme", () => {
    const bare = { ...pageDefaults(), theme: undefined } as unknown as ReturnType<typeof pageDefaults>;
    expect(withThemePatch(bare, { font_scale: "lg" }).theme).toEqual({ ...pageDefaults().theme, font_scale: "lg" });
  });

  it.each<[boolean | undefined, boolean]>([
    [true, false],
    [false, true],
    [undefined, false],
  ])("auto-hide toggles from %s to %s", (from, to) => {
    const doc = pageDefaults();
    (doc.theme as Partial<typeof doc.theme>).auto_hide_maximized = from;
    expect(withAutoHideToggled(doc).theme.auto_hide_maximized).toBe(to);
  });
});
