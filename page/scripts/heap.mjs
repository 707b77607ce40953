// Prints the JS heap of the resting notch page in Chromium after a garbage collection.
// Usage: node scripts/heap.mjs [zivo executable] [page dir]
// (defaults: ZIVO_EXE or ../build/linux/zivo, ZIVO_PAGE_DIR or the program's own choice)

import { chromium } from "@playwright/test";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const exe = path.resolve(process.argv[2] ?? process.env.ZIVO_EXE ?? path.join(here, "../../build/linux/zivo"));
const pageDir = process.argv[3] ?? process.env.ZIVO_PAGE_DIR;
const dataDir = mkdtempSync(path.join(tmpdir(), "zivo-heap-"));
mkdirSync(path.join(dataDir, "Zivo"));
// A finished first run, so the page rests instead of showing the licence reminder.
writeFileSync(path.join(dataDir, "Zivo", "state.json"), JSON.stringify({ has_accepted_eula: true, has_seen_guide: true }));

const env = { ...process.env, LOCALAPPDATA: dataDir, ...(pageDir ? { ZIVO_PAGE_DIR: path.resolve(pageDir) } : {}) };
const child = spawn(exe, ["--host=browser", "--port", "0"], { env, stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve, reject) => {
  const lines = createInterface({ input: child.stdout });
  lines.on("line", (line) => {
    const m = /^Zivo browser host: (\S+)/.exec(line);
    if (m) resolve(m[1]);
  });
  child.once("exit", () => reject(new Error("zivo exited before it was ready")));
  setTimeout(() => reject(new Error("zivo did not get ready in time")), 15000);
});
child.stdout.resume();

const browser = await chromium.launch({
  executablePath: "/usr/lib/chromium/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
});
try {
  const page = await browser.newPage({ viewport: { width: 780, height: 300 } });
  await page.goto(url);
  await page.locator('main.zivo-notch[data-loaded="true"]').waitFor();
  // Let the start-up peeks, requests and trims settle into the resting state.
  await page.waitForTimeout(4000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.enable");
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize, totalSize } = await cdp.send("Runtime.getHeapUsage");
  const mb = (n) => (n / 1024 / 1024).toFixed(2);
  const state = await page.getByTestId("pill").getAttribute("data-state");
  console.log(`notch page (${state}): JS heap used ${mb(usedSize)} MB of ${mb(totalSize)} MB after GC`);
} finally {
  await browser.close();
  child.kill();
  rmSync(dataDir, { recursive: true, force: true });
}
