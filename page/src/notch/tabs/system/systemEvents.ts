// The System tab's pushes: power changes, update results and progress, and the tray's request to
// open the updates pane.

import type { NotchFeature } from "../../features";
import { powerPeek, updatePeek } from "../../peeks";
import { bindUpdater } from "./updates";

export const systemFeature: NotchFeature = (ctx) => {
  bindUpdater(ctx);
  ctx.listen("zivo://power-toast", (status) => ctx.actions.showPeek(powerPeek(status)));
  ctx.listen("zivo://update-available", (result) => {
    ctx.commit({ update: result });
    if (result?.update_available !== false) ctx.actions.showPeek(updatePeek(result));
  });
  ctx.listen("zivo://update-progress", (updateProgress) => ctx.commit({ updateProgress }));
  ctx.listen("zivo://open-updater", () => {
    ctx.actions.setSystemPane("updates");
    ctx.actions.switchTab("system");
    ctx.actions.setPinned(true);
  });
};
