import { describe, expect, it } from "vitest";
import { mediaAddress } from "./mediaAddress";
import type { TransportKind } from "./transport";

describe("media addresses", () => {
  it.each<[stored: string | null, kind: TransportKind, expected: string | null]>([
    ["data:image/png;base64,AAAA", "webview2", "data:image/png;base64,AAAA"],
    ["blob:zivo://app/1234", "webkit", "blob:zivo://app/1234"],
    ["https://example.com/i.png", "webkit", "https://example.com/i.png"],
    ["http://127.0.0.1/i.png", "http", "http://127.0.0.1/i.png"],
    // A Linux path starts with "/" yet is a file, not an address: it must go through the host.
    ["/home/me/.local/share/Zivo/media/icon_a_1.png", "webkit", "zivo-media://localhost/%2Fhome%2Fme%2F.local%2Fshare%2FZivo%2Fmedia%2Ficon_a_1.png"],
    ["C:\\Users\\me\\Zivo\\media\\idle_1.gif", "webview2", "https://zivo-media.localhost/C%3A%5CUsers%5Cme%5CZivo%5Cmedia%5Cidle_1.gif"],
    ["/tmp/x/icon a#1?.png", "http", "media/%2Ftmp%2Fx%2Ficon%20a%231%3F.png"],
    ["/wallpapers/dusk.jpg", "http", "./wallpapers/dusk.jpg"],
    ["/wallpapers/dusk.jpg", "webkit", "./wallpapers/dusk.jpg"],
    ["icon_a_1.png", "webkit", "zivo-media://localhost/icon_a_1.png"],
    ["/tmp/x/icon.png", "none", "/tmp/x/icon.png"],
    ["", "webkit", null],
    [null, "http", null],
  ])("%j in host %s loads from %j", (stored, kind, expected) => {
    expect(mediaAddress(stored, kind)).toBe(expected);
  });
});
