// The notifications tab's texts and rules: the scope buttons, the relative time of an entry, the
// count and the message shown when no entry passes the scope.

import type { WinNotification } from "../../../bridge/records";
import { matchesNotifScope } from "../../peeks/notifRules";

export const kNotifScopes = [
  { id: "all", label: "All" },
  { id: "gmail", label: "Gmail" },
  { id: "browser", label: "Browser" },
  { id: "chat", label: "Chat" },
] as const;

/** A missing or empty scope is "all". */
export function scopeOf(scope: string | undefined | null): string {
  return scope ? scope : "all";
}

export function notificationsInScope(list: readonly WinNotification[], scope: string | undefined): WinNotification[] {
  return list.filter((n) => matchesNotifScope(n, scopeOf(scope)));
}

/** "now" under a minute (and for a missing time), then whole minutes "m", then whole hours "h". */
export function relativeTime(timestampSecs: number | undefined | null, nowMs: number): string {
  if (!timestampSecs) return "now";
  const t = Math.max(0, Math.floor(nowMs / 1000 - timestampSecs));
  if (t < 60) return "now";
  if (t < 3600) return `${Math.floor(t / 60)}m`;
  return `${Math.floor(t / 3600)}h`;
}

export function capturedLabel(count: number): string {
  return `${count} captured`;
}

export function emptyMessage(scope: string | undefined): { title: string; hint: string } {
  const id = scopeOf(scope);
  const title = id === "all" ? "Inbox is quiet" : `No ${id} alerts yet`;
  const hint =
    id === "gmail"
      ? "Gmail & Mail browser/app notifications appear here."
      : id === "browser"
        ? "Chrome, Brave, Edge, Firefox & Gmail alerts appear here."
        : "Incoming Discord, Gmail, Chrome, Slack & Windows alerts appear here.";
  return { title, hint };
}

/** Entries are keyed by id and time together. */
export function entryKey(n: Pick<WinNotification, "id" | "timestamp">): string {
  return `${n.id}-${n.timestamp}`;
}
