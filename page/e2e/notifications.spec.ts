// Desktop notifications end to end: notify-send talks to the notification daemon on the test
// session bus (dbusmock, scripts/test-peers.sh), Zivo's monitor sees the call, and the notch page
// shows the alert peek and lists it in the notifications tab. Nothing a notification says reaches
// diag.log.

import { expect, test, type Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

const kScreensDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../build/test-logs/screens");
const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });

let host: ZivoHost;

test.beforeAll(async () => {
  host = await startZivoHost({ files: { "state.json": kAccepted } });
});

test.afterAll(async () => {
  await host.stop();
});

/** Returns once the daemon has answered, so the call has passed the bus. */
function notifySend(...args: string[]): void {
  execFileSync("notify-send", args, { timeout: 10_000 });
}

async function call(cmd: string, args: unknown = {}): Promise<any> {
  const res = await fetch(host.base + "bridge/call", {
    method: "POST",
    headers: { "Content-Type": "application/json", Origin: new URL(host.url).origin },
    body: JSON.stringify({ id: 1, cmd, args }),
  });
  const reply = await res.json();
  expect(reply.ok, JSON.stringify(reply)).toBe(true);
  return reply.value;
}

async function openNotch(page: Page): Promise<void> {
  await page.setViewportSize({ width: 780, height: 300 });
  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
}

test("a desktop notification peeks in the notch with its app, title and body and waits in its tab", async ({ page }) => {
  await openNotch(page);
  // The monitor joins the bus in the background: send until the store has seen one.
  await expect
    .poll(async () => {
      notifySend("-a", "probe", "ready?");
      return (await call("get_notifications")).length;
    }, { timeout: 15_000 })
    .toBeGreaterThan(0);
  await call("clear_notifications");

  const sentAt = Date.now();
  notifySend("-a", "Evolution", "Lunch with Ana", "Table for <b>two</b> at 1 &amp; bring the notes");
  const peek = page.getByTestId("peek");
  await expect(peek).toContainText("Lunch with Ana");
  // Reported, not asserted: a loaded machine must not fail the test on time alone.
  test.info().annotations.push({ type: "notify-send to peek (ms, notify-send's own start included)", description: String(Date.now() - sentAt) });
  await expect(peek).toHaveAttribute("data-kind", "winnotif");
  mkdirSync(kScreensDir, { recursive: true });
  await page.screenshot({ path: path.join(kScreensDir, "notifs-peek.png") });
  await expect(peek).toContainText("Evolution · Windows Alert");
  await expect(peek).toContainText("Table for two at 1 & bring the notes");
  await expect(peek.locator(".zivo-peek-letters")).toHaveText("EV");

  // A click on the alert opens the notifications tab, which lists it.
  await peek.click();
  const entry = page.getByTestId("notif-entry");
  await expect(entry).toHaveCount(1);
  await expect(entry).toContainText("Lunch with Ana");
  await expect(entry).toContainText("Table for two at 1 & bring the notes");
  await expect(page.getByTestId("notifs-count")).toHaveText("1 captured");
  await page.screenshot({ path: path.join(kScreensDir, "notifs-tab.png") });

  // Clear History empties the tab and the native store.
  await page.getByRole("button", { name: "Clear History" }).click();
  await expect(page.getByTestId("notifs-empty")).toContainText("Inbox is quiet");
  expect(await call("get_notifications")).toEqual([]);

  const diag = readFileSync(path.join(host.programDataDir, "diag.log"), "utf8");
  for (const secret of ["Lunch with Ana", "Table for", "ready?"]) expect(diag).not.toContain(secret);
});
