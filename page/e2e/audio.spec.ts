// Sound end to end: the real browser host on the run's PulseAudio, Chromium, mpv playing into the
// default sink and pactl on the side. One host for the file; each test puts the sink back as it was.

import { expect, test, type Page } from "@playwright/test";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

// Opening on click only, so the pointer can rest on the collapsed pill to use its wheel.
const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true, theme: { open_trigger: "click" } });

let host: ZivoHost;
let work: string;
const players: ChildProcess[] = [];

test.beforeAll(async () => {
  host = await startZivoHost({ files: { "state.json": kAccepted } });
  work = mkdtempSync(path.join(tmpdir(), "zivo-e2e-audio-"));
});

test.afterAll(async () => {
  await host.stop();
  rmSync(work, { recursive: true, force: true });
});

test.afterEach(() => {
  for (const player of players.splice(0)) if (player.pid !== undefined && player.exitCode === null) process.kill(player.pid, "SIGTERM");
  pactl("set-default-sink", "zivo_a");
  pactl("set-sink-volume", "zivo_a", "100%");
  pactl("set-sink-mute", "zivo_a", "0");
});

function pactl(...args: string[]): string {
  return execFileSync("pactl", args, { encoding: "utf8" });
}

/** A tagged track of pink noise swelling twice a second: every band moves. */
function makeTrack(): string {
  const file = path.join(work, "swell.ogg");
  execFileSync("sox", ["-n", "-r", "48000", "-c", "2", "--comment", "TITLE=Swell", "--add-comment", "ARTIST=Zivo Tests", file,
    "synth", "30", "pinknoise", "vol", "0.6", "tremolo", "2", "90"]);
  return file;
}

function play(file: string): void {
  const player = spawn("mpv", ["--no-config", "--script=/usr/lib/mpv-mpris/mpris.so", "--no-video", "--no-terminal", "--ao=pulse", file], {
    stdio: "ignore",
  });
  players.push(player);
}

async function openNotch(page: Page): Promise<void> {
  await page.setViewportSize({ width: 780, height: 300 });
  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
}

async function call(page: Page, cmd: string, args: unknown): Promise<{ ok: boolean; value?: unknown; error?: string }> {
  return page.evaluate(
    async ({ cmd, args }) => (await fetch("bridge/call", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ id: 1, cmd, args }) })).json(),
    { cmd, args },
  );
}

function barScales(page: Page): Promise<number[]> {
  return page.locator("[data-testid=pill] [data-testid=live-bars] > span").evaluateAll((bars) =>
    bars.map((bar) => Number(/scaleY\(([\d.]+)\)/.exec((bar as HTMLElement).style.transform)?.[1] ?? 0)),
  );
}

test("a track playing in mpv moves the live bars in the pill", async ({ page }) => {
  await openNotch(page);
  play(makeTrack());
  // The media half announces the playing track itself; saying it here too keeps this test about the bars.
  await page.evaluate(() =>
    fetch("bridge/emit", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({
        emit: "zivo://media",
        payload: { has_session: true, title: "Swell", artist: "Zivo Tests", album: "", source_app: "mpv", is_playing: true,
          position_secs: 0, duration_secs: 30, thumbnail_data_url: null, available_sessions: [], locked_source: null },
      }),
    }),
  );
  await expect(page.locator("[data-testid=pill] [data-testid=live-bars]")).toBeVisible();
  const seen = new Set<string>();
  let tallest = 0;
  await expect
    .poll(async () => {
      const scales = await barScales(page);
      seen.add(scales.map((s) => s.toFixed(2)).join(" "));
      tallest = Math.max(tallest, ...scales);
      return seen.size >= 6 && tallest > 0.5;
    }, { timeout: 20_000, intervals: [150] })
    .toBe(true);
});

test("the wheel over the pill sets the sound server's volume, and a mute made elsewhere peeks", async ({ page }) => {
  pactl("set-sink-volume", "zivo_a", "50%");
  await openNotch(page);
  const pill = page.getByTestId("pill");
  await expect.poll(async () => (await call(page, "get_audio_state", {})).value).toMatchObject({ master_volume: 0.5 });
  await pill.hover();
  await page.mouse.wheel(0, -100);
  await expect.poll(() => pactl("get-sink-volume", "zivo_a")).toContain("55%");
  await expect(pill).toContainText("55%");

  pactl("set-sink-mute", "zivo_a", "1");
  await expect(pill).toContainText("Muted", { timeout: 8000 });
});

test("bad audio input gets a readable refusal and the host keeps answering", async ({ page }) => {
  await openNotch(page);
  const notNumber = await call(page, "set_volume", { level: "loud" });
  expect(notNumber.ok).toBe(false);
  expect(notNumber.error).toContain("`level`");
  expect(await call(page, "set_volume", { level: 7 })).toEqual({ id: 1, ok: true, value: null });
  expect(pactl("get-sink-volume", "zivo_a")).toContain("100%");
  expect(await call(page, "set_audio_output_device", { deviceId: "no_such_sink" })).toEqual({
    id: 1, ok: false, error: "Failed to switch audio device (0x00000005)",
  });
  expect(pactl("get-default-sink").trim()).toBe("zivo_a");
  const devices = await call(page, "get_audio_output_devices", {});
  expect(devices.value).toEqual([
    { id: "zivo_a", name: "Zivo_Speakers", is_default: true },
    { id: "zivo_b", name: "Zivo_Headphones", is_default: false },
  ]);
});
