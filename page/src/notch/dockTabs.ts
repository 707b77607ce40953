// The widget catalogue, the cleaning of the stored dock list, and the panel's tab order.

import type { DockWidgetItem, WidgetIconConfig } from "../state/types";
import { defaultDockItems } from "./pageDefaults";

export interface CatalogueEntry {
  id: string;
  label: string;
  description: string;
  /** Key of the built-in icon set. */
  defaultIcon: string;
  category: "core" | "utility";
  supportsBentoMini: boolean;
}

export const kWidgetCatalogue: readonly CatalogueEntry[] = [
  { id: "media", label: "Media", description: "Universal media player & synced lyrics", defaultIcon: "music", category: "core", supportsBentoMini: false },
  { id: "focus", label: "Focus", description: "Pomodoro & deep work timer", defaultIcon: "timer", category: "core", supportsBentoMini: true },
  { id: "shortcuts", label: "Apps", description: "Pin apps, folders & URLs", defaultIcon: "rocket", category: "core", supportsBentoMini: true },
  { id: "notes", label: "Notes", description: "Instant auto-saving scratchpad", defaultIcon: "note", category: "core", supportsBentoMini: true },
  { id: "weather", label: "Weather", description: "Live local forecast (no API key)", defaultIcon: "weather", category: "core", supportsBentoMini: true },
  { id: "taskbar", label: "Taskbar", description: "Dynamic bottom bar & search", defaultIcon: "dock", category: "core", supportsBentoMini: false },
  { id: "calendar", label: "Calendar", description: "Clock, 7-day strip & next up", defaultIcon: "calendar", category: "core", supportsBentoMini: true },
  { id: "shelf", label: "Shelf", description: "Drag-and-drop quick file tray", defaultIcon: "folder", category: "utility", supportsBentoMini: false },
  { id: "tasks", label: "Tasks", description: "Daily checklist & quick capture", defaultIcon: "tasks", category: "utility", supportsBentoMini: false },
  { id: "water", label: "Water", description: "Hydration log & reminders", defaultIcon: "water", category: "utility", supportsBentoMini: false },
  { id: "clip", label: "Clip", description: "Clipboard history with secret mask", defaultIcon: "clip", category: "utility", supportsBentoMini: false },
  { id: "notifs", label: "Notifs", description: "Windows notification inbox", defaultIcon: "bell", category: "utility", supportsBentoMini: false },
  { id: "style", label: "Style", description: "Eyes, live wallpaper & themes", defaultIcon: "palette", category: "utility", supportsBentoMini: false },
  { id: "system", label: "System", description: "CPU/RAM, audio, ports", defaultIcon: "cpu", category: "utility", supportsBentoMini: true },
];

export const kHomeTab = "home";
export const kStudioTab = "studio";

export function catalogueEntry(id: string): CatalogueEntry | undefined {
  return kWidgetCatalogue.find((e) => e.id === id);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Cleans a stored dock list: unknown ids, repeats (the first one stays) and entries that are not
 * records are dropped, and every catalogue id that is missing is appended with its default entry.
 * Anything that is not a list counts as empty.
 */
export function normalizeDock(items: unknown): DockWidgetItem[] {
  const seen = new Set<string>();
  const out: DockWidgetItem[] = [];
  for (const item of Array.isArray(items) ? items : []) {
    if (!isRecord(item) || typeof item.id !== "string" || !catalogueEntry(item.id) || seen.has(item.id)) continue;
    seen.add(item.id);
    out.push({ enabled: true, custom_label: null, icon: null, ...(item as Partial<DockWidgetItem>), id: item.id });
  }
  for (const item of defaultDockItems()) if (!seen.has(item.id)) out.push(item);
  return out;
}

export function enabledDockCount(dock: readonly DockWidgetItem[]): number {
  return dock.filter((d) => d.enabled).length;
}

/** "home", the enabled entries in dock order, "studio". Expects a normalised dock. */
export function tabOrder(dock: readonly DockWidgetItem[]): string[] {
  return [kHomeTab, ...dock.filter((d) => d.enabled).map((d) => d.id), kStudioTab];
}

export function tabLabel(item: Pick<DockWidgetItem, "id" | "custom_label">): string {
  const custom = item.custom_label?.trim();
  return custom ? item.custom_label! : (catalogueEntry(item.id)?.label ?? item.id);
}

export function tabIcon(item: Pick<DockWidgetItem, "id" | "icon">): WidgetIconConfig {
  return item.icon ?? { kind: "lucide", value: catalogueEntry(item.id)?.defaultIcon ?? "sparkles" };
}

/** +1 when moving to a tab at the same or a later place, else −1. */
export function slideDirection(order: readonly string[], from: string, to: string): 1 | -1 {
  return order.indexOf(to) >= order.indexOf(from) ? 1 : -1;
}

/** The wheel over the header steps through the tabs cyclically; an unknown tab starts at home. */
export function stepTab(order: readonly string[], current: string, step: 1 | -1): string {
  if (order.length === 0) return current;
  const at = Math.max(0, order.indexOf(current));
  return order[(at + step + order.length) % order.length];
}

/** The "+" button toggles between the studio and home. */
export function toggleStudio(current: string): string {
  return current === kStudioTab ? kHomeTab : kStudioTab;
}
