import { describe, expect, it } from "vitest";
import type { DockWidgetItem } from "../state/types";
import {
  enabledDockCount,
  kWidgetCatalogue,
  normalizeDock,
  slideDirection,
  stepTab,
  tabIcon,
  tabLabel,
  tabOrder,
  toggleStudio,
} from "./dockTabs";
import { defaultDockItems } from "./pageDefaults";

const item = (id: string, enabled = true, extra: Partial<DockWidgetItem> = {}): DockWidgetItem => ({
  id,
  enabled,
  custom_label: null,
  icon: null,
  ...extra,
});

describe("dock normalisation", () => {
  it("keeps the first of repeated ids, drops unknown ids and appends missing ones with defaults", () => {
    const dock = normalizeDock([item("media", false), item("ghost"), item("media", true), item("notes")]);
    expect(dock.map((d) => d.id)).toEqual([
      "media", "notes", "focus", "shortcuts", "weather", "taskbar", "calendar", "shelf", "tasks", "water", "clip", "notifs", "style", "system",
    ]);
    expect(dock[0].enabled).toBe(false);
    expect(dock.find((d) => d.id === "system")).toEqual(item("system", true));
    expect(dock.find((d) => d.id === "calendar")).toEqual(item("calendar", false));
  });

  it.each([
    ["not a list", "media"],
    ["null", null],
    ["an empty list", []],
  ])("turns %s into the default dock", (_name, value) => {
    expect(normalizeDock(value)).toEqual(defaultDockItems());
  });

  it("drops entries that are not records and fills missing fields", () => {
    expect(normalizeDock([null, 3, { id: "water" }])[0]).toEqual(item("water", true));
  });

  it("keeps custom labels and icons", () => {
    const icon = { kind: "emoji", value: "🎧" };
    expect(normalizeDock([item("media", true, { custom_label: "Tunes", icon })])[0]).toEqual(
      item("media", true, { custom_label: "Tunes", icon }),
    );
  });

  it("covers the whole catalogue in the default dock order", () => {
    expect(defaultDockItems().map((d) => d.id)).toEqual(kWidgetCatalogue.map((c) => c.id));
  });
});

describe("tabs", () => {
  it("order home, enabled entries in dock order, studio", () => {
    const dock = normalizeDock(defaultDockItems());
    expect(tabOrder(dock)).toEqual(["home", "media", "focus", "shortcuts", "notes", "weather", "taskbar", "style", "system", "studio"]);
    expect(enabledDockCount(dock)).toBe(8);
  });

  it.each<[Partial<DockWidgetItem>, string]>([
    [{ id: "shortcuts" }, "Apps"],
    [{ id: "shortcuts", custom_label: "Launch" }, "Launch"],
    [{ id: "shortcuts", custom_label: "  " }, "Apps"],
  ])("label of %o is %s", (patch, label) => {
    expect(tabLabel(item("x", true, patch))).toBe(label);
  });

  it("uses the catalogue icon unless the entry has its own", () => {
    expect(tabIcon(item("notifs"))).toEqual({ kind: "lucide", value: "bell" });
    expect(tabIcon(item("notifs", true, { icon: { kind: "emoji", value: "🔔" } }))).toEqual({ kind: "emoji", value: "🔔" });
  });

  const order = ["home", "media", "system", "studio"];
  it.each<[string, string, 1 | -1]>([
    ["home", "system", 1],
    ["system", "media", -1],
    ["media", "media", 1],
  ])("slides from %s to %s in direction %i", (from, to, dir) => {
    expect(slideDirection(order, from, to)).toBe(dir);
  });

  it.each<[string, 1 | -1, string]>([
    ["home", 1, "media"],
    ["studio", 1, "home"],
    ["home", -1, "studio"],
    ["gone", 1, "media"],
  ])("steps from %s by %i to %s", (from, step, to) => {
    expect(stepTab(order, from, step)).toBe(to);
  });

  it("toggles between studio and home", () => {
    expect(toggleStudio("media")).toBe("studio");
    expect(toggleStudio("studio")).toBe("home");
  });
});
