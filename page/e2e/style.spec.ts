// The Style tab's accent choice end to end: chosen in the panel, saved by the native side, and
// painted again after a restart on the same data.

import { expect, test, type Page } from "@playwright/test";
import { existsSync, mkdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { hover, openPage } from "./helpers/notchPage";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

const kScreensDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../build/test-logs/screens");
const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });

test.use({ viewport: { width: 780, height: 300 }, deviceScaleFactor: 2 });

let host: ZivoHost | null = null;

test.afterEach(async () => {
  await host?.stop();
  host = null;
});

function savedTheme(h: ZivoHost): any {
  const file = path.join(h.programDataDir, "state.json");
  if (!existsSync(file)) return null;
  try {
    return JSON.parse(readFileSync(file, "utf8")).theme ?? null;
  } catch {
    // Read between truncate and write: the next poll gets the whole file.
    return null;
  }
}

const accentVar = (page: Page) => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--zivo-accent").trim());

test("choosing Sky in the Style tab saves it, and a restart paints the page with it", async ({ page }) => {
  // Two starts of the native program in one test: give a busy machine room.
  test.setTimeout(90_000);
  host = await startZivoHost({ files: { "state.json": kAccepted } });
  await openPage(page, host);
  await hover(host, true);

  await page.getByRole("tab", { name: "Style" }).click();
  const accents = page.getByRole("group", { name: "Solid accents" });
  await expect(accents).toBeVisible();
  await expect(accents.getByRole("button", { name: "Emerald" })).toHaveAttribute("aria-pressed", "true");

  // Keyboard reachable: focus lands on a swatch and Enter chooses it.
  await accents.getByRole("button", { name: "Sky" }).focus();
  await page.keyboard.press("Enter");
  await expect.poll(() => savedTheme(host!)?.accent_color).toBe("#38BDF8");
  expect(savedTheme(host)?.accent_gradient).toBe(false);
  await expect(accents.getByRole("button", { name: "Sky" })).toHaveAttribute("aria-pressed", "true");
  await expect.poll(() => accentVar(page)).toBe("#38BDF8");

  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await page.waitForTimeout(500); // let the panel's spring come to rest
  mkdirSync(kScreensDir, { recursive: true });
  // The window is transparent; a desktop-like backdrop shows the panel as a user sees it.
  await page.evaluate(() =>
    document.querySelector<HTMLElement>("main.zivo-notch")!.style.setProperty("background", "linear-gradient(160deg, #3b4a66, #8a7f9c 60%, #c9b79c)"),
  );
  await page.screenshot({ path: path.join(kScreensDir, "style-accent.png"), animations: "disabled" });

  const dataDir = host.dataDir;
  await host.stop({ keepData: true });
  host = await startZivoHost({ dataDir });
  try {
    await openPage(page, host);
    await expect.poll(() => accentVar(page)).toBe("#38BDF8");
  } finally {
    await host.stop();
    host = null;
    // The first run's folder was kept for the restart; it is this test's to remove.
    rmSync(dataDir, { recursive: true, force: true });
  }
});
