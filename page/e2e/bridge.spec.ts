// The bridge end to end: real native program, real Chromium, real state.json.
import { expect, test } from "@playwright/test";
import { readFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import path from "node:path";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

let host: ZivoHost;

test.beforeEach(async () => {
  host = await startZivoHost();
});

test.afterEach(async () => {
  await host.stop();
});

function readState(): { raw: string; doc: any } {
  const raw = readFileSync(path.join(host.programDataDir, "state.json"), "utf8");
  return { raw, doc: JSON.parse(raw) };
}

// The other windows hear of a save before the file is written: wait for the file itself.
async function savedAccent(): Promise<string | null> {
  try {
    return readState().doc.theme.accent_color;
  } catch {
    return null;
  }
}

test("the notch shows the version and saves a document that reads back from disk @wine", async ({ page }) => {
  await page.goto(host.url);
  await expect(page.getByTestId("version")).toHaveText("1.0.28");
  await expect(page.getByTestId("accent")).toHaveText("#22C55E");

  await page.getByTestId("accent-input").fill("#FF00AA");
  await page.getByTestId("save").click();
  await expect(page.getByTestId("sync-count")).toHaveText("1");
  await expect.poll(savedAccent).toBe("#FF00AA");

  const { raw } = readState();
  expect(raw.startsWith('{\n  "todos": [')).toBe(true);
  expect(raw.endsWith("}")).toBe(true);
});

test("a save in one window arrives as state-sync in the other and matches the file", async ({ context }) => {
  const notch = await context.newPage();
  const taskbar = await context.newPage();
  await taskbar.goto(host.base + "index.html?window=taskbar");
  await notch.goto(host.url);
  await expect(notch.getByTestId("accent")).toHaveText("#22C55E");
  await expect(taskbar.getByTestId("sync-count")).toHaveText("0");

  await notch.getByTestId("accent-input").fill("#123456");
  await notch.getByTestId("save").click();

  await expect(taskbar.getByTestId("sync-count")).toHaveText("1");
  await expect(taskbar.getByTestId("accent")).toHaveText("#123456");
  await expect.poll(savedAccent).toBe("#123456");
  const { doc } = readState();
  const shown = JSON.parse((await notch.getByTestId("state-json").textContent()) ?? "null");
  expect(doc).toEqual(shown);
});

test("a reload after a save shows the saved document", async ({ page }) => {
  await page.goto(host.url);
  await page.getByTestId("accent-input").fill("#ABCDEF");
  await page.getByTestId("save").click();
  await expect(page.getByTestId("sync-count")).toHaveText("1");
  await page.reload();
  await expect(page.getByTestId("accent")).toHaveText("#ABCDEF");
});

function rawGet(url: string, headers: Record<string, string>): Promise<number> {
  return new Promise((resolve, reject) => {
    const req = httpRequest(url, { headers }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on("error", reject);
    req.end();
  });
}

test("the host refuses requests without the token or with a foreign Host header", async () => {
  const { origin, pathname } = new URL(host.url);
  const token = pathname.split("/")[1];
  const port = new URL(host.url).port;
  expect(await rawGet(host.url, {})).toBe(200);
  expect(await rawGet(`${origin}/index.html`, {})).toBe(403);
  expect(await rawGet(`${origin}/${"0".repeat(token.length)}/index.html`, {})).toBe(403);
  expect(await rawGet(host.url, { Host: `evil.example:${port}` })).toBe(403);
});

test("a web page from elsewhere cannot call commands", async ({ page }) => {
  await page.goto("about:blank");
  const { origin } = new URL(host.url);
  const outcome = await page.evaluate(async (target) => {
    try {
      const res = await fetch(target + "/bridge/call", {
        method: "POST",
        body: JSON.stringify({ id: 1, cmd: "quit_zivo", args: {} }),
      });
      return res.status;
    } catch {
      return "blocked";
    }
  }, origin);
  expect(outcome === 403 || outcome === "blocked").toBe(true);
  expect(host.process.exitCode).toBeNull();
});
