// Frame times of the media tab while its lyric list scrolls in time with a playing track, from a
// Chromium performance trace. Needs the run's session bus and the fake LRCLIB in the environment
// (scripts/bench.sh sources the test peers' env) and mpv with its MPRIS plugin.
// Usage: node scripts/lyricFrames.mjs [zivo executable] [page dir]

import { execFileSync, spawn } from "node:child_process";
import { rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, startRestingZivo } from "./restingZivo.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const exe = path.resolve(process.argv[2] ?? process.env.ZIVO_EXE ?? path.join(here, "../../build/linux/zivo"));
const pageDir = process.argv[3] ?? process.env.ZIVO_PAGE_DIR;
const { url, child, dataDir } = await startRestingZivo(exe, pageDir, "zivo-frames-");
const track = path.join(dataDir, "lyric-tone.ogg");
execFileSync("sox", ["-n", "--comment", "TITLE=Lyric Tone", "--add-comment", "ARTIST=Zivo Tester", track, "synth", "60", "sine", "520", "vol", "0.2"]);
const player = spawn("mpv", ["--no-config", "--script=/usr/lib/mpv-mpris/mpris.so", "--no-video", "--audio-display=no", "--ao=null",
  "--no-terminal", track], { stdio: "ignore" });
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 780, height: 300 } });
  await page.goto(url);
  await page.locator('main.zivo-notch[data-loaded="true"]').waitFor();
  await page.getByTestId("pill-line").filter({ hasText: /^Line \d+$/ }).waitFor({ timeout: 20000 });
  await page.getByTestId("pill").click();
  await page.getByRole("button", { name: "Open Full Synced Lyrics" }).click();
  await page.getByRole("button", { name: "Lyrics", exact: true }).click();
  await page.getByTestId("lyrics-list").waitFor();
  await browser.startTracing(page, { categories: ["devtools.timeline", "disabled-by-default-devtools.timeline.frame"] });
  // Three line changes, each scrolling the list; the page notes every animation frame meanwhile.
  const intervals = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const gaps = [];
        let last = performance.now();
        const end = last + 6000;
        const frame = (now) => {
          gaps.push(now - last);
          last = now;
          if (now < end) requestAnimationFrame(frame);
          else resolve(gaps);
        };
        requestAnimationFrame(frame);
      }),
  );
  const trace = JSON.parse((await browser.stopTracing()).toString("utf8"));
  const events = trace.traceEvents ?? trace;
  // Main-thread work the trace saw take longer than a 60 Hz frame.
  const long = events.filter((e) => e.ph === "X" && e.dur > 16_000 && /^(FunctionCall|UpdateLayoutTree|Layout|Paint|EvaluateScript)$/.test(e.name));
  const sorted = [...intervals].sort((a, b) => a - b);
  const pct = (p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))].toFixed(1);
  console.log(
    `media tab lyric scroll (6 s): ${intervals.length} frames, interval median ${pct(0.5)} ms, p99 ${pct(0.99)} ms, ` +
      `max ${sorted.at(-1).toFixed(1)} ms, ${intervals.filter((g) => g > 16.7 * 1.5).length} frames over 25 ms; ` +
      `${long.length} script, style, layout or paint slices over 16 ms in the trace` +
      (long.length ? ` (${long.map((e) => `${e.name} ${(e.dur / 1000).toFixed(1)} ms`).join(", ")})` : ""),
  );
} finally {
  await browser.close();
  child.kill();
  player.kill();
  rmSync(dataDir, { recursive: true, force: true });
}
