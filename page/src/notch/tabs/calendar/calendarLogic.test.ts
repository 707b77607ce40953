import { describe, expect, it } from "vitest";
import type { CalendarEvent } from "../../../bridge/records";
import {
  calendarLinkLabel,
  datesWithEvents,
  eventsForDay,
  glideStep,
  isoDate,
  nextFullHour,
  newReminder,
  relativeDayLabel,
  scheduledText,
  stripDays,
  stripLabel,
  wheelScroll,
} from "./calendarLogic";

const today = new Date(2026, 11, 13, 21, 5);
const ev = (id: string, time_hm: string, date_iso = "", done = false): CalendarEvent => ({ id, title: id, time_hm, date_iso, done });

describe("calendar days", () => {
  it("labels a day relative to today", () => {
    const labels = [0, 1, -1, 5, -12].map((n) => relativeDayLabel(new Date(2026, 11, 13 + n), today));
    expect(labels).toEqual(["Today", "Tomorrow", "Yesterday", "In 5d", "12d ago"]);
  });

  it("strips 61 days around today, marking the 1st of a month with the month", () => {
    const days = stripDays(today);
    expect(days).toHaveLength(61);
    expect(isoDate(days[0])).toBe("2026-11-13");
    expect(isoDate(days[30])).toBe("2026-12-13");
    expect(isoDate(days[60])).toBe("2027-01-12");
    expect(stripLabel(new Date(2027, 0, 1), "en-US")).toBe("JAN");
    expect(stripLabel(new Date(2026, 11, 14), "en-US")).toBe("MO");
  });

  it("lists the day's reminders with the feed's events by time, undated reminders on today", () => {
    const local = [ev("deep work", "14:00"), ev("dentist", "09:00", "2026-12-14"), ev("call", "08:30", "2026-12-13")];
    const feed = [ev("ics-standup", "09:30", "2026-12-13"), ev("ics-freeze", "All day", "2026-12-13"), ev("ics-review", "16:00", "2026-12-14")];
    expect(eventsForDay(local, feed, "2026-12-13", "2026-12-13").map((e) => `${e.event.time_hm} ${e.event.title}${e.fromFeed ? " (feed)" : ""}`)).toEqual([
      "08:30 call",
      "09:30 ics-standup (feed)",
      "14:00 deep work",
      "All day ics-freeze (feed)",
    ]);
    expect(eventsForDay(local, feed, "2026-12-14", "2026-12-13").map((e) => e.event.title)).toEqual(["dentist", "ics-review"]);
    expect([...datesWithEvents(local, feed, "2026-12-13")].sort()).toEqual(["2026-12-13", "2026-12-14"]);
    expect(scheduledText(1)).toBe("1 event scheduled");
    expect(scheduledText(0)).toBe("0 events scheduled");
  });

  it("makes a reminder for the chosen time, or nine o'clock without one", () => {
    expect(nextFullHour(today)).toBe("22:00");
    expect(nextFullHour(new Date(2026, 11, 13, 23, 59))).toBe("00:00");
    expect(newReminder("  Pay rent ", "", "2026-12-14", 42)).toEqual({ id: "ev-42", title: "Pay rent", time_hm: "09:00", date_iso: "2026-12-14", done: false });
  });
});

describe("calendar links and the strip's motion", () => {
  it("names the open button after the provider or the host", () => {
    expect(calendarLinkLabel("https://calendar.google.com/calendar/u/0/r")).toBe("Google Cal");
    expect(calendarLinkLabel("https://www.icloud.com/calendar/")).toBe("iCloud Cal");
    expect(calendarLinkLabel("https://www.fastmail.com/calendar")).toBe("fastmail.com");
    expect(calendarLinkLabel("not a url")).toBe("Calendar");
  });

  it("glides 22 % of the way each frame and snaps under 0.6 px; a wheel scrolls 1.15 times its larger delta", () => {
    expect(glideStep(0, 100)).toEqual({ next: 22, done: false });
    expect(glideStep(99.5, 100)).toEqual({ next: 100, done: true });
    expect(wheelScroll(0, 100)).toBeCloseTo(115);
    expect(wheelScroll(-40, 10)).toBeCloseTo(-46);
  });
});
