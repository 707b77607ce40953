// Notifications as the notch page receives them: the list, the unread count and the alert peek,
// and the incoming-call rule of pause-on-call.

import { invoke } from "../../../bridge/client";
import type { WinNotification } from "../../../bridge/records";
import type { NotchFeature } from "../../features";
import type { NotchActions } from "../../store";
import { winNotifPeek } from "../../peeks";
import { announcesCall, matchesNotifScope } from "../../peeks/notifRules";
import { pausesOnCall } from "../media/mediaEvents";

export const notifFeature: NotchFeature = (ctx) => {
  if (ctx.insideShell) ctx.invoke("get_notifications").then((notifications) => ctx.commit({ notifications }), () => {});

  ctx.listen("zivo://win-notif", (n: WinNotification) => {
    if (pausesOnCall(ctx) && ctx.state.media.is_playing && announcesCall(n)) {
      ctx.commit({ pausedByCall: true });
      ctx.call("control_media", { action: "pause", seekSecs: null });
    }
    const theme = ctx.state.doc.theme as { notif_scope?: string } | undefined;
    if (!matchesNotifScope(n, theme?.notif_scope)) return;
    ctx.commit({ unread: ctx.state.unread + 1 });
    ctx.actions.showPeek(winNotifPeek(n));
  });
  ctx.listen("zivo://win-notif-list", (notifications) => ctx.commit({ notifications }));
};

/**
 * Clear History: empties the native store, then the page's list and unread count, whether or not
 * the native call succeeded.
 */
export async function clearNotifications(
  insideShell: boolean,
  actions: Pick<NotchActions, "setNotifications" | "setUnread">,
  clear: () => Promise<unknown> = () => invoke("clear_notifications"),
): Promise<void> {
  if (insideShell) await clear().catch(() => undefined);
  actions.setNotifications([]);
  actions.setUnread(0);
}
