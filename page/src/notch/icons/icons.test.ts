import { Bell, Rocket, Sparkles } from "lucide-preact";
import { describe, expect, it } from "vitest";
import { glyphFor, kIconKeys } from "./iconKeys";
import { imageSource } from "./mediaAddress";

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

describe("image icon sources", () => {
  it.each([
    ["data:image/png;base64,AAAA", "webview2", "data:image/png;base64,AAAA"],
    ["https://example.com/i.png", "webkit", "https://example.com/i.png"],
    ["C:\\Users\\me\\Zivo\\media\\icon_a_1.png", "webview2", "https://zivo-media.localhost/C%3A%5CUsers%5Cme%5CZivo%5Cmedia%5Cicon_a_1.png"],
    ["/home/me/.local/share/Zivo/media/icon_a_1.png", "webkit", "zivo-media://localhost/%2Fhome%2Fme%2F.local%2Fshare%2FZivo%2Fmedia%2Ficon_a_1.png"],
    ["/tmp/x/icon a.png", "http", "media/%2Ftmp%2Fx%2Ficon%20a.png"],
    ["/tmp/x/icon.png", "none", "/tmp/x/icon.png"],
  ])("%s in host %s loads from %s", (value, kind, expected) => {
    expect(imageSource(value, kind)).toBe(expected);
  });
});
