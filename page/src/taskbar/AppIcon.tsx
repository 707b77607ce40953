// A window's or app's icon: its own picture, or the glyph its executable name suggests.

import { AppWindow, Calculator, Disc3, Folder, Globe, Settings, SquareTerminal } from "lucide-preact";
import { fallbackGlyph, type FallbackGlyph } from "./friendlyName";

const kGlyphs: Record<FallbackGlyph, { Icon: typeof AppWindow; color: string }> = {
  spotify: { Icon: Disc3, color: "#1DB954" },
  settings: { Icon: Settings, color: "#38BDF8" },
  calculator: { Icon: Calculator, color: "#F59E0B" },
  globe: { Icon: Globe, color: "#38BDF8" },
  folder: { Icon: Folder, color: "#F59E0B" },
  terminal: { Icon: SquareTerminal, color: "#A78BFA" },
  window: { Icon: AppWindow, color: "#d4d4d8" },
};

export function AppIcon({ url, exeName, size = 26 }: { url: string | null | undefined; exeName: string; size?: number }) {
  if (url) return <img class="zt-icon" src={url} width={size} height={size} alt="" draggable={false} />;
  const kind = fallbackGlyph(exeName);
  const { Icon, color } = kGlyphs[kind];
  return <Icon size={size - 4} color={color} strokeWidth={1.8} aria-hidden="true" data-glyph={kind} />;
}
