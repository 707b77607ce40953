// Which announced notifications reach the pill, and which ones mean a call is coming in.

import type { WinNotification } from "../../bridge/records";

const kBrowserApps = ["chrome", "brave", "edge", "firefox", "gmail"];
const kChatApps = ["discord", "slack", "teams", "whatsapp", "telegram"];

function textOf(n: Pick<WinNotification, "title" | "body">): string {
  return `${n.title ?? ""} ${n.body ?? ""}`.toLowerCase();
}

/** Whether a notification passes the notifications tab's scope; unknown scopes pass everything. */
export function matchesNotifScope(n: Pick<WinNotification, "app_name" | "title" | "body">, scope: unknown): boolean {
  const app = (n.app_name ?? "").toLowerCase();
  switch (scope) {
    case "gmail": {
      const text = textOf(n);
      return app === "gmail" || app === "mail" || text.includes("gmail") || text.includes("mail.google.com");
    }
    case "browser":
      return kBrowserApps.includes(app);
    case "chat":
      return kChatApps.includes(app);
    default:
      return true;
  }
}

export function announcesCall(n: Pick<WinNotification, "title" | "body">): boolean {
  const text = textOf(n);
  return text.includes("incoming call") || text.includes("is calling");
}
