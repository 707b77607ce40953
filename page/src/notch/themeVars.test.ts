import { describe, expect, it } from "vitest";
import { defaultTheme } from "./pageDefaults";
import { applyThemeVars, bgAlphaOf, bgRgbOf, fontScaleOf, fontStackOf, kFontStacks, motionPresetOf, themeVars } from "./themeVars";

describe("theme variables", () => {
  it("for the default theme", () => {
    expect(themeVars(defaultTheme())).toEqual({
      "--zivo-accent": "#22C55E",
      "--zivo-accent-2": "#06B6D4",
      "--zivo-accent-fill": "#22C55E",
      "--zivo-eye": "#38BDF8",
      "--zivo-bg-rgb": "5, 5, 7",
      "--zivo-bg-alpha": "0.96",
      "--zivo-font": kFontStacks.system,
    });
  });

  it("for an empty theme", () => {
    expect(themeVars({})).toMatchObject({
      "--zivo-accent": "#22C55E",
      "--zivo-accent-2": "#06B6D4",
      "--zivo-accent-fill": "#22C55E",
      "--zivo-bg-alpha": "0.99",
    });
    expect(themeVars(null)["--zivo-eye"]).toBe("#38BDF8");
  });

  it.each<[string, object, string, string]>([
    ["gradient with a secondary", { accent_color: "#F59E0B", accent_secondary: "#EF4444", accent_gradient: true }, "#EF4444", "linear-gradient(135deg, #F59E0B, #EF4444)"],
    ["gradient without a secondary", { accent_color: "#F59E0B", accent_secondary: null, accent_gradient: true }, "#F59E0B", "#F59E0B"],
    ["secondary without gradient", { accent_color: "#F59E0B", accent_secondary: "#EF4444", accent_gradient: false }, "#EF4444", "#F59E0B"],
  ])("%s", (_name, theme, accent2, fill) => {
    const vars = themeVars(theme);
    expect(vars["--zivo-accent-2"]).toBe(accent2);
    expect(vars["--zivo-accent-fill"]).toBe(fill);
  });

  it.each([
    ["obsidian", "5, 5, 7"],
    ["charcoal", "17, 17, 20"],
    ["slate", "11, 17, 27"],
    ["graphite", "26, 27, 31"],
    ["midnight", "8, 13, 22"],
    ["neon", "5, 5, 7"],
    ["toString", "5, 5, 7"],
    [undefined, "5, 5, 7"],
  ])("background %s is %s", (bg, rgb) => {
    expect(bgRgbOf(bg)).toBe(rgb);
  });

  it.each([
    [96, 0.96],
    [100, 1],
    [255, 1],
    [50, 0.75],
    [0, 0.75],
    [undefined, 0.99],
  ])("opacity %s gives alpha %d", (opacity, alpha) => {
    expect(bgAlphaOf(opacity)).toBe(alpha);
  });

  it.each(["system", "mono", "serif", "rounded"])("font %s has its own stack", (family) => {
    expect(fontStackOf(family)).toBe(kFontStacks[family]);
  });

  it("falls back to the system font for an unknown family", () => {
    expect(fontStackOf("comic")).toBe(kFontStacks.system);
  });

  it("sets every variable on the target", () => {
    const el = document.createElement("div");
    applyThemeVars(el, { accent_color: "#3B82F6" });
    expect(el.style.getPropertyValue("--zivo-accent")).toBe("#3B82F6");
    expect(el.style.getPropertyValue("--zivo-bg-rgb")).toBe("5, 5, 7");
  });
});

describe("motion and text scale", () => {
  it.each([
    ["snappy", 380, 32, 0.68],
    ["bouncy", 330, 21, 0.74],
    ["silky", 260, 28, 0.72],
    ["wobbly", 380, 32, 0.68],
  ])("%s springs with %i, %i, %d", (style, stiffness, damping, mass) => {
    expect(motionPresetOf(style)).toEqual({ kind: "spring", stiffness, damping, mass, reduced: false });
  });

  it("reduced is a short tween", () => {
    expect(motionPresetOf("reduced")).toEqual({ kind: "tween", durationS: 0.1, ease: "easeOut", reduced: true });
  });

  it.each([
    ["sm", 0.91, 92],
    ["md", 1, 100],
    ["lg", 1.07, 108],
    ["xl", 1, 100],
  ])("font scale %s zooms %d with %i %% text", (scale, zoom, textPercent) => {
    expect(fontScaleOf(scale)).toEqual({ zoom, textPercent });
  });
});
