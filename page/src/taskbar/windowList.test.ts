import { describe, expect, it } from "vitest";
import type { RunningWindowInfo } from "../bridge/records";
import { applyWindowList } from "./windowList";

function win(hwnd: number, exe: string, icon: string | null = null, title = "T"): RunningWindowInfo {
  const exe_name = exe.split(/[\\/]/).pop() || "app.exe";
  return { hwnd, pid: hwnd, title, exe_name, exe_path: exe, icon_data_url: icon, is_foreground: false, is_minimized: false };
}

describe("window list updates", () => {
  it("restores an icon sent once per executable, matching the path without case or spaces", () => {
    const first = applyWindowList({ exeIcons: {}, known: null, closing: [] }, [win(1, "C:\\Apps\\Code.exe", "data:a")]);
    expect(first.exeIcons).toEqual({ "c:\\apps\\code.exe": "data:a" });
    expect(first.pinIcons).toEqual({ "vs code": "data:a" });

    const second = applyWindowList(first, [win(1, "C:\\Apps\\Code.exe"), win(2, " c:\\apps\\CODE.exe "), win(3, "")]);
    expect(second.windows.map((w) => w.icon_data_url)).toEqual(["data:a", "data:a", null]);
    expect(second.pinIcons).toEqual({});
  });

  it("reports new windows with a path as launches, but not on the very first list", () => {
    const first = applyWindowList({ exeIcons: {}, known: null, closing: [] }, [win(1, "/usr/bin/a")]);
    expect(first.appeared).toEqual([]);
    const second = applyWindowList(first, [win(1, "/usr/bin/a"), win(2, "/usr/bin/b"), win(3, "")]);
    expect(second.appeared.map((w) => w.hwnd)).toEqual([2]);
    expect([...second.known!]).toEqual([1, 2, 3]);
  });

  it("forgets closing handles that are gone and keeps those still listed", () => {
    const update = applyWindowList({ exeIcons: {}, known: new Set([1, 2]), closing: [1, 2] }, [win(2, "/x")]);
    expect(update.closing).toEqual([2]);
  });
});
