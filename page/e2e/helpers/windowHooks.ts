// The browser host's window-list test hooks (started with --test-hooks): a scripted list of open
// windows, and the window commands the host received instead of acting on real windows.

import type { RunningWindowInfo } from "../../src/bridge/records";
import type { ZivoHost } from "./zivoHost";

export interface WindowAction {
  cmd: "focus_or_toggle_window" | "close_window" | "show_desktop_toggle";
  hwnd: number | null;
}

/** From now on get_open_windows answers `windows`, and the taskbar tab is told when it changed. */
export async function setOpenWindows(host: ZivoHost, windows: RunningWindowInfo[]): Promise<void> {
  const res = await fetch(host.base + "test/open-windows", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(windows),
  });
  if (res.status !== 204) throw new Error(`test/open-windows answered ${res.status}: ${await res.text()}`);
}

/** The window commands received since the host started, oldest first. */
export async function windowActions(host: ZivoHost): Promise<WindowAction[]> {
  const res = await fetch(host.base + "test/window-actions", { method: "POST" });
  if (res.status !== 200) throw new Error(`test/window-actions answered ${res.status}: ${await res.text()}`);
  return (await res.json()) as WindowAction[];
}
