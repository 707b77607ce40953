// The short name a window goes by in the strip, its tooltips, the search and the launch history,
// and the glyph drawn when it brings no icon of its own.

const kKnownApps: ReadonlyArray<readonly [string, string]> = [
  ["chrome", "Chrome"],
  ["brave", "Brave"],
  ["msedge", "Edge"],
  ["firefox", "Firefox"],
  ["spotify", "Spotify"],
  ["discord", "Discord"],
  ["code", "VS Code"],
  ["explorer", "Files"],
  ["windowsterminal", "Terminal"],
  ["antigravity", "Antigravity"],
];

const kTitleCut = 18;

/** The executable name without a trailing ".exe", in its own letter case. */
export function exeStem(exeName: string | null | undefined): string {
  const name = (exeName ?? "").trim();
  return name.toLowerCase().endsWith(".exe") ? name.slice(0, -4) : name;
}

export function friendlyName(exeName: string | null | undefined, title: string | null | undefined): string {
  const stem = exeStem(exeName);
  const lower = stem.toLowerCase();
  for (const [needle, name] of kKnownApps) if (lower.includes(needle)) return name;
  // "wt" only as the whole name: as a substring it would catch unrelated programs.
  if (lower === "wt") return "Terminal";
  if (stem !== "" && lower !== "app") return stem[0].toUpperCase() + stem.slice(1);
  const head = [...(title ?? "").split(" - ")[0].trim()].slice(0, kTitleCut).join("");
  return head === "" ? "Window" : head;
}

export type FallbackGlyph = "spotify" | "settings" | "calculator" | "globe" | "folder" | "terminal" | "window";

const kGlyphRules: ReadonlyArray<readonly [FallbackGlyph, readonly string[]]> = [
  ["spotify", ["spotify"]],
  ["settings", ["settings", "control panel", "bluetooth", "wi-fi", "personalization", "windows update"]],
  ["calculator", ["calc"]],
  ["globe", ["chrome", "brave", "edge", "firefox"]],
  ["folder", ["explorer", "files"]],
  ["terminal", ["code", "terminal", "powershell", "cmd"]],
];

export function fallbackGlyph(exeName: string | null | undefined): FallbackGlyph {
  const lower = exeStem(exeName).toLowerCase();
  for (const [glyph, needles] of kGlyphRules) if (needles.some((n) => lower.includes(n))) return glyph;
  return lower === "wt" ? "terminal" : "window";
}
