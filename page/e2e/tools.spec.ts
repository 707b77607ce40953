// The everyday tools end to end through the browser host on a private X server: copies made with
// xclip land in the clipboard tab (secrets masked, never on disk) and copy back; files dropped on
// the notch sit on the shelf with a thumbnail and can be pasted and revealed; and a note typed
// just before Zivo is killed is there after the restart.

import { expect, test, type Page } from "@playwright/test";
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { hover, openPage } from "./helpers/notchPage";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

test.use({ viewport: { width: 780, height: 300 } });

const kDock = ["media", "focus", "notes", "shelf", "tasks", "water", "clip", "style"].map((id) => ({
  id,
  enabled: true,
  custom_label: null,
  custom_icon: null,
}));
const kState = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true, widgets: { dock_items: kDock } });
// A 1 x 1 PNG.
const kPng = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

let xvfb: ChildProcess | null = null;
let display = "";
let host: ZivoHost | null = null;
const owners: ChildProcess[] = [];
let scratch = "";

function startXvfb(): Promise<string> {
  return new Promise((resolve, reject) => {
    xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    let out = "";
    xvfb.stdio[3]!.on("data", (chunk: Buffer) => {
      out += chunk.toString();
      if (out.includes("\n")) resolve(":" + out.trim());
    });
    xvfb.once("exit", () => reject(new Error("Xvfb ended before it was ready")));
  });
}

/** xclip owns the clipboard with `text` until another owner takes it. */
function xclipCopy(text: string): void {
  const file = path.join(scratch, `copy-${owners.length}`);
  writeFileSync(file, text);
  owners.push(spawn("xclip", ["-selection", "clipboard", "-quiet", "-i", file], { env: { ...process.env, DISPLAY: display }, stdio: "ignore" }));
}

function xclipPaste(target = "UTF8_STRING"): string {
  const out = spawnSync("xclip", ["-selection", "clipboard", "-o", "-t", target], {
    env: { ...process.env, DISPLAY: display },
    encoding: "utf8",
    timeout: 5000,
  });
  return out.stdout ?? "";
}

function filesUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? filesUnder(full) : [full];
  });
}

async function openPanel(page: Page, h: ZivoHost): Promise<void> {
  await openPage(page, h);
  await hover(h, true);
}

async function drop(h: ZivoHost, paths: string[]): Promise<void> {
  const res = await fetch(h.base + "test/drop", { method: "POST", body: JSON.stringify({ paths }) });
  expect(res.status).toBe(204);
}

test.beforeAll(async () => {
  display = await startXvfb();
  scratch = mkdtempSync(path.join(tmpdir(), "zivo-tools-"));
  host = await startZivoHost({ testHooks: true, env: { DISPLAY: display }, files: { "state.json": kState } });
});

test.afterAll(async () => {
  await host?.stop();
  for (const owner of owners) if (owner.exitCode === null) owner.kill();
  if (xvfb?.pid) xvfb.kill();
  rmSync(scratch, { recursive: true, force: true });
});

test("copies show in the clipboard tab newest first, secrets masked and never on disk, and copy back", async ({ page }) => {
  await openPanel(page, host!);
  await page.getByRole("tab", { name: "Clip" }).click();
  const rows = page.locator(".zv-clip-row");
  const secret = "ghp_" + "Zq9".repeat(12);

  xclipCopy("hello from xclip");
  await expect(rows).toHaveCount(1);
  xclipCopy(secret);
  await expect(rows).toHaveCount(2);
  await expect(rows.nth(0)).toContainText("ghp_Zq" + "•".repeat(16));
  await expect(rows.nth(0)).not.toContainText(secret);
  await expect(rows.nth(1)).toContainText("hello from xclip");
  await expect(page.locator(".zv-clip-count")).toHaveText("2/25");

  await rows.nth(0).getByRole("button", { name: "Reveal secret" }).click();
  await expect(rows.nth(0)).toContainText(secret);

  // Copy the older entry back: xclip reads it, and the watcher moves it to the front.
  await rows.nth(1).getByRole("button", { name: "Copy" }).click();
  await expect.poll(() => xclipPaste()).toBe("hello from xclip");
  await expect(rows.nth(0)).toContainText("hello from xclip");
  await expect(rows).toHaveCount(2);

  for (const file of filesUnder(host!.programDataDir)) {
    expect(readFileSync(file).includes(secret), file).toBe(false);
  }
});

test("files dropped on the notch sit on the shelf, paste as files and reveal in the file manager", async ({ page }) => {
  await openPanel(page, host!);
  const folder = path.join(scratch, "a folder");
  mkdirSync(folder);
  const doc = path.join(scratch, "notes.txt");
  writeFileSync(doc, "x".repeat(2048));
  const pic = path.join(scratch, "pixel.png");
  writeFileSync(pic, kPng);
  const gone = path.join(scratch, "gone.txt");

  await drop(host!, [doc, pic, folder, gone]);
  const cards = page.locator(".zv-shelf-card");
  await expect(cards).toHaveCount(3);
  await expect(page.locator(".zv-shelf-count")).toHaveText("3 staged");
  await expect(cards.nth(0)).toContainText("a folder");
  await expect(cards.nth(0)).toContainText("Folder");
  await expect(cards.nth(1).locator("img")).toHaveAttribute("src", /^data:image\/png;base64,iVBOR/);
  await expect(cards.nth(2)).toContainText("2.0 KB");
  // Saved by the native side with the drop.
  const saved = JSON.parse(readFileSync(path.join(host!.programDataDir, "state.json"), "utf8"));
  expect(saved.shelf_files.map((f: { name: string }) => f.name)).toEqual(["a folder", "pixel.png", "notes.txt"]);

  await page.getByRole("button", { name: "Copy All (Ctrl+V)" }).click();
  await expect
    .poll(() => xclipPaste("text/uri-list"))
    .toBe([folder, pic, doc].map((p) => "file://" + p.split("/").map(encodeURIComponent).join("/") + "\r\n").join(""));

  const log = process.env.ZIVO_FILE_MANAGER_LOG!;
  await cards.nth(2).getByRole("button", { name: "Reveal in Explorer" }).click();
  await expect.poll(() => readFileSync(log, "utf8")).toContain("ShowItems file://" + doc.split("/").map(encodeURIComponent).join("/"));
});

test("a note typed just before Zivo is killed is there after the restart", async ({ page }) => {
  test.setTimeout(90_000);
  const own = await startZivoHost({ files: { "state.json": kState } });
  const dataDir = own.dataDir;
  try {
    await openPanel(page, own);
    await page.getByRole("tab", { name: "Notes" }).click();
    const field = page.getByPlaceholder("Jot down a command, meeting note, link, or reminder…");
    await field.pressSequentially("kill -9 proof");
    // Each keystroke saves; once the file holds the last one, the save has returned.
    await expect.poll(() => readFileSync(path.join(own.programDataDir, "state.json"), "utf8")).toContain('"quick_note": "kill -9 proof"');
    process.kill(own.process.pid!, "SIGKILL");
    await own.stop({ keepData: true });
  } catch (err) {
    await own.stop();
    throw err;
  }
  const again = await startZivoHost({ dataDir });
  try {
    await openPanel(page, again);
    await page.getByRole("tab", { name: "Notes" }).click();
    await expect(page.getByPlaceholder("Jot down a command, meeting note, link, or reminder…")).toHaveValue("kill -9 proof");
  } finally {
    await again.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
});
