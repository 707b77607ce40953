// The calendar tab's way to the native feed reader, bound to the notch page's bridge when the page
// starts.

import type { CalendarEvent } from "../../../bridge/records";
import type { FeatureContext, NotchFeature } from "../../features";

let bound: FeatureContext | null = null;

export const calendarFeature: NotchFeature = (ctx) => {
  bound = ctx;
};

/** The feed's events; rejects with the native text. Outside the shell there is no feed. */
export function fetchCalendarFeed(url: string): Promise<CalendarEvent[]> {
  if (!bound?.insideShell) return Promise.resolve([]);
  return bound.invoke("fetch_ics_calendar", { url });
}

/** Opens the saved web calendar in the default browser; a refusal changes nothing. */
export function openCalendarLink(url: string): void {
  bound?.call("open_external_url", { url });
}
