import { describe, expect, it } from "vitest";
import type { RunningWindowInfo } from "../bridge/records";
import type { AppShortcut } from "../state/types";
import { movePin, pinIconUrl, shortcutIconTargets, stripWindows, withPin, type PinIconSources } from "./stripItems";

function win(hwnd: number, exe_name: string, icon: string | null): RunningWindowInfo {
  return { hwnd, pid: 1, title: "T", exe_name, exe_path: `/bin/${exe_name}`, icon_data_url: icon, is_foreground: false, is_minimized: false };
}

function pin(id: string, name: string, target: string): AppShortcut {
  return { id, name, target, kind: "app", icon: { kind: "lucide", value: "rocket" } };
}

describe("strip windows", () => {
  it("hides closing handles, keeps 24, and lists none when running apps are off", () => {
    const many = Array.from({ length: 30 }, (_, i) => win(i + 1, "a", null));
    expect(stripWindows(many, [1, 2], true).map((w) => w.hwnd)).toEqual(Array.from({ length: 24 }, (_, i) => i + 3));
    expect(stripWindows(many, [], false)).toEqual([]);
  });
});

describe("pinned item icon", () => {
  const none: PinIconSources = { shortcutIcons: {}, windows: [], pinIcons: {}, installedApps: [] };
  it.each<[string, AppShortcut, Partial<PinIconSources>, string | null]>([
    ["own shortcut icon first", pin("1", "Code", "C:\\code.exe"), { shortcutIcons: { "C:\\code.exe": "data:sc" }, pinIcons: { code: "data:pc" } }, "data:sc"],
    ["window whose exe contains the name", pin("1", "Code", "code:"), { windows: [win(1, "Code.exe", "data:w")], pinIcons: { code: "data:pc" } }, "data:w"],
    ["window whose exe is the target's file", pin("1", "Editor", "C:\\Apps\\CODE.EXE"), { windows: [win(1, "code.exe", "data:w")] }, "data:w"],
    ["window without an icon is passed over", pin("1", "Code", "code:"), { windows: [win(1, "code.exe", null)], pinIcons: { code: "data:pc" } }, "data:pc"],
    ["installed app by name", pin("1", "Paint", "mspaint"), { installedApps: [{ name: "Paint 3D", target: "x", category: "", icon_data_url: "data:ia" }] }, "data:ia"],
    ["nothing: own widget icon", pin("1", "Paint", "mspaint"), {}, null],
  ])("%s", (_name, p, src, url) => {
    expect(pinIconUrl(p, { ...none, ...src })).toBe(url);
  });
});

describe("pin list edits", () => {
  it("pins a web address as a url shortcut and refuses duplicates and empty targets", () => {
    const list = withPin([], "  A name longer than twenty-four chars ", "https://example.com/", 1700, () => 0.5)!;
    expect(list[0]).toEqual({
      id: "pin-1700-iiii",
      name: "A name longer than twent",
      kind: "url",
      target: "https://example.com/",
      icon: { kind: "lucide", value: "rocket" },
    });
    expect(withPin(list, "x", " HTTPS://EXAMPLE.COM/ ", 1)).toBeNull();
    expect(withPin(list, "x", "  ", 1)).toBeNull();
    expect(withPin(list, " ", "/bin/gimp", 2, () => 0)![1]).toMatchObject({ name: "App", kind: "app", id: "pin-2-0000" });
  });

  it("never asks for icons of web targets", () => {
    expect(shortcutIconTargets([pin("1", "a", "https://x"), pin("2", "b", "/bin/b"), pin("3", "c", "/bin/b"), pin("4", "d", " ")])).toEqual(["/bin/b"]);
  });

  it.each([
    ["a", "c", ["b", "c", "a"]],
    ["c", "a", ["c", "a", "b"]],
    ["a", "a", null],
    ["a", "zz", null],
  ])("moving %s onto %s gives %j", (from, to, order) => {
    const list = [pin("a", "A", "/a"), pin("b", "B", "/b"), pin("c", "C", "/c")];
    expect(movePin(list, from, to)?.map((s) => s.id) ?? null).toEqual(order);
  });
});
