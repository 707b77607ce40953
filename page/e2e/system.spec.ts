// The System tab end to end: a port this test listens on shows with its process, ending that
// process asks first, and after the confirmation the process is gone and so is its row.

import { expect, test, type Page } from "@playwright/test";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { createInterface } from "node:readline";
import { hover, openPage } from "./helpers/notchPage";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });

test.use({ viewport: { width: 780, height: 300 } });

let host: ZivoHost | null = null;
let listener: ChildProcess | null = null;

test.afterEach(async () => {
  if (listener && listener.exitCode === null && listener.signalCode === null) listener.kill("SIGKILL");
  listener = null;
  await host?.stop();
  host = null;
});

/**
 * A separate process listening on a low free port (the tab shows the 12 lowest), which prints the
 * port once it listens.
 */
async function startListener(): Promise<{ child: ChildProcess; port: number }> {
  const script = `
    const net = require("node:net");
    const tryPort = (p) => {
      const server = net.createServer();
      server.once("error", () => tryPort(p + 1));
      server.listen(p, "127.0.0.1", () => console.log(String(p)));
    };
    tryPort(1024 + Math.floor(Math.random() * 400));
    setInterval(() => {}, 1000);
  `;
  const child = spawn(process.execPath, ["-e", script], { stdio: ["ignore", "pipe", "inherit"] });
  const line = await new Promise<string>((resolve, reject) => {
    createInterface({ input: child.stdout! }).once("line", resolve);
    child.once("exit", () => reject(new Error("listener ended early")));
  });
  return { child, port: Number(line) };
}

function exited(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => child.once("exit", () => resolve()));
}

async function openSystemTab(page: Page, h: ZivoHost): Promise<void> {
  await openPage(page, h);
  await hover(h, true);
  await page.getByRole("tab", { name: "System" }).click();
  await expect(page.getByRole("region", { name: "System" })).toBeVisible();
}

test("the System tab lists the test's listening port and ends its process only after asking", async ({ page }) => {
  const started = await startListener();
  listener = started.child;
  host = await startZivoHost({ files: { "state.json": kAccepted } });
  await openSystemTab(page, host);

  const row = page.locator(`li.zv-port[data-port="${started.port}"]`);
  await expect(row).toBeVisible({ timeout: 10_000 });
  await expect(row).toContainText(`:${started.port}`);
  await expect(row).toContainText("node");
  await expect(page.getByTestId("tile-cpu")).toHaveText(/^\d+%$/);

  // Asked first: cancelling leaves the process running.
  await row.getByRole("button", { name: /^Kill / }).click();
  const dialog = page.getByRole("alertdialog");
  await expect(dialog).toContainText(`PID ${started.child.pid}`);
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await expect(dialog).toBeHidden();
  expect(started.child.exitCode).toBeNull();
  expect(started.child.signalCode).toBeNull();

  // Confirmed: the process ends and its row goes with the next figures.
  await row.getByRole("button", { name: /^Kill / }).click();
  await dialog.getByRole("button", { name: "End process" }).click();
  await exited(started.child);
  expect(started.child.signalCode).toBe("SIGTERM");
  await expect(row).toHaveCount(0, { timeout: 10_000 });
});

/** How often logind's mock on the stand-in system bus was asked to power off. */
function powerOffCalls(): number {
  const reply = execFileSync(
    "dbus-send",
    [
      `--bus=${process.env.DBUS_SYSTEM_BUS_ADDRESS}`,
      "--print-reply",
      "--dest=org.freedesktop.login1",
      "/org/freedesktop/login1",
      "org.freedesktop.DBus.Mock.GetMethodCalls",
      "string:PowerOff",
    ],
    { encoding: "utf8" },
  );
  return (reply.match(/uint64/g) ?? []).length;
}

test("a power button asks first; only the confirmation reaches logind", async ({ page }) => {
  expect(process.env.DBUS_SYSTEM_BUS_ADDRESS).toContain("system-bus");
  const before = powerOffCalls();
  host = await startZivoHost({ files: { "state.json": kAccepted } });
  await openSystemTab(page, host);
  const shutDown = page.getByRole("group", { name: "Power actions" }).getByRole("button", { name: "Shut down" });
  const dialog = page.getByRole("alertdialog");

  await shutDown.click();
  await expect(dialog).toContainText("Shut the computer down now?");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await expect(dialog).toBeHidden();

  await shutDown.click();
  await dialog.getByRole("button", { name: "Shut down" }).click();
  await expect.poll(powerOffCalls).toBe(before + 1);
});
