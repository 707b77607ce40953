// The notch page through the real native browser host: the pill's states as pictures, a peek held
// back by the open panel, and the hit box the native side ends up with.

import { expect, test, type Page } from "@playwright/test";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

const kScreensDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../build/test-logs/screens");
const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });

let host: ZivoHost;

test.beforeEach(async () => {
  host = await startZivoHost({ files: { "state.json": kAccepted } });
});

test.afterEach(async () => {
  await host.stop();
});

/** Sends an event through the host's bus, exactly as a page would: every window receives it. */
async function emit(event: string, payload: unknown): Promise<void> {
  const res = await fetch(host.base + "bridge/emit", {
    method: "POST",
    headers: { "Content-Type": "application/json", Origin: new URL(host.url).origin },
    body: JSON.stringify({ emit: event, payload, label: "e2e" }),
  });
  expect(res.status).toBeLessThan(300);
}

async function nativeHitBox(): Promise<{ x: number; y: number; width: number; height: number; radius: number }> {
  const res = await fetch(host.base + "debug/windows");
  return (await res.json()).app.notch_hit_box;
}

/** The native media duty sends its own first state a few seconds after start: made-up media goes after it. */
async function nativeMediaSent(): Promise<boolean> {
  const res = await fetch(host.base + "debug/windows");
  return (await res.json()).app.media?.emitted === true;
}

async function openNotch(page: Page): Promise<void> {
  await page.setViewportSize({ width: 780, height: 300 });
  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
  // A desktop-like backdrop so the black pill reads in the pictures; the real window is transparent.
  await page.evaluate(() =>
    document.querySelector<HTMLElement>("main.zivo-notch")!.style.setProperty("background", "linear-gradient(160deg, #3b4a66, #8a7f9c 60%, #c9b79c)"),
  );
}

/** Waits for the spring to settle on the target size, then stores a picture of the window. */
async function shot(page: Page, name: string, width: number, height: number): Promise<void> {
  const pill = page.getByTestId("pill");
  await expect
    .poll(async () => pill.evaluate((el) => [Math.round(el.getBoundingClientRect().width), Math.round(el.getBoundingClientRect().height)]))
    .toEqual([width, height]);
  // The native side tests the pointer against exactly the box the page draws.
  const rect = await pill.evaluate((el) => el.getBoundingClientRect().toJSON());
  await expect
    .poll(nativeHitBox)
    .toMatchObject({ x: Math.round(rect.x), y: 0, width: Math.round(rect.width), height: Math.max(14, Math.round(rect.height)) });
  await page.waitForTimeout(250);
  mkdirSync(kScreensDir, { recursive: true });
  await page.screenshot({ path: path.join(kScreensDir, `${name}.png`) });
}

const kTrack = {
  has_session: true,
  title: "Midnight City",
  artist: "M83",
  album: "Hurry Up, We're Dreaming",
  source_app: "spotify.exe",
  is_playing: true,
  position_secs: 74,
  duration_secs: 243,
  thumbnail_data_url: null,
  available_sessions: [],
  locked_source: null,
};

const kPeeks: Array<[string, string, unknown, number, number]> = [
  ["peek-power", "zivo://power-toast", { charging: true, battery_percent: 82, has_battery: true }, 328, 44],
  ["peek-clipboard", "zivo://clipboard-toast", { id: "c1", content: "x", preview: "https://example.com/docs", is_secret: false, char_count: 24, timestamp: 1 }, 328, 44],
  ["peek-shelf", "zivo://shelf-updated", [{ id: "f", path: "/tmp/report.pdf", name: "report.pdf", ext: "pdf", size_bytes: 1, is_dir: false, preview_data_url: null }], 328, 44],
  ["peek-startup", "zivo://startup-changed", true, 328, 44],
  ["peek-gaming", "zivo://gaming-mode", true, 328, 44],
  ["peek-winnotif", "zivo://win-notif", { id: 7, app_name: "Discord", title: "Ana Souza", body: "are we still on for 8?", timestamp: 1 }, 376, 64],
  ["peek-update", "zivo://update-available", { current_version: "1.0.28", latest_version: "1.1.0", update_available: true, notes: "", download_url: null, sha256: null }, 376, 64],
];

test("pictures of the resting, activity, tucked and expanded pill", async ({ page }) => {
  await openNotch(page);
  await shot(page, "resting", 136, 24);
  expect(await nativeHitBox()).toEqual({ x: 322, y: 0, width: 136, height: 24, radius: 12 });

  await expect.poll(nativeMediaSent, { timeout: 10_000 }).toBe(true);
  await emit("zivo://media", kTrack);
  await expect(page.getByTestId("pill-line")).toHaveText("Midnight City · M83");
  // The lyric pill's width comes from measuring the line in the page's font: take it from the hit box.
  await expect.poll(async () => (await nativeHitBox()).height).toBe(30);
  const lyric = await nativeHitBox();
  expect(lyric.width).toBeGreaterThanOrEqual(220);
  expect(lyric.width).toBeLessThanOrEqual(636);
  await shot(page, "activity-lyric", lyric.width, 30);

  await emit("zivo://media", { ...kTrack, is_playing: false });
  await emit("zivo://win-notif-list", []);
  await emit("zivo://update-available", { current_version: "1.0.28", latest_version: "1.1.0", update_available: true, notes: "", download_url: null, sha256: null });
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "peek");
  await page.getByRole("button", { name: "Dismiss" }).click();
  // The click brought the pointer over the pill, which opens it: leave again.
  await page.mouse.move(10, 290);
  await shot(page, "activity", 224, 28);

  await emit("zivo://fullscreen", true);
  await shot(page, "tucked", 96, 8);
  await expect.poll(nativeHitBox).toEqual({ x: 342, y: 0, width: 96, height: 14, radius: 6 });
  await emit("zivo://fullscreen", false);

  await emit("zivo://click", true);
  // Eight dock entries are enabled by default: 418 + 8 × 28 = 642.
  await shot(page, "expanded-home", 642, 274);
  await expect.poll(nativeHitBox).toEqual({ x: 69, y: 0, width: 642, height: 274, radius: 22 });
});

test("pictures of every peek kind", async ({ page }) => {
  await openNotch(page);
  for (const [name, event, payload, width, height] of kPeeks) {
    await emit(event, payload);
    await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "peek");
    await shot(page, name, width, height);
    if (event === "zivo://gaming-mode") await emit(event, false);
  }
});

test("a first start shows the licence reminder, and the consent overlay fills the panel", async ({ page }) => {
  await host.stop();
  host = await startZivoHost();
  await openNotch(page);
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "peek");
  await expect(page.getByTestId("peek")).toContainText("Privacy Notice & Terms");
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "eula", { timeout: 8000 });
  await shot(page, "eula-reminder", 188, 26);
  await emit("zivo://click", true);
  await shot(page, "expanded-consent", 492, 274);
  await expect.poll(nativeHitBox).toEqual({ x: 144, y: 0, width: 492, height: 274, radius: 22 });
});

test("pictures of the idle eye styles", async ({ page }) => {
  await openNotch(page);
  for (const style of ["sixeyes", "cursed", "crimson", "cyber", "clock"]) {
    // A state-sync changes only this page's copy: nothing is saved.
    await emit("zivo://state-sync", { has_accepted_eula: true, has_seen_guide: true, theme: { eye_style: style } });
    await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "resting");
    await shot(page, `eyes-${style}`, 136, 24);
  }
});

test("a peek that arrives while the panel is open shows after it closes", async ({ page }) => {
  await openNotch(page);
  await emit("zivo://click", true);
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "expanded");

  await emit("zivo://clipboard-toast", { id: "c2", content: "hello", preview: "hello", is_secret: false, char_count: 5, timestamp: 1 });
  await page.waitForTimeout(300);
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "expanded");
  await expect(page.getByTestId("peek")).toHaveCount(0);

  await emit("zivo://hover", false);
  await expect(page.getByTestId("peek")).toHaveAttribute("data-kind", "clipboard");
  await expect(page.getByTestId("peek")).toContainText("Copied to Zivo");
  await expect.poll(nativeHitBox).toEqual({ x: 226, y: 0, width: 328, height: 44, radius: 20 });
  await expect(page.getByTestId("pill")).toHaveAttribute("data-state", "resting", { timeout: 5000 });
});
