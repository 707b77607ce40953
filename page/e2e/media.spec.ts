// Media end to end: tagged tracks playing in a real mpv (with its MPRIS plugin) on the run's
// session bus show in the pill, and the Home card's buttons drive that mpv through the native
// side. mpv plays to its null output, so the run's sound server stays quiet.

import { expect, test, type Page } from "@playwright/test";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });
// A 1 x 1 red PNG.
const kCoverBase64 = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
const here = path.dirname(fileURLToPath(import.meta.url));
const kOddPlayer = path.resolve(here, "../../tests/helpers/odd_mpris_player.py");
const kScreensDir = path.resolve(here, "../../build/test-logs/screens");

let host: ZivoHost;
let folder: string;
const players: ChildProcess[] = [];

function track(title: string, hz: number): string {
  const file = path.join(folder, `${title}.ogg`);
  execFileSync("sox", ["-n", "--comment", `TITLE=${title}`, "--add-comment", "ARTIST=Zivo Tester", "--add-comment", "ALBUM=Test Tones",
    file, "synth", "60", "sine", String(hz), "vol", "0.3"]);
  return file;
}

function startPlayer(command: string, args: string[]): void {
  players.push(spawn(command, args, { env: process.env, stdio: "ignore" }));
}

/** mpv's own answer over D-Bus, to show a click reached the player and not just the page. */
function mpvProperty(name: string): string {
  return execFileSync("gdbus", ["call", "--session", "--dest", "org.mpris.MediaPlayer2.mpv", "--object-path", "/org/mpris/MediaPlayer2",
    "--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", name], { encoding: "utf8" });
}

test.beforeAll(async () => {
  folder = mkdtempSync(path.join(tmpdir(), "zivo-e2e-media-"));
  const one = track("Sine One", 440);
  const two = track("Sine Two", 660);
  writeFileSync(path.join(folder, "cover.png"), Buffer.from(kCoverBase64, "base64"));
  startPlayer("mpv", ["--no-config", "--script=/usr/lib/mpv-mpris/mpris.so", "--no-video", "--audio-display=no", "--ao=null",
    "--hr-seek=yes", "--keep-open=yes", "--no-terminal", one, two]);
  host = await startZivoHost({ files: { "state.json": kAccepted } });
});

test.afterAll(async () => {
  await host?.stop();
  await Promise.all(
    players.map(
      (p) =>
        new Promise<void>((resolve) => {
          if (p.exitCode !== null || p.signalCode !== null) return resolve();
          p.once("exit", () => resolve());
          p.kill("SIGTERM");
        }),
    ),
  );
  rmSync(folder, { recursive: true, force: true });
});

async function openNotch(page: Page): Promise<void> {
  await page.setViewportSize({ width: 780, height: 300 });
  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
}

test("a tagged track playing in mpv shows its title and artist in the pill", async ({ page }) => {
  await openNotch(page);
  await expect(page.getByTestId("pill-line")).toHaveText("Sine One · Zivo Tester", { timeout: 15_000 });
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "activity-lyric");
  // The page may show the track from get_media_snapshot before the loop's media duty has run.
  await expect
    .poll(async () => (await (await fetch(host.base + "debug/windows")).json()).app.media_playing, { timeout: 10_000 })
    .toBe(true);
});

test("the Home card's buttons control mpv", async ({ page }) => {
  // Paused, the loop looks at the player every 3.6 s; each step below may wait for that.
  test.setTimeout(60_000);
  await openNotch(page);
  await expect(page.getByTestId("pill-line")).toHaveText("Sine One · Zivo Tester", { timeout: 15_000 });
  await page.getByTestId("pill").click();
  const card = page.getByRole("region", { name: /^Now playing/ });
  await expect(card.getByTestId("media-title")).toHaveText("Sine One");
  await expect(card.getByTestId("media-artist")).toHaveText("Zivo Tester");
  await expect(card.getByTestId("media-art")).toHaveAttribute("src", `data:image/png;base64,${kCoverBase64}`);
  mkdirSync(kScreensDir, { recursive: true });
  await page.screenshot({ path: path.join(kScreensDir, "home-now-playing.png") });

  await card.getByRole("button", { name: "Pause" }).click();
  await expect(card.getByRole("button", { name: "Play" })).toBeVisible();
  expect(mpvProperty("PlaybackStatus")).toContain("Paused");

  // Half-way along the 60-second bar.
  const bar = card.getByRole("slider", { name: "Seek track" });
  const box = (await bar.boundingBox())!;
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  // Paused, the loop looks every 3.6 s.
  await expect(card.getByTestId("media-elapsed")).toHaveText(/^00:(29|30|31)$/, { timeout: 10_000 });
  const micros = Number(/int64 (\d+)/.exec(mpvProperty("Position"))![1]);
  expect(Math.abs(micros - 30_000_000)).toBeLessThan(1_500_000);

  await card.getByRole("button", { name: "Next" }).click();
  await expect(card.getByTestId("media-title")).toHaveText("Sine Two", { timeout: 10_000 });
  await card.getByRole("button", { name: "Previous" }).click();
  await expect(card.getByTestId("media-title")).toHaveText("Sine One", { timeout: 10_000 });
  await card.getByRole("button", { name: "Play" }).click();
  await expect(card.getByRole("button", { name: "Pause" })).toBeVisible({ timeout: 10_000 });
  expect(mpvProperty("PlaybackStatus")).toContain("Playing");
});

test("the source picker switches to another player and back", async ({ page }) => {
  startPlayer("/usr/bin/python3", [kOddPlayer]);
  await openNotch(page);
  await page.getByTestId("pill").click();
  const card = page.getByRole("region", { name: /^Now playing/ });
  const other = card.getByTitle("Switch & stick to Oddplayer");
  await expect(other).toBeVisible({ timeout: 15_000 });
  await other.click();
  await expect(card.getByTestId("media-artist")).toHaveText("Odd Artist");
  await expect(card.getByTestId("media-source")).toHaveAttribute("title", "Locked to oddplayer (click to unlock Auto)");
  await card.getByTitle("Switch & stick to MPV").click();
  await expect(card.getByTestId("media-title")).toHaveText("Sine One");
});
