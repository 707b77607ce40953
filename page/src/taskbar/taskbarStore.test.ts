import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { kHistoryKey } from "./appHistory";
import { kPinIconKey } from "./pinIconCache";
import { stripWindows } from "./stripItems";
import { TaskbarController } from "./taskbarStore";
import { harness, kDoc, win } from "./test-support/fakeBridge";

async function started(answers: Record<string, unknown> = {}) {
  const h = harness(answers);
  h.ctl.start();
  await vi.advanceTimersByTimeAsync(0);
  return h;
}

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-14T10:00:00Z") });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("start", () => {
  it("loads document, windows and audio, then the pod with the stored city, and seeds the history", async () => {
    const { ctl, named, data } = await started();
    expect(ctl.state.shortcuts.map((s) => s.id)).toEqual(["a", "b"]);
    expect(ctl.state.windows.map((w) => w.hwnd)).toEqual([1]);
    expect(ctl.state.audio.master_volume).toBe(0.3);
    expect(named("get_weather")).toEqual([{ city: "Oslo", unit: "C" }]);
    expect(named("get_connectivity_status")).toHaveLength(1);
    expect(named("get_shortcut_icons")).toEqual([{ targets: ["explorer.exe"] }]);
    expect(JSON.parse(data[kHistoryKey])).toMatchObject([{ key: "gedit", name: "Gedit", target: "/usr/bin/gedit" }]);

    expect(named("set_taskbar_expanded_canvas")).toEqual([]);
    await vi.advanceTimersByTimeAsync(220);
    expect(named("set_taskbar_expanded_canvas")).toEqual([{ expanded: false }]);
    await vi.advanceTimersByTimeAsync(900_000);
    expect(named("get_weather")).toHaveLength(2);
  });

  it("calls nothing without the native shell", () => {
    const bridgeCalls: string[] = [];
    const ctl = new TaskbarController(
      { insideShell: false, invoke: ((cmd: string) => (bridgeCalls.push(cmd), Promise.resolve(null))) as any, listen: () => () => undefined },
      null,
    );
    ctl.start();
    ctl.actions.focusWindow(1);
    expect(bridgeCalls).toEqual([]);
  });
});

describe("hit box", () => {
  it("follows the capsule: the bar, the sliver behind a maximized window, and the panel on the tall canvas", async () => {
    const { emit, named } = await started();
    const boxes = () => named("update_taskbar_hit_box").map((a) => a.hitBox);
    // 2 pins, 1 window, active_hover labels, pod with weather/connectivity unknown.
    expect(boxes().at(-1)).toEqual({ x: 296, y: 8, width: 688, height: 64, radius: 24 });

    emit("zivo://maximized", true);
    expect(boxes().at(-1)).toEqual({ x: 566, y: 54, width: 148, height: 18, radius: 6 });
    emit("zivo://taskbar-hover", true);
    expect(boxes().at(-1)).toMatchObject({ width: 688 });

    const sent = boxes().length;
    emit("zivo://maximized", true);
    expect(boxes()).toHaveLength(sent); // only on change
  });
});

describe("hover", () => {
  it("keeps the capsule hovered when the pointer comes back within 260 ms", async () => {
    const { ctl, emit } = await started();
    emit("zivo://taskbar-hover", true);
    emit("zivo://taskbar-hover", false);
    await vi.advanceTimersByTimeAsync(200);
    emit("zivo://taskbar-hover", true);
    await vi.advanceTimersByTimeAsync(400);
    expect(ctl.state.hovered).toBe(true);
    emit("zivo://taskbar-hover", false);
    await vi.advanceTimersByTimeAsync(259);
    expect(ctl.state.hovered).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(ctl.state.hovered).toBe(false);
  });
});

describe("window actions", () => {
  it("hides a closing window at once and shows it again after 2.4 s when it refused to close", async () => {
    const { ctl, named, emit } = await started({ get_open_windows: [win(1, "/a"), win(2, "/b")] });
    const shown = () => stripWindows(ctl.state.windows, ctl.state.closing, true).map((w) => w.hwnd);
    ctl.actions.closeWindow(2);
    expect(named("close_window")).toEqual([{ hwnd: 2 }]);
    expect(shown()).toEqual([1]);
    emit("zivo://open-windows", [win(1, "/a"), win(2, "/b")]);
    await vi.advanceTimersByTimeAsync(2399);
    expect(shown()).toEqual([1]);
    await vi.advanceTimersByTimeAsync(1);
    expect(shown()).toEqual([1, 2]);

    ctl.actions.closeWindow(1);
    emit("zivo://open-windows", [win(2, "/b")]);
    expect(ctl.state.closing).toEqual([]);
  });

  it("focuses a window and closes any panel", async () => {
    const { ctl, named } = await started();
    ctl.actions.setMode("preview");
    ctl.actions.focusWindow(1);
    expect(named("focus_or_toggle_window")).toEqual([{ hwnd: 1 }]);
    expect(ctl.state.mode).toBe("none");
  });

  it("records new windows and launches in the history and keeps their icons for pins", async () => {
    const { ctl, emit, named, data } = await started();
    emit("zivo://open-windows", [win(1, "/usr/bin/gedit"), win(5, "/usr/bin/gimp", "data:gimp")]);
    expect(ctl.state.windows[0].icon_data_url).toBe("data:gedit");
    expect(ctl.state.history.map((e) => e.key)).toEqual(["gimp", "gedit"]);
    expect(JSON.parse(data[kPinIconKey])).toEqual({ gedit: "data:gedit", gimp: "data:gimp" });

    ctl.actions.launch({ name: "Gedit", target: "/usr/bin/gedit", exeName: "gedit" });
    expect(named("launch_shortcut")).toEqual([{ target: "/usr/bin/gedit" }]);
    expect(JSON.parse(data[kHistoryKey])[0]).toMatchObject({ key: "gedit", openCount: 2 });
  });
});

describe("panels", () => {
  it("opens on the tall canvas with focus for search, and shrinks back 220 ms after closing", async () => {
    const { ctl, named } = await started();
    await vi.advanceTimersByTimeAsync(220);
    ctl.actions.setMode("search");
    await vi.advanceTimersByTimeAsync(0);
    expect(named("set_taskbar_expanded_canvas").at(-1)).toEqual({ expanded: true });
    expect(named("set_taskbar_input_focus")).toEqual([{ focused: true }]);
    expect(ctl.state.installedApps).toHaveLength(1);

    ctl.actions.setMode("none");
    expect(named("set_taskbar_input_focus").at(-1)).toEqual({ focused: false });
    await vi.advanceTimersByTimeAsync(200);
    ctl.actions.setMode("customize"); // reopening cancels the shrink
    await vi.advanceTimersByTimeAsync(300);
    expect(ctl.state.canvasExpanded).toBe(true);
    expect(named("set_taskbar_expanded_canvas").at(-1)).toEqual({ expanded: true });

    ctl.actions.setMode("none");
    await vi.advanceTimersByTimeAsync(220);
    expect(named("set_taskbar_expanded_canvas").at(-1)).toEqual({ expanded: false });
    expect(ctl.state.installedApps).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(100);
    expect(ctl.state.installedApps).toEqual([]);
    expect(named("trim_ram")).toEqual([]);
    await vi.advanceTimersByTimeAsync(1680);
    expect(named("trim_ram")).toHaveLength(1);
  });

  it("closes on gaming mode, clears the search, and settles the fade after 360 ms", async () => {
    const { ctl, emit } = await started();
    ctl.actions.setMode("search");
    ctl.actions.setSearchText("gim");
    emit("zivo://gaming-mode", true);
    expect(ctl.state).toMatchObject({ mode: "none", hovered: false, searchText: "", gaming: true, gamingSettled: false });
    await vi.advanceTimersByTimeAsync(360);
    expect(ctl.state.gamingSettled).toBe(true);
    emit("zivo://gaming-mode", false);
    expect(ctl.state.gamingSettled).toBe(false);
  });
});

describe("settings and pins", () => {
  it("merges a setting locally and sends the whole record", async () => {
    const { ctl, named } = await started();
    ctl.actions.updateConfig({ show_labels: "always" });
    expect(ctl.state.config.show_labels).toBe("always");
    expect(named("update_taskbar_config")).toEqual([{ config: { ...kDoc.taskbar, show_labels: "always" } }]);
  });

  it("saves pins, unpins and reorders in the document, asking icons for new local targets only", async () => {
    const { ctl, named } = await started();
    ctl.actions.pin("Gimp", "/usr/bin/gimp");
    ctl.actions.pin("Dup", "EXPLORER.EXE ");
    ctl.actions.movePin(ctl.state.shortcuts[2].id, "a");
    ctl.actions.unpin("b");
    const saved = named("save_persisted_state").map((a) => a.next.widgets.shortcuts.map((s: { name: string }) => s.name));
    expect(saved).toEqual([["Files", "Site", "Gimp"], ["Gimp", "Files", "Site"], ["Gimp", "Files"]]);
    expect(named("get_shortcut_icons")).toEqual([{ targets: ["explorer.exe"] }, { targets: ["explorer.exe", "/usr/bin/gimp"] }, { targets: ["/usr/bin/gimp", "explorer.exe"] }]);
  });

  it("does not save pins before the native document arrived", async () => {
    const { ctl, named } = await started({ get_persisted_state: undefined });
    (ctl as any).store.set({ doc: null });
    ctl.actions.pin("Gimp", "/usr/bin/gimp");
    expect(named("save_persisted_state")).toEqual([]);
  });

  it("takes config, theme and shortcuts from a state-sync, and a config push alone", async () => {
    const { ctl, emit } = await started();
    emit("zivo://state-sync", { ...kDoc, theme: { accent_color: "#FF0000" }, taskbar: { show_labels: "never" }, widgets: { ...kDoc.widgets, shortcuts: [] } });
    expect(ctl.state.config).toMatchObject({ show_labels: "never", show_system_pod: true });
    expect(ctl.state.theme).toMatchObject({ accent_color: "#FF0000", anim_style: "silky" });
    expect(ctl.state.shortcuts).toEqual([]);
    emit("zivo://taskbar-config", { show_running_apps: false });
    expect(ctl.state.config).toMatchObject({ show_running_apps: false, show_labels: "active_hover" });
  });
});
