// A browser host for the measuring scripts: its own data folder with a finished first run (so the
// page rests instead of showing the licence reminder) and the system's Chromium.

import { chromium } from "@playwright/test";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";

/** Starts `exe` (page from `pageDir` when given); resolves once its page address is printed. */
export async function startRestingZivo(exe, pageDir, prefix) {
  const dataDir = mkdtempSync(path.join(tmpdir(), prefix));
  mkdirSync(path.join(dataDir, "Zivo"));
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
  return { url, child, dataDir };
}

export function launchChromium() {
  return chromium.launch({
    executablePath: "/usr/lib/chromium/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
}
