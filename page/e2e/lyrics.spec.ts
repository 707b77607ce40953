// Synced lyrics end to end: a tagged track playing in mpv (MPRIS on the run's session bus), its LRC
// served by the loopback LRCLIB stand-in (scripts/fake-services.sh, started by the test peers).
// The pill shows each line when mpv reaches its timestamp; seeking moves the line; the floating
// card follows the same lines and docks back.

import { expect, test, type Page } from "@playwright/test";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });
// tests/data/lyrics/lyric_tone.lrc: "Line n" at 1 + 2 (n − 1) seconds.
const lineTime = (n: number) => 1 + 2 * (n - 1);
// Lines are 2 s apart: a lag this large means a wrong line, whatever the machine's load. The lag
// itself (aimed at under 150 ms) is printed, not asserted: a loaded CI machine only makes it slower.
const kWrongLineMs = 900;

let host: ZivoHost;
let folder: string;
let player: ChildProcess;

function mpv(method: string, ...args: string[]): string {
  return execFileSync("gdbus", ["call", "--session", "--dest", "org.mpris.MediaPlayer2.mpv", "--object-path", "/org/mpris/MediaPlayer2",
    "--method", method, "--", ...args], { encoding: "utf8" });
}

/** mpv's position in seconds and the wall-clock time it stood there (the middle of the call). */
function mpvPosition(): { secs: number; atMs: number } {
  const before = Date.now();
  const out = mpv("org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", "Position");
  const after = Date.now();
  return { secs: Number(/int64 (-?\d+)/.exec(out)![1]) / 1e6, atMs: (before + after) / 2 };
}

test.beforeAll(async () => {
  folder = mkdtempSync(path.join(tmpdir(), "zivo-e2e-lyrics-"));
  const file = path.join(folder, "lyric-tone.ogg");
  execFileSync("sox", ["-n", "--comment", "TITLE=Lyric Tone", "--add-comment", "ARTIST=Zivo Tester", file, "synth", "60", "sine", "520", "vol", "0.2"]);
  player = spawn("mpv", ["--no-config", "--script=/usr/lib/mpv-mpris/mpris.so", "--no-video", "--audio-display=no", "--ao=null",
    "--hr-seek=yes", "--keep-open=yes", "--no-terminal", file], { env: process.env, stdio: "ignore" });
  host = await startZivoHost({ files: { "state.json": kAccepted } });
});

test.afterAll(async () => {
  await host?.stop();
  if (player && player.exitCode === null && player.signalCode === null) {
    await new Promise<void>((resolve) => {
      player.once("exit", () => resolve());
      player.kill("SIGTERM");
    });
  }
  rmSync(folder, { recursive: true, force: true });
});

async function openNotch(page: Page): Promise<void> {
  // No offset: a line shows exactly at its timestamp.
  await page.addInitScript(() => localStorage.setItem("zivo_lyric_offset", "0"));
  await page.setViewportSize({ width: 780, height: 300 });
  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
}

test("the pill shows each line at its timestamp, and a seek moves it", async ({ page }) => {
  test.setTimeout(90_000);
  await openNotch(page);
  await expect(page.getByTestId("pill-line")).toHaveText(/^Line \d+$/, { timeout: 20_000 });

  // Every change of the pill's line, with the wall-clock time it happened in the page.
  await page.evaluate(() => {
    // The line shown now is where the record starts; only later entries are changes.
    const shown = document.querySelector('[data-testid="pill-line"]')?.textContent ?? "";
    const seen: Array<{ text: string; atMs: number }> = ((window as any).__lines = [{ text: shown, atMs: 0 }]);
    new MutationObserver(() => {
      const text = document.querySelector('[data-testid="pill-line"]')?.textContent ?? "";
      if (seen.at(-1)?.text !== text) seen.push({ text, atMs: Date.now() });
    }).observe(document.querySelector('[data-testid="pill"]')!, { subtree: true, childList: true, characterData: true });
  });
  // Where mpv stands against the wall clock, read while the lines change.
  const samples: Array<{ secs: number; atMs: number }> = [];
  const until = Date.now() + 9_000;
  while (Date.now() < until) {
    samples.push(mpvPosition());
    await page.waitForTimeout(250);
  }
  const changes: Array<{ text: string; atMs: number }> = await page.evaluate(() => (window as any).__lines);
  const lineChanges = changes.slice(1).filter((c) => /^Line \d+$/.test(c.text));
  expect(lineChanges.length).toBeGreaterThanOrEqual(3);
  const lags: string[] = [];
  for (const change of lineChanges) {
    const n = Number(change.text.slice(5));
    // mpv's position at the moment of the change, from the nearest reading.
    const nearest = samples.reduce((a, b) => (Math.abs(b.atMs - change.atMs) < Math.abs(a.atMs - change.atMs) ? b : a));
    const position = nearest.secs + (change.atMs - nearest.atMs) / 1000;
    const lagMs = (position - lineTime(n)) * 1000;
    lags.push(`${change.text} ${lagMs.toFixed(0)} ms`);
    expect(Math.abs(lagMs), `${change.text} at ${position.toFixed(3)} s`).toBeLessThan(kWrongLineMs);
  }

  console.log(`pill line against mpv: ${lags.join(", ")}`);

  // Seek mpv to 30 s: line 15 starts at 29 s.
  mpv("org.mpris.MediaPlayer2.Player.Seek", String(Math.round((30 - mpvPosition().secs) * 1e6)));
  await expect(page.getByTestId("pill-line")).toHaveText(/^Line 1[56]$/, { timeout: 6_000 });
});

test("the lyrics float into their own window, follow the same lines and dock back", async ({ page, context }) => {
  test.setTimeout(60_000);
  // Back to the start and playing, whatever the first test left.
  mpv("org.mpris.MediaPlayer2.Player.Seek", String(-Math.round(mpvPosition().secs * 1e6)));
  mpv("org.mpris.MediaPlayer2.Player.Play");
  await openNotch(page);
  await expect(page.getByTestId("pill-line")).toHaveText(/^Line \d+$/, { timeout: 20_000 });

  // Drag the lyric pill down: released beyond 38 px it tears off.
  const pill = (await page.getByTestId("pill").boundingBox())!;
  await page.mouse.move(pill.x + pill.width / 2, pill.y + pill.height / 2);
  await page.mouse.down();
  await page.mouse.move(pill.x + pill.width / 2, pill.y + pill.height / 2 + 30, { steps: 4 });
  await page.mouse.move(pill.x + pill.width / 2, pill.y + pill.height / 2 + 60, { steps: 4 });
  await page.mouse.up();

  const lyricsWindow = async () =>
    ((await (await fetch(host.base + "debug/windows")).json()).windows as Array<{ label: string; visible: boolean; width: number }>).find(
      (w) => w.label === "lyrics",
    );
  await expect.poll(async () => (await lyricsWindow())?.visible, { timeout: 10_000 }).toBe(true);

  const card = await context.newPage();
  await card.setViewportSize({ width: 390, height: 186 });
  await card.goto(host.base + "index.html?window=lyrics");
  await expect(card.getByTestId("floating-title")).toHaveText("Lyric Tone", { timeout: 10_000 });
  // The card's current line is the one mpv is at, give or take a line change in between.
  const current = card.locator('[data-current="true"]');
  await expect(current).toHaveText(/^Line \d+$/, { timeout: 10_000 });
  const onCard = Number((await current.textContent())!.slice(5));
  const atMpv = Math.floor((mpvPosition().secs - 1) / 2) + 1;
  expect(Math.abs(onCard - atMpv)).toBeLessThanOrEqual(1);

  // A size preset resizes the window record.
  await card.getByRole("button", { name: "L", exact: true }).click();
  await expect.poll(async () => (await lyricsWindow())?.width).toBe(500);

  await card.getByRole("button", { name: "Dock", exact: true }).click();
  await expect.poll(lyricsWindow, { timeout: 5_000 }).toBeUndefined();
  // Back in the notch: the pill shows the lyrics again.
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "activity-lyric");
  await card.close();
});
