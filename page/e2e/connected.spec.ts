// Weather, the calendar feed and self-update end to end: the real program against the loopback
// stand-ins of their services (scripts/fake-services.sh, started with the test peers).

import { expect, test, type Page } from "@playwright/test";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startZivoHost, zivoExe, type ZivoHost } from "./helpers/zivoHost";

test.use({ viewport: { width: 780, height: 300 } });

const fake = () => {
  const base = process.env.ZIVO_FAKE_HTTP;
  if (!base) throw new Error("ZIVO_FAKE_HTTP missing: the test peers start the fake services");
  return base;
};

let host: ZivoHost | null = null;
let scratch: string | null = null;

test.afterEach(async () => {
  await host?.stop();
  host = null;
  if (scratch) rmSync(scratch, { recursive: true, force: true });
  scratch = null;
});

function stateWith(widgets: object, updater?: object): string {
  const dock = ["media", "weather", "calendar", "style", "system"].map((id) => ({ id, enabled: true }));
  return JSON.stringify({ has_accepted_eula: true, has_seen_guide: true, widgets: { dock_items: dock, ...widgets }, ...(updater ? { updater } : {}) });
}

async function emit(h: ZivoHost, event: string, payload: unknown): Promise<void> {
  const res = await fetch(h.base + "bridge/emit", {
    method: "POST",
    headers: { "Content-Type": "application/json", Origin: new URL(h.url).origin },
    body: JSON.stringify({ emit: event, payload, label: "e2e" }),
  });
  expect(res.status).toBeLessThan(300);
}

async function openPage(page: Page, h: ZivoHost, url = h.url): Promise<void> {
  await page.goto(url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
  await expect
    .poll(async () => {
      const windows: { label: string; attached: boolean }[] = (await (await fetch(h.base + "debug/windows")).json()).windows ?? [];
      return windows.some((w) => w.label === "main" && w.attached);
    })
    .toBe(true);
}

async function openTab(page: Page, h: ZivoHost, name: string): Promise<void> {
  await emit(h, "zivo://hover", true);
  await page.getByRole("tab", { name }).click();
}

test("the weather tab shows the fake city's conditions and hours", async ({ page }) => {
  host = await startZivoHost({ files: { "state.json": stateWith({ weather_city: "Fakeville", weather_unit: "C" }) } });
  await openPage(page, host);
  await openTab(page, host, "Weather");
  const tab = page.getByRole("region", { name: "Weather" });
  await expect(tab).toContainText("31°C");
  await expect(tab).toContainText("Partly Cloudy");
  await expect(tab).toContainText("Fakeville, Testland");
  await expect(tab.locator(".zv-weather-hours li")).toHaveText(["00:0026°", "04:0025°", "08:0028°", "12:0033°"]);

  await tab.getByRole("button", { name: "Unit °C" }).click();
  await expect(tab).toContainText("89°F");
  await tab.getByLabel("City").fill("Atlantis");
  await tab.getByRole("button", { name: "Set" }).click();
  await expect(tab.getByRole("alert")).toHaveText("City 'Atlantis' not found");
});

test("the calendar tab lists the feed's events by day beside the local reminders", async ({ page }) => {
  host = await startZivoHost({ files: { "state.json": stateWith({ calendar_ics_url: `${fake()}/calendar/team.ics` }) } });
  await openPage(page, host);
  await openTab(page, host, "Calendar");
  const tab = page.getByRole("region", { name: "Calendar" });
  const rows = tab.locator(".zv-cal-list li");
  await expect(rows).toHaveText([
    /09:30\s*Team stand-up/,
    /12:15\s*Lunch, team room 4/,
    /14:00\s*Deep work sprint/,
    /All day\s*Release freeze \(all day\)/,
  ]);
  await expect(rows.locator(".zv-cal-badge")).toHaveCount(3);

  const tomorrow = new Date();
  tomorrow.setDate(tomorrow.getDate() + 1);
  const iso = `${tomorrow.getFullYear()}-${String(tomorrow.getMonth() + 1).padStart(2, "0")}-${String(tomorrow.getDate()).padStart(2, "0")}`;
  await tab.locator(`[data-day="${iso}"]`).click();
  await expect(tab).toContainText("Tomorrow");
  await expect(rows).toHaveText([/16:00\s*Design review with a very long title that the server folded over three lines because it is long/]);
});

async function setPayload(file: string | null): Promise<string> {
  const query = file ? `?file=${encodeURIComponent(file)}&version=1.0.99` : "";
  return (await fetch(`${fake()}/_control/payload${query}`)).text();
}

test("Update Now downloads the verified program, shows progress, replaces the executable and starts it again", async ({ page }) => {
  test.setTimeout(90_000);
  const next = path.resolve(path.dirname(zivoExe()), "tests/zivo_next_version");
  expect(existsSync(next), `${next} is built with the native tests`).toBe(true);
  await setPayload(next);
  // A copy of the program, in a folder the test owns: the update replaces it, never the build.
  scratch = mkdtempSync(path.join(tmpdir(), "zivo-update-"));
  const exe = path.join(scratch, "zivo");
  copyFileSync(zivoExe(), exe);
  host = await startZivoHost({
    exe,
    files: { "state.json": stateWith({}, { feed_url: `${fake()}/updates/paced.json`, auto_check: true }) },
  });
  await openPage(page, host);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-version", "1.0.28");

  // The start-up check finds the update and raises its alert; Update Now starts the install.
  const alert = page.locator('[data-testid="peek"][data-kind="update"]');
  await expect(alert).toContainText("Zivo v1.0.99 Available", { timeout: 20_000 });
  await alert.getByRole("button", { name: "Update Now" }).click();
  // The open panel's header shows the install's progress while the download runs.
  await emit(host, "zivo://hover", true);
  await expect(page.locator(".zv-update-chip.busy")).toHaveAttribute("aria-label", /^Installing update \d+%$/, { timeout: 15_000 });

  // The program ends and its replacement announces itself on the same output.
  const nextUrl = await host.readyUrl(1, 30_000);
  expect(readFileSync(exe).equals(readFileSync(next))).toBe(true);
  await page.goto(nextUrl);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-version", "1.0.99");
  await setPayload(null);
});

test("a tampered download is refused with the mismatch text and its staged file is gone", async ({ page }) => {
  await setPayload(null);
  host = await startZivoHost({
    files: { "state.json": stateWith({}, { feed_url: `${fake()}/updates/tampered.json`, auto_check: false }) },
  });
  await openPage(page, host);
  await emit(host, "zivo://open-updater", true);
  const pane = page.getByLabel("Updates", { exact: true });
  await pane.getByRole("button", { name: "Check Now" }).click();
  await pane.getByRole("button", { name: "Update to v1.0.99" }).click();
  await expect(pane.getByRole("alert")).toHaveText("SHA-256 checksum mismatch; aborted update");
  expect(existsSync(path.join(host.programDataDir, "updates", "Zivo_new.exe"))).toBe(false);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-version", "1.0.28");
});
