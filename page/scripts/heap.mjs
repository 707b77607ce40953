// Prints the JS heap of the resting notch page in Chromium after a garbage collection.
// Usage: node scripts/heap.mjs [zivo executable] [page dir]
// (defaults: ZIVO_EXE or ../build/linux/zivo, ZIVO_PAGE_DIR or the program's own choice)

import { rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, startRestingZivo } from "./restingZivo.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const exe = path.resolve(process.argv[2] ?? process.env.ZIVO_EXE ?? path.join(here, "../../build/linux/zivo"));
const pageDir = process.argv[3] ?? process.env.ZIVO_PAGE_DIR;
const { url, child, dataDir } = await startRestingZivo(exe, pageDir, "zivo-heap-");
const browser = await launchChromium();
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
