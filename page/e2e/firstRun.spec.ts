// First start end to end: the terms peek, the consent overlay at its native hit box, accepting,
// the quick guide, a restart that shows neither, and declining that ends the program.
import { expect, test, type Page } from "@playwright/test";
import { existsSync, mkdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

const screens = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../build/test-logs/screens");

test.use({ viewport: { width: 780, height: 300 }, deviceScaleFactor: 2 });

let host: ZivoHost | null = null;

test.afterEach(async () => {
  await host?.stop();
  host = null;
});

function stateDoc(h: ZivoHost): any {
  const file = path.join(h.programDataDir, "state.json");
  if (!existsSync(file)) return null;
  try {
    return JSON.parse(readFileSync(file, "utf8"));
  } catch {
    // Caught between truncate and write: the next poll reads the whole file.
    return null;
  }
}

/** What the native hover watcher would say, sent through the page's own bridge route. */
async function hover(page: Page, over: boolean) {
  const status = await page.evaluate(async (payload) => {
    const res = await fetch("bridge/emit", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ emit: "zivo://hover", payload, label: "main" }),
    });
    return res.status;
  }, over);
  expect(status).toBe(204);
}

async function mainAttached(page: Page): Promise<boolean> {
  const res = await page.request.get(host!.base + "debug/windows");
  const windows: { label: string; attached: boolean }[] = (await res.json()).windows ?? [];
  return windows.some((w) => w.label === "main" && w.attached);
}

async function nativeHitBox(page: Page): Promise<unknown> {
  const res = await page.request.get(host!.base + "debug/windows");
  return (await res.json()).app?.notch_hit_box ?? null;
}

async function screenshot(page: Page, name: string) {
  mkdirSync(screens, { recursive: true });
  // The window is transparent; a desktop-coloured backdrop shows the pill as a user sees it.
  // Set on the page's root element through its style object (the content security policy refuses
  // injected style tags).
  await page.evaluate(() =>
    (document.querySelector<HTMLElement>("main") ?? document.documentElement).style.setProperty(
      "background",
      "linear-gradient(160deg, #334155, #1e293b)",
    ),
  );
  await page.screenshot({ path: path.join(screens, name), animations: "disabled" });
}

const consent = (page: Page) => page.getByRole("dialog", { name: "Privacy Notice & License Agreement (EULA)" });

test("first start: terms peek, consent at 492 × 274, accept, guide, skip, and a restart shows neither", async ({ page }) => {
  // Two starts of the native program in one test: give a busy machine room.
  test.setTimeout(90_000);
  host = await startZivoHost();
  expect(existsSync(path.join(host.programDataDir, "state.json"))).toBe(false);
  await page.goto(host.url);
  await expect(page.getByText("Privacy Notice & Terms")).toBeVisible();
  await expect.poll(() => mainAttached(page)).toBe(true);

  await hover(page, true);
  const dialog = consent(page);
  await expect(dialog).toBeVisible();
  await expect.poll(() => nativeHitBox(page)).toEqual({ x: 144, y: 0, width: 492, height: 274, radius: 22 });
  await page.waitForTimeout(600); // let the spring come to rest for the picture
  await screenshot(page, "firstrun-consent.png");

  const accept = dialog.getByRole("button", { name: "Accept & Continue" });
  await expect(accept).toBeDisabled();
  await dialog.getByText("I have read and agree to the Zivo Privacy Notice & EULA").click();
  await expect(accept).toBeEnabled();
  await accept.click();
  await expect.poll(() => stateDoc(host!)?.has_accepted_eula).toBe(true);

  const guide = page.getByRole("dialog", { name: "Hover the top pill — or scroll directly on it" });
  await expect(guide).toBeVisible();
  await expect(consent(page)).toHaveCount(0);
  await page.waitForTimeout(600);
  await screenshot(page, "firstrun-guide.png");

  await guide.getByRole("button", { name: "Next" }).click();
  await expect(page.getByText("Step 2 of 4 · Dynamic Taskbar")).toBeVisible();
  await page.getByRole("button", { name: "Skip" }).click();
  await expect.poll(() => stateDoc(host!)?.has_seen_guide).toBe(true);
  await expect(page.getByRole("tablist", { name: "Panel tabs" })).toBeVisible();
  // Skipping leaves the active tab where it was.
  await expect(page.getByRole("tab", { selected: true })).toHaveAttribute("data-tab", "home");
  expect(stateDoc(host)?.has_accepted_eula).toBe(true);
  await page.waitForTimeout(600);
  await screenshot(page, "firstrun-after-guide-panel.png");

  const dataDir = host.dataDir;
  await host.stop({ keepData: true });
  host = await startZivoHost({ dataDir });
  try {
    await page.goto(host.url);
    // A hover sent before the page has loaded and attached its event stream would be lost.
    await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
    await expect.poll(() => mainAttached(page)).toBe(true);
    await hover(page, true);
    await expect(page.getByRole("tablist", { name: "Panel tabs" })).toBeVisible();
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await expect(page.getByText("Privacy Notice & Terms")).toHaveCount(0);
    await expect(page.getByText("Zivo Ready — Hover Here")).toHaveCount(0);
  } finally {
    await host.stop();
    host = null;
    // The first run's folder was kept for the restart; it is this test's to remove.
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test("Decline & Exit ends the native program cleanly without accepting", async ({ page }) => {
  host = await startZivoHost();
  const child = host.process;
  const exited = new Promise<number | null>((resolve) => {
    if (child.exitCode !== null) resolve(child.exitCode);
    else child.once("exit", (code) => resolve(code));
  });
  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
  await expect.poll(() => mainAttached(page)).toBe(true);
  await hover(page, true);
  await consent(page).getByRole("button", { name: "Decline & Exit" }).click();
  expect(await exited).toBe(0);
  expect(stateDoc(host)?.has_accepted_eula ?? false).toBe(false);
  expect(stateDoc(host)?.has_seen_guide ?? false).toBe(false);
});
