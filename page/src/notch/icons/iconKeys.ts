// The built-in icon keys that dock items and shortcuts may name, with their picker labels, and the
// glyph each key draws. Icons are imported by name so only these end up in the bundle.

import type { LucideIcon } from "lucide-preact";
import {
  Bell,
  Calendar,
  Clipboard,
  CloudSun,
  Cpu,
  Disc3,
  Droplet,
  Flame,
  Folder,
  Gamepad2,
  Globe,
  Headphones,
  Heart,
  ListChecks,
  Music,
  NotebookPen,
  Palette,
  PanelBottom,
  Radio,
  Rocket,
  Sparkles,
  Star,
  Terminal,
  Timer,
  Zap,
} from "lucide-preact";

export interface IconKey {
  key: string;
  label: string;
  glyph: LucideIcon;
}

export const kIconKeys: readonly IconKey[] = [
  { key: "music", label: "Music", glyph: Music },
  { key: "disc", label: "Vinyl", glyph: Disc3 },
  { key: "headphones", label: "Headphones", glyph: Headphones },
  { key: "radio", label: "Radio", glyph: Radio },
  { key: "timer", label: "Timer", glyph: Timer },
  { key: "flame", label: "Flame", glyph: Flame },
  { key: "rocket", label: "Rocket", glyph: Rocket },
  { key: "terminal", label: "Terminal", glyph: Terminal },
  { key: "globe", label: "Globe", glyph: Globe },
  { key: "folder", label: "Folder", glyph: Folder },
  { key: "note", label: "Notes", glyph: NotebookPen },
  { key: "weather", label: "Weather", glyph: CloudSun },
  { key: "calendar", label: "Calendar", glyph: Calendar },
  { key: "tasks", label: "Tasks", glyph: ListChecks },
  { key: "water", label: "Water", glyph: Droplet },
  { key: "clip", label: "Clipboard", glyph: Clipboard },
  { key: "bell", label: "Bell", glyph: Bell },
  { key: "palette", label: "Palette", glyph: Palette },
  { key: "cpu", label: "System", glyph: Cpu },
  { key: "sparkles", label: "Sparkles", glyph: Sparkles },
  { key: "zap", label: "Zap", glyph: Zap },
  { key: "heart", label: "Heart", glyph: Heart },
  { key: "star", label: "Star", glyph: Star },
  { key: "gamepad", label: "Game", glyph: Gamepad2 },
  { key: "dock", label: "Taskbar", glyph: PanelBottom },
];

const kByKey = new Map(kIconKeys.map((k) => [k.key, k.glyph]));

/** The glyph for `key`; else the fallback's; an unknown fallback draws "sparkles". */
export function glyphFor(key: string | null | undefined, fallback = "sparkles"): LucideIcon {
  return (key ? kByKey.get(key) : undefined) ?? kByKey.get(fallback) ?? Sparkles;
}
