// The daily water log: amounts added to today's entry, the share of the goal, the seven bars, and
// the day rollover. Today's entry carries the local date ("YYYY-MM-DD") as its key; when the day
// changes, the last entry is relabelled with its weekday and a new "Today" starts. Entries keyed
// "today" (older files) count as today's until their first change, which stamps them.

import type { WaterDay } from "../../../state/types";

export const kWaterDays = 7;
const kWeekdays = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

export function dayKey(now: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

function weekdayOf(key: string): string {
  const [y, m, d] = key.split("-").map(Number);
  return kWeekdays[new Date(y, m - 1, d).getDay()] ?? key;
}

/** The history with a "Today" entry for `now` at the end, at most seven entries. */
export function rollOver(history: readonly WaterDay[], now: Date): WaterDay[] {
  const today = dayKey(now);
  const out = history.map((day) => ({ ...day }));
  const last = out[out.length - 1];
  if (last && (last.date === today || last.date === "today")) {
    last.date = today;
    last.label = "Today";
  } else {
    if (last && /^\d{4}-\d{2}-\d{2}$/.test(last.date)) last.label = weekdayOf(last.date);
    out.push({ date: today, label: "Today", ml: 0 });
  }
  return out.slice(-kWaterDays);
}

export function addWater(history: readonly WaterDay[], ml: number, now: Date): WaterDay[] {
  const out = rollOver(history, now);
  out[out.length - 1].ml += ml;
  return out;
}

export function resetToday(history: readonly WaterDay[], now: Date): WaterDay[] {
  const out = rollOver(history, now);
  out[out.length - 1].ml = 0;
  return out;
}

/** Percent of the goal reached today, at most 100; goals below 250 ml count as 250. */
export function todayShare(todayMl: number, goalMl: number): number {
  return Math.min(100, Math.round((todayMl / Math.max(goalMl, 250)) * 100));
}

export function shareText(share: number): string {
  return share >= 100 ? "100% · Daily goal reached" : `${share}% of daily target`;
}

export interface WaterBar {
  label: string;
  tooltip: string;
  heightPct: number;
  tone: "today" | "reached" | "short";
}

export function waterBars(history: readonly WaterDay[], goalMl: number): WaterBar[] {
  const scale = Math.max(goalMl, 1000, ...history.map((d) => d.ml));
  return history.map((day, i) => ({
    label: day.label.slice(0, 3),
    tooltip: `${day.label}: ${day.ml} ml`,
    heightPct: Math.max(8, Math.round((day.ml / scale) * 100)),
    tone: i === history.length - 1 ? "today" : day.ml >= goalMl ? "reached" : "short",
  }));
}

export function litresText(todayMl: number, goalMl: number): string {
  return `${(todayMl / 1000).toFixed(2)} / ${(goalMl / 1000).toFixed(1)} L`;
}
