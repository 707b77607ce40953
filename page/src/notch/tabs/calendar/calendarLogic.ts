// The calendar tab's rules: days and their labels, which events a day lists, the provider links and
// the new reminder's defaults.

import type { CalendarEvent } from "../../../bridge/records";

export const kStripDaysEachSide = 30;
const kDayMs = 86_400_000;

/** Local calendar date as YYYY-MM-DD. */
export function isoDate(d: Date): string {
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}

export function startOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

export function addDays(d: Date, n: number): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
}

/** Whole days from `from` to `to` (local dates; daylight-saving days count as one). */
export function dayDifference(from: Date, to: Date): number {
  return Math.round((startOfDay(to).getTime() - startOfDay(from).getTime()) / kDayMs);
}

export function relativeDayLabel(selected: Date, today: Date): string {
  const n = dayDifference(today, selected);
  if (n === 0) return "Today";
  if (n === 1) return "Tomorrow";
  if (n === -1) return "Yesterday";
  return n > 0 ? `In ${n}d` : `${-n}d ago`;
}

/** The 61 days of the strip: 30 before today to 30 after. */
export function stripDays(today: Date): Date[] {
  const days: Date[] = [];
  for (let n = -kStripDaysEachSide; n <= kStripDaysEachSide; n++) days.push(addDays(today, n));
  return days;
}

/** The small label over a strip day: the month on the 1st, else the weekday's first two letters. */
export function stripLabel(d: Date, locale?: string): string {
  if (d.getDate() === 1) return d.toLocaleDateString(locale, { month: "short" }).toUpperCase();
  return d.toLocaleDateString(locale, { weekday: "short" }).toUpperCase().slice(0, 2);
}

export function scheduledText(count: number): string {
  return `${count} ${count === 1 ? "event" : "events"} scheduled`;
}

/** A local reminder's day: its date, or today when it has none. */
export function localEventDate(e: Pick<CalendarEvent, "date_iso">, todayIso: string): string {
  return e.date_iso || todayIso;
}

export function datesWithEvents(local: readonly CalendarEvent[], feed: readonly CalendarEvent[], todayIso: string): Set<string> {
  const dates = new Set<string>();
  for (const e of local) dates.add(localEventDate(e, todayIso));
  for (const e of feed) if (e.date_iso) dates.add(e.date_iso);
  return dates;
}

export interface DayEntry {
  event: CalendarEvent;
  fromFeed: boolean;
}

/** The local reminders of the day, then the feed's, ordered by time (stable, locale-aware). */
export function eventsForDay(local: readonly CalendarEvent[], feed: readonly CalendarEvent[], dayIso: string, todayIso: string): DayEntry[] {
  const entries: DayEntry[] = [
    ...local.filter((e) => localEventDate(e, todayIso) === dayIso).map((event) => ({ event, fromFeed: false })),
    ...feed.filter((e) => e.date_iso === dayIso).map((event) => ({ event, fromFeed: true })),
  ];
  return entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => a.entry.event.time_hm.localeCompare(b.entry.event.time_hm) || a.index - b.index)
    .map((x) => x.entry);
}

/** The add form's first time: the next full hour of the page clock. */
export function nextFullHour(now: Date): string {
  return `${String((now.getHours() + 1) % 24).padStart(2, "0")}:00`;
}

export function newReminder(title: string, time: string, dateIso: string, nowMs: number): CalendarEvent {
  return { id: `ev-${nowMs}`, title: title.trim(), time_hm: time || "09:00", date_iso: dateIso, done: false };
}

export interface CalendarProvider {
  name: string;
  url: string;
  host: string;
}

export const kCalendarProviders: readonly CalendarProvider[] = [
  { name: "Google", url: "https://calendar.google.com/calendar/", host: "calendar.google.com" },
  { name: "Notion", url: "https://calendar.notion.so/", host: "calendar.notion.so" },
  { name: "Outlook", url: "https://outlook.live.com/calendar/", host: "outlook.live.com" },
  { name: "iCloud", url: "https://www.icloud.com/calendar/", host: "icloud.com" },
];

/** The open button's label for a saved web calendar address. */
export function calendarLinkLabel(url: string): string {
  const provider = kCalendarProviders.find((p) => url.includes(p.host));
  if (provider) return `${provider.name} Cal`;
  try {
    return new URL(url).hostname.replace(/^www\./, "") || "Calendar";
  } catch {
    return "Calendar";
  }
}

/** One frame of the strip's glide towards `target`: 22 % of the way, snapping when under 0.6 px. */
export function glideStep(current: number, target: number): { next: number; done: boolean } {
  const remaining = target - current;
  if (Math.abs(remaining) < 0.6) return { next: target, done: true };
  return { next: current + remaining * 0.22, done: false };
}

/** How far a wheel turn scrolls the strip: 1.15 × the larger of the two deltas. */
export function wheelScroll(deltaX: number, deltaY: number): number {
  return 1.15 * (Math.abs(deltaX) > Math.abs(deltaY) ? deltaX : deltaY);
}

export const kDragThresholdPx = 5;
