// The bridge end to end: real native program, real Chromium, real state.json.
import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import path from "node:path";
import { hover, openPage } from "./helpers/notchPage";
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
async function savedAutoHide(): Promise<boolean | null> {
  try {
    return readState().doc.theme.auto_hide_maximized;
  } catch {
    return null;
  }
}

async function savedAccent(): Promise<string | null> {
  try {
    return readState().doc.theme.accent_color;
  } catch {
    return null;
  }
}

// The auto-hide hotkey's event makes the notch flip a theme flag and save the whole document.
async function pressAutoHide(): Promise<void> {
  const res = await fetch(host.base + "bridge/emit", {
    method: "POST",
    headers: { "Content-Type": "application/json", Origin: new URL(host.url).origin },
    body: JSON.stringify({ emit: "zivo://toggle-autohide", payload: true, label: "e2e" }),
  });
  expect(res.status).toBeLessThan(300);
}

const accentOf = (page: Page) =>
  page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--zivo-accent").trim());

async function loaded(page: Page): Promise<void> {
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
}

test("the notch shows the version and saves a document that reads back from disk @wine", async ({ page }) => {
  await page.goto(host.url);
  await loaded(page);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-version", "1.0.28");

  await pressAutoHide();
  await expect.poll(savedAutoHide).toBe(false);

  const { raw } = readState();
  expect(raw.startsWith('{\n  "todos": [')).toBe(true);
  expect(raw.endsWith("}")).toBe(true);
});

test("a save in one window arrives as state-sync in the other and matches the file", async ({ context }) => {
  // The accent is chosen in the notch's panel, which the first-run consent would cover.
  await host.stop();
  host = await startZivoHost({ files: { "state.json": JSON.stringify({ has_accepted_eula: true, has_seen_guide: true }) } });
  const notch = await context.newPage();
  const taskbar = await context.newPage();
  await taskbar.goto(host.base + "index.html?window=taskbar");
  await expect(taskbar.locator("main.zt-root")).toHaveAttribute("data-loaded", "true");
  await openPage(notch, host);
  await expect.poll(() => accentOf(taskbar)).toBe("#22C55E");

  await hover(host, true);
  await notch.getByRole("tab", { name: "Style" }).click();
  await notch.getByRole("group", { name: "Solid accents" }).getByRole("button", { name: "Sky" }).click();

  // The taskbar repaints from the document the notch saved, the one on disk.
  await expect.poll(() => accentOf(taskbar)).toBe("#38BDF8");
  await expect.poll(savedAccent).toBe("#38BDF8");
});

test("a reload after a save works on the saved document", async ({ page }) => {
  await page.goto(host.url);
  await loaded(page);
  await pressAutoHide();
  await expect.poll(savedAutoHide).toBe(false);
  await page.reload();
  await loaded(page);
  // Flipping again only gives true when the reloaded page started from the saved false.
  await pressAutoHide();
  await expect.poll(savedAutoHide).toBe(true);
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

function rawPost(url: string, headers: Record<string, string>, body: string): Promise<number> {
  return new Promise((resolve, reject) => {
    const req = httpRequest(url, { method: "POST", headers: { "Content-Type": "application/json", ...headers } }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on("error", reject);
    req.end(body);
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

test("a call with the right token and Host but a foreign Origin is refused and never runs", async ({ page }) => {
  const bridge = host.base + "bridge/call";
  const quit = JSON.stringify({ id: 1, cmd: "quit_zivo", args: {} });
  // Only the Origin is wrong here, so the Origin check alone must refuse.
  expect(await rawPost(bridge, { Origin: "http://evil.example" }, quit)).toBe(403);
  expect(await rawPost(bridge, { Origin: "null" }, quit)).toBe(403);

  // A page of another origin that knows the whole address.
  await page.goto("about:blank");
  const outcome = await page.evaluate(
    async ({ target, body }) => {
      try {
        const res = await fetch(target, { method: "POST", body });
        return res.status;
      } catch {
        return "blocked";
      }
    },
    { target: bridge, body: quit },
  );
  expect(outcome === 403 || outcome === "blocked").toBe(true);

  // The same call from the host's own origin goes through: the refusals above were the Origin's.
  // Had a quit run, the loop would have ended before this one is answered.
  const version = JSON.stringify({ id: 2, cmd: "get_app_version", args: {} });
  expect(await rawPost(bridge, { Origin: new URL(host.url).origin }, version)).toBe(200);
  expect(host.process.exitCode).toBeNull();
});
