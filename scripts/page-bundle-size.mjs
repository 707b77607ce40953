// Prints the gzip size of the JavaScript each window loads at start: the entry, its static
// imports, and the page module the router picks, with that module's static imports.
import { readFileSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

const dist = path.resolve(process.argv[2] ?? "page/dist");
const manifest = JSON.parse(readFileSync(path.join(dist, ".vite/manifest.json"), "utf8"));

function closure(keys, seen = new Set()) {
  for (const key of keys) {
    if (seen.has(key)) continue;
    seen.add(key);
    closure(manifest[key].imports ?? [], seen);
  }
  return seen;
}

const entryKey = Object.keys(manifest).find((key) => manifest[key].isEntry);
const pages = { notch: "NotchPage", taskbar: "TaskbarPage", lyrics: "LyricsPage" };
const gz = (file) => gzipSync(readFileSync(path.join(dist, file))).length;

for (const [label, name] of Object.entries(pages)) {
  const pageKey = (manifest[entryKey].dynamicImports ?? []).find((key) => key.includes(name));
  const keys = closure([entryKey, ...(pageKey ? [pageKey] : [])]);
  const bytes = [...keys].reduce((sum, key) => sum + gz(manifest[key].file), 0);
  console.log(`page ${label}: ${(bytes / 1024).toFixed(1)} KB gzip JavaScript at start (${keys.size} files)`);
}
