// The overlay's native decisions end to end: the browser host's scripted pointer, keys and
// foreground window drive the real overlay watcher, and the page and the window records follow.
import { expect, test, type Page } from "@playwright/test";
import {
  debugWindows,
  notchWindow,
  pageEvents,
  recordPageEvents,
  setForeground,
  setKeys,
  setPointer,
  watcherTicks,
} from "./helpers/overlayHooks";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

// The notch window sits at x 570 on the 1920-pixel screen; its pill is centred at x 960.
const kOverPill = { x: 960, y: 10 };
const kAway = { x: 960, y: 700 };
const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });

let host: ZivoHost;

test.beforeEach(async () => {
  host = await startZivoHost({ testHooks: true, files: { "state.json": kAccepted } });
});

test.afterEach(async () => {
  await host.stop();
});

async function openNotch(page: Page): Promise<void> {
  await recordPageEvents(page);
  await page.setViewportSize({ width: 780, height: 300 });
  await page.goto(host.url);
  // Events sent before the page's stream is attached would not reach it.
  await expect.poll(async () => (await notchWindow(host))?.attached).toBe(true);
}

async function app(): Promise<Record<string, any>> {
  return (await debugWindows(host)).app;
}

/** The state document's copy of gaming mode; only set_gaming_mode may change it. */
async function documentGamingMode(page: Page): Promise<unknown> {
  return page.evaluate(async () => {
    const res = await fetch("bridge/call", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ id: 1, cmd: "get_persisted_state" }),
    });
    return (await res.json()).value.taskbar.gaming_mode;
  });
}

test("the pointer over the pill hovers the notch and makes it take the cursor @wine", async ({ page }) => {
  await openNotch(page);
  expect((await notchWindow(host))?.click_through).toBe(true);

  await setPointer(host, kOverPill);
  await expect.poll(() => pageEvents(page, "zivo://hover")).toEqual([true]);
  expect((await app()).hover).toBe(true);
  await expect.poll(async () => (await notchWindow(host))?.click_through).toBe(false);

  await setPointer(host, kAway);
  await expect.poll(() => pageEvents(page, "zivo://hover")).toEqual([true, false]);
  expect((await app()).hover).toBe(false);
  await expect.poll(async () => (await notchWindow(host))?.click_through).toBe(true);
});

test("Alt then G toggles gaming mode once per press and tells the page @wine", async ({ page }) => {
  await openNotch(page);
  await setKeys(host, { alt: true });
  await watcherTicks(host);
  await setKeys(host, { g: true });
  await expect.poll(() => pageEvents(page, "zivo://gaming-mode")).toEqual([true]);
  expect((await app()).gaming_mode).toBe(true);
  expect(await documentGamingMode(page)).toBe(false);

  // Holding G repeats nothing; releasing and pressing again switches back.
  await setKeys(host, { g: false });
  await watcherTicks(host);
  await setKeys(host, { g: true });
  await expect.poll(() => pageEvents(page, "zivo://gaming-mode")).toEqual([true, false]);
  expect((await app()).gaming_mode).toBe(false);
});

test("an idle notch sleeps about 6.45 s after the pointer leaves, shows the peek pill and wakes at the band @wine", async ({
  page,
}) => {
  test.setTimeout(process.env.ZIVO_WRAPPER ? 120_000 : 40_000);
  await openNotch(page);
  await setPointer(host, kOverPill);
  await expect.poll(async () => (await app()).hover).toBe(true);

  await setPointer(host, kAway);
  const left = Date.now();
  await expect.poll(async () => (await app()).notch_asleep, { timeout: 15_000 }).toBe(true);
  // Six whole idle seconds plus the 450 ms settle, never sooner.
  expect(Date.now() - left).toBeGreaterThanOrEqual(6000);

  const asleep = await debugWindows(host);
  const notch = asleep.windows.find((w) => w.label === "main")!;
  expect(notch.visible).toBe(false);
  expect(notch.asleep).toBe(true);
  expect(notch.click_through).toBe(true);
  expect(asleep.pill.notch).toMatchObject({ shown: true, x: 912, y: 0, width: 96, height: 8 });

  // The wake band: the top 14 pixels of the window's middle columns.
  await setPointer(host, { x: 960, y: 14 });
  await expect.poll(async () => (await app()).notch_asleep).toBe(false);
  const awake = await debugWindows(host);
  expect(awake.windows.find((w) => w.label === "main")!.visible).toBe(true);
  expect(awake.pill.notch.shown).toBe(false);
});

test("a game in front turns gaming mode on and off again when it leaves", async ({ page }) => {
  await openNotch(page);
  await setForeground(host, { process_name: "valorant", full_screen: true });
  await expect.poll(() => pageEvents(page, "zivo://gaming-mode")).toEqual([true]);
  expect(await documentGamingMode(page)).toBe(false);
  await expect.poll(() => pageEvents(page, "zivo://app-context")).toContainEqual({ mode: "game", app_name: "Valorant" });

  await setForeground(host, null);
  await expect.poll(() => pageEvents(page, "zivo://gaming-mode")).toEqual([true, false]);
  expect((await app()).gaming_mode).toBe(false);
});

test("a right-aligned notch moves its window and the hover follows it", async ({ page }) => {
  await openNotch(page);
  const moved = await page.evaluate(async () => {
    const res = await fetch("bridge/call", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ id: 1, cmd: "set_notch_position", args: { align: "right" } }),
    });
    return res.json();
  });
  expect(moved).toEqual({ id: 1, ok: true, value: null });
  expect(await notchWindow(host)).toMatchObject({ x: 995, y: 0, width: 780, height: 300 });

  // The pill now sits at 995 + 390.
  await setPointer(host, { x: 1385, y: 10 });
  await expect.poll(() => pageEvents(page, "zivo://hover")).toEqual([true]);
});

test("without --test-hooks there is no scripted input and no overlay watcher", async () => {
  const plain = await startZivoHost({ files: { "state.json": kAccepted } });
  try {
    const res = await fetch(plain.base + "test/pointer", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(kOverPill),
    });
    expect(res.status).toBe(404);
    const debug = await debugWindows(plain);
    expect(debug.app.overlay_watcher).toBe(false);
    expect(debug).not.toHaveProperty("input");
  } finally {
    await plain.stop();
  }
});
