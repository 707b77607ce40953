import { Bell, Rocket, Sparkles } from "lucide-preact";
import { describe, expect, it } from "vitest";
import { glyphFor, kIconKeys } from "./iconKeys";

describe("icon keys", () => {
  it("has the 25 keys, each with its own glyph", () => {
    expect(kIconKeys.map((k) => k.key).join(" ")).toBe(
      "music disc headphones radio timer flame rocket terminal globe folder note weather calendar tasks water clip bell palette cpu sparkles zap heart star gamepad dock",
    );
    expect(new Set(kIconKeys.map((k) => k.glyph)).size).toBe(25);
  });

  it.each([
    ["a known key draws its glyph", "bell", "rocket", Bell],
    ["an unknown key draws the fallback", "nope", "rocket", Rocket],
    ["an empty key draws the fallback", "", "rocket", Rocket],
    ["an unknown fallback draws sparkles", "nope", "nope", Sparkles],
  ])("%s", (_name, key, fallback, glyph) => {
    expect(glyphFor(key, fallback)).toBe(glyph);
  });
});
