// The taskbar page end to end: the browser host's scripted window list feeds the real page, and
// the window commands its clicks send are read back from the host.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { expect, test, type Page } from "@playwright/test";
import type { RunningWindowInfo } from "../src/bridge/records";
import { debugWindows } from "./helpers/overlayHooks";
import { setOpenWindows, windowActions } from "./helpers/windowHooks";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

// 1 x 1 PNGs, one red and one blue: enough to tell the icons apart.
const kRed = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
const kBlue = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPj/HwADBwIAMCbHYQAAAABJRU5ErkJggg==";

function win(hwnd: number, title: string, exe_path: string, icon: string | null, is_foreground = false): RunningWindowInfo {
  return { hwnd, pid: 4000 + hwnd, title, exe_name: exe_path.split("/").pop()!, exe_path, icon_data_url: icon, is_foreground, is_minimized: false };
}

const kEditor = win(70001, "notes.txt - Editor", "/usr/bin/gedit", kRed, true);
const kTerminal = win(70002, "root@zivo: ~", "/usr/bin/xterm", kBlue);
const kViewer = win(70003, "Photo viewer", "/usr/bin/eog", null);

const kState = JSON.stringify({
  has_accepted_eula: true,
  has_seen_guide: true,
  taskbar: { enabled: true, start_with_zivo_taskbar: true, show_labels: "always" },
  widgets: { shortcuts: [] },
});

let host: ZivoHost;
let page: Page;

test.describe.configure({ mode: "serial" });

test.beforeAll(async ({ browser }) => {
  host = await startZivoHost({ testHooks: true, files: { "state.json": kState } });
  await setOpenWindows(host, [kEditor, kTerminal]);
  page = await browser.newPage({ viewport: { width: 1280, height: 400 } });
  await page.goto(host.base + "index.html?window=taskbar");
});

test.afterAll(async () => {
  await page?.close();
  await host?.stop();
});

const windowItem = (hwnd: number) => page.locator(`[data-testid="taskbar-window"][data-hwnd="${hwnd}"]`);

test("the capsule lists the windows the host reports, with their titles and icons", async () => {
  await expect(page.getByTestId("taskbar-window")).toHaveCount(2);
  await expect(windowItem(kEditor.hwnd)).toHaveAttribute("title", kEditor.title);
  await expect(windowItem(kEditor.hwnd).locator("img")).toHaveAttribute("src", kRed);
  await expect(windowItem(kTerminal.hwnd).locator("img")).toHaveAttribute("src", kBlue);
  // "always" labels: each window goes by its friendly name.
  await expect(windowItem(kEditor.hwnd)).toContainText("Gedit");

  // A later list arrives as a push: the new window shows, and one sent without its icon gets the
  // icon its executable had before.
  await setOpenWindows(host, [kEditor, { ...kTerminal, icon_data_url: null }, kViewer]);
  await expect(page.getByTestId("taskbar-window")).toHaveCount(3);
  await expect(windowItem(kTerminal.hwnd).locator("img")).toHaveAttribute("src", kBlue);
  await expect(windowItem(kViewer.hwnd).locator("[data-glyph]")).toHaveAttribute("data-glyph", "window");
});

test("a click focuses the window by its handle; a middle click closes it and hides it at once", async () => {
  await windowItem(kTerminal.hwnd).click();
  await expect.poll(() => windowActions(host)).toEqual([{ cmd: "focus_or_toggle_window", hwnd: kTerminal.hwnd }]);

  await windowItem(kViewer.hwnd).click({ button: "middle" });
  await expect(windowItem(kViewer.hwnd)).toHaveCount(0);
  await expect.poll(async () => (await windowActions(host)).at(-1)).toEqual({ cmd: "close_window", hwnd: kViewer.hwnd });

  await page.getByRole("button", { name: "Show Desktop (Win + D)" }).click();
  await expect.poll(async () => (await windowActions(host)).at(-1)).toEqual({ cmd: "show_desktop_toggle", hwnd: null });
});

test("the hit box the host holds matches the capsule on screen", async () => {
  const capsule = page.getByTestId("taskbar-capsule");
  const matches = async () => {
    const box = await capsule.boundingBox();
    const hit = (await debugWindows(host)).app.taskbar_hit_box;
    if (!box || !hit) return false;
    return Math.abs(hit.x - box.x) <= 1 && Math.abs(hit.width - box.width) <= 1 && hit.y + hit.height === 72;
  };
  await expect.poll(matches).toBe(true);
});

test("a setting changed in the customize panel reaches the stored document", async () => {
  await page.getByRole("button", { name: "Customize Taskbar & Sync with Top Island" }).click();
  await expect(page.getByTestId("taskbar-panel")).toHaveAttribute("data-mode", "customize");
  await page.getByRole("group", { name: "Labels" }).getByRole("button", { name: "Never" }).click();
  const stored = () =>
    page.evaluate(async () => {
      const res = await fetch("bridge/call", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ id: 1, cmd: "get_persisted_state" }),
      });
      return (await res.json()).value.taskbar.show_labels;
    });
  await expect.poll(stored).toBe("never");
  await page.getByRole("button", { name: "Close panel" }).click();
  await expect(page.getByTestId("taskbar-capsule")).toHaveAttribute("data-mode", "none");
});

// What a desktop host reports when files are dragged over or dropped on a window.
async function dropHook(hook: "drag-over" | "drop", body: object): Promise<void> {
  const res = await fetch(host.base + "test/" + hook, { method: "POST", body: JSON.stringify(body) });
  expect(res.status).toBe(204);
}

test("files dropped on the capsule become pinned items, a folder already pinned does not", async () => {
  const scratch = mkdtempSync(path.join(tmpdir(), "zivo-taskbar-drop-"));
  try {
    const folder = path.join(scratch, "Projects");
    mkdirSync(folder);
    const file = path.join(scratch, "notes.txt");
    const later = path.join(scratch, "later.sh");
    writeFileSync(file, "x");
    writeFileSync(later, "x");
    const dropText = page.getByText("Drop app, shortcut, or folder to pin to Zivo Taskbar");
    const pins = page.getByTestId("taskbar-pin");

    await dropHook("drag-over", { label: "taskbar", over: true });
    await expect(dropText).toBeVisible();
    await dropHook("drop", { label: "taskbar", paths: [folder, file] });
    await expect(dropText).toHaveCount(0);
    await expect(pins).toHaveCount(2);
    await expect(pins.nth(0)).toHaveAttribute("title", `Pinned: Projects (${folder})`);
    await expect(pins.nth(1)).toHaveAttribute("title", `Pinned: notes (${file})`);

    // One drop: the same folder in capitals, and a new file. Once the new file shows, the whole
    // drop has been handled, and the folder was not pinned twice.
    await dropHook("drop", { label: "taskbar", paths: [folder.toUpperCase(), later] });
    await expect(pins).toHaveCount(3);
    await expect(pins.nth(2)).toHaveAttribute("title", `Pinned: later (${later})`);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
