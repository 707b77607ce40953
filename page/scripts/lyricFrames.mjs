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
  // Three line changes, each scrolling the list.
  await page.waitForTimeout(6000);
  const trace = JSON.parse((await browser.stopTracing()).toString("utf8"));
  const events = trace.traceEvents ?? trace;
  const draws = events.filter((e) => e.name === "DrawFrame" || e.name === "Commit").map((e) => e.ts / 1000).sort((a, b) => a - b);
  const frames = [];
  for (let i = 1; i < draws.length; i++) frames.push(draws[i] - draws[i - 1]);
  const tasks = events.filter((e) => e.name === "RunTask" && e.dur).map((e) => e.dur / 1000);
  const longest = tasks.length ? Math.max(...tasks) : 0;
  const over = tasks.filter((d) => d > 16).length;
  const median = frames.length ? frames.sort((a, b) => a - b)[Math.floor(frames.length / 2)] : 0;
  console.log(
    `media tab lyric scroll (6 s): ${frames.length + 1} frames drawn, median interval ${median.toFixed(1)} ms; ` +
      `longest main-thread task ${longest.toFixed(1)} ms, ${over} tasks over 16 ms`,
  );
} finally {
  await browser.close();
  child.kill();
  player.kill();
  rmSync(dataDir, { recursive: true, force: true });
}
