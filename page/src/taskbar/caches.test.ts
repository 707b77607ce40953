import { describe, expect, it } from "vitest";
import type { RunningWindowInfo } from "../bridge/records";
import {
  historyKey,
  kHistoryKey,
  loadHistory,
  recordLaunch,
  saveHistory,
  seedHistory,
  type HistoryEntry,
  type KeyValueStore,
} from "./appHistory";
import { kPinIconKey, loadPinIcons, mergePinIcons, savePinIcons } from "./pinIconCache";

function memoryStore(initial: Record<string, string> = {}, failWhen?: (value: string) => boolean) {
  const data = { ...initial };
  const store: KeyValueStore = {
    getItem: (k) => data[k] ?? null,
    setItem: (k, v) => {
      if (failWhen?.(v)) throw new Error("QuotaExceededError");
      data[k] = v;
    },
  };
  return { store, data };
}

describe("app history", () => {
  it.each([
    ["Code", "Code.exe", "C:\\x\\Code.exe", "code"],
    ["Mail", "app.exe", "C:\\mail", "mail"],
    ["Calc", "ApplicationFrameHost.exe", "calc:", "calc"],
    ["  ", "", " Target ", "target"],
  ])("key of %j / %j / %j is %j", (name, exe, target, key) => {
    expect(historyKey(name, exe, target)).toBe(key);
  });

  it("moves a repeated launch to the front, counts it and keeps the older icon and target", () => {
    let h = recordLaunch([], { name: "Code", target: "/bin/code", exeName: "code", icon: "data:i", increment: true }, 1);
    h = recordLaunch(h, { name: "Gimp", target: "/bin/gimp", exeName: "gimp", increment: true }, 2);
    h = recordLaunch(h, { name: "Code 2", target: "  ", exeName: "code", increment: true }, 3);
    expect(h).toHaveLength(2); // an empty target is ignored
    h = recordLaunch(h, { name: "Code 2", target: "/bin/code2", exeName: "code", increment: true }, 4);
    expect(h[0]).toEqual({ key: "code", name: "Code 2", target: "/bin/code2", exeName: "code", iconDataUrl: "data:i", openCount: 2, lastOpenedAt: 4 });
    h = recordLaunch(h, { target: "/bin/code", exeName: "code", increment: false }, 5);
    expect(h[0]).toMatchObject({ name: "App", openCount: 2 });
    expect(recordLaunch(h, { name: "Web", target: "HTTPS://example.com", increment: true }, 6)).toEqual(h);
  });

  it("keeps 32 entries: the 33rd launch drops the least recent", () => {
    let h: HistoryEntry[] = [];
    for (let i = 0; i < 33; i++) h = recordLaunch(h, { name: `a${i}`, target: `/bin/a${i}`, exeName: `a${i}`, increment: true }, i);
    expect(h).toHaveLength(32);
    expect(h[0].key).toBe("a32");
    expect(h.some((e) => e.key === "a0")).toBe(false);
  });

  it("reads only entries with a text key and target; unreadable content is empty", () => {
    const good = { key: "k", name: "N", target: "/t", exeName: "n", iconDataUrl: null, openCount: 2, lastOpenedAt: 9 };
    const raw = JSON.stringify([good, { key: 1, target: "/t" }, { key: "x" }, null]);
    expect(loadHistory(memoryStore({ [kHistoryKey]: raw }).store)).toEqual([good]);
    expect(loadHistory(memoryStore({ [kHistoryKey]: "{oops" }).store)).toEqual([]);
    expect(loadHistory(memoryStore({ [kHistoryKey]: '{"a":1}' }).store)).toEqual([]);
  });

  it("stores huge icons as null, and retries without icons when storage refuses", () => {
    const big = "data:" + "x".repeat(32_000);
    const entries = [
      { key: "a", name: "A", target: "/a", exeName: "a", iconDataUrl: big, openCount: 1, lastOpenedAt: 1 },
      { key: "b", name: "B", target: "/b", exeName: "b", iconDataUrl: "data:small", openCount: 1, lastOpenedAt: 1 },
    ];
    const plain = memoryStore();
    saveHistory(plain.store, entries);
    expect(JSON.parse(plain.data[kHistoryKey]).map((e: HistoryEntry) => e.iconDataUrl)).toEqual([null, "data:small"]);

    const picky = memoryStore({}, (v) => v.includes("data:small"));
    saveHistory(picky.store, entries);
    expect(JSON.parse(picky.data[kHistoryKey]).map((e: HistoryEntry) => e.iconDataUrl)).toEqual([null, null]);

    expect(() => saveHistory(memoryStore({}, () => true).store, entries)).not.toThrow();
  });

  it("seeds from open windows with a path, once per key, newest first in list order", () => {
    const w = (hwnd: number, exe_path: string, exe_name: string): RunningWindowInfo => ({
      hwnd, pid: 1, title: "T", exe_name, exe_path, icon_data_url: null, is_foreground: false, is_minimized: false,
    });
    const seeded = seedHistory([w(1, "/bin/code", "code"), w(2, " ", "app.exe"), w(3, "/opt/code", "code"), w(4, "/bin/gimp", "gimp")], 10_000);
    expect(seeded.map((e) => [e.key, e.name, e.lastOpenedAt])).toEqual([["code", "VS Code", 10_000], ["gimp", "Gimp", 9_000]]);
  });
});

describe("pin icon cache", () => {
  it("merges only on a change and writes the 40 most recently set keys", () => {
    const { store, data } = memoryStore();
    let cache: Record<string, string> = {};
    for (let i = 0; i < 45; i++) cache = mergePinIcons(cache, { [`app${i}`]: `data:${i}` })!;
    cache = mergePinIcons(cache, { app0: "data:new" })!;
    expect(mergePinIcons(cache, { app0: "data:new" })).toBeNull();
    savePinIcons(store, cache);
    const written = JSON.parse(data[kPinIconKey]);
    expect(Object.keys(written)).toHaveLength(40);
    expect(written.app0).toBe("data:new");
    expect(written.app5).toBeUndefined();
    expect(loadPinIcons(store)).toEqual(written);
  });

  it("reads broken or foreign content as empty and skips values that are not text", () => {
    expect(loadPinIcons(memoryStore({ [kPinIconKey]: "[1]" }).store)).toEqual({});
    expect(loadPinIcons(memoryStore({ [kPinIconKey]: "not json" }).store)).toEqual({});
    expect(loadPinIcons(memoryStore({ [kPinIconKey]: '{"a":"data:a","b":3}' }).store)).toEqual({ a: "data:a" });
  });
});
