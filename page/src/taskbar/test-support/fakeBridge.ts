// A stand-in for the native half for the taskbar's tests: answers commands from a table,
// records every call, hands events to the page's listeners, and keeps local storage in memory.

import type { RunningWindowInfo } from "../../bridge/records";
import { pageDefaults } from "../../notch/pageDefaults";
import type { KeyValueStore } from "../appHistory";
import { TaskbarController, type TaskbarBridge } from "../taskbarStore";

interface Call {
  cmd: string;
  args: any;
}

export function win(hwnd: number, exe: string, icon: string | null = null): RunningWindowInfo {
  return { hwnd, pid: hwnd, title: `Window ${hwnd}`, exe_name: exe.split("/").pop()!, exe_path: exe, icon_data_url: icon, is_foreground: false, is_minimized: false };
}

export const kDoc = (() => {
  const doc = pageDefaults();
  doc.widgets.shortcuts = [
    { id: "a", name: "Files", target: "explorer.exe", kind: "app", icon: null },
    { id: "b", name: "Site", target: "https://example.com/", kind: "url", icon: null },
  ];
  doc.widgets.weather_city = "Oslo";
  return doc;
})();

export function harness(answers: Record<string, unknown> = {}) {
  const calls: Call[] = [];
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  const table: Record<string, unknown> = {
    get_persisted_state: kDoc,
    get_open_windows: [win(1, "/usr/bin/gedit", "data:gedit")],
    get_audio_state: { master_volume: 0.3, master_muted: false, output_peak: 0, mic_muted: false, mic_in_use: false },
    get_installed_apps: [{ name: "Gedit", target: "/usr/bin/gedit", category: "", icon_data_url: null }],
    ...answers,
  };
  const bridge: TaskbarBridge = {
    insideShell: true,
    invoke: ((cmd: string, args?: unknown) => {
      calls.push({ cmd, args: args ?? {} });
      return cmd in table ? Promise.resolve(table[cmd]) : Promise.resolve(null);
    }) as TaskbarBridge["invoke"],
    listen: ((event: string, handler: (p: unknown) => void) => {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => handlers.get(event)!.delete(handler);
    }) as TaskbarBridge["listen"],
  };
  const data: Record<string, string> = {};
  const storage: KeyValueStore = { getItem: (k) => data[k] ?? null, setItem: (k, v) => void (data[k] = v) };
  const ctl = new TaskbarController(bridge, storage);
  const emit = (event: string, payload: unknown) => handlers.get(event)?.forEach((h) => h(payload));
  const named = (cmd: string) => calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  return { ctl, calls, emit, named, data, handlers };
}

