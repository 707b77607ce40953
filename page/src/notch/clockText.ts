// The local time as the panel shows it: hour and two-digit minute, 12-hour form ("9:05").

export function clockText(d: Date): string {
  const h = d.getHours() % 12 || 12;
  return `${h}:${String(d.getMinutes()).padStart(2, "0")}`;
}

/** Hour and minute with the half of the day, for the home grid's large clock. */
export function clockParts(d: Date): { time: string; meridiem: "AM" | "PM" } {
  return { time: clockText(d), meridiem: d.getHours() < 12 ? "AM" : "PM" };
}

/** "Sun, Dec 13": short weekday, short month and day. */
export function shortDate(d: Date): string {
  return d.toLocaleDateString("en-US", { weekday: "short", month: "short", day: "numeric" });
}
