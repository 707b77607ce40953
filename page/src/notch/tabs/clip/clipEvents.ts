// Clipboard history as the notch page receives it, and the copy peek.

import type { NotchFeature } from "../../features";
import { clipboardPeek } from "../../peeks";

export const clipFeature: NotchFeature = (ctx) => {
  if (ctx.insideShell) ctx.invoke("get_clipboard_history").then((clipboard) => ctx.commit({ clipboard }), () => {});
  ctx.listen("zivo://clipboard-update", (clipboard) => ctx.commit({ clipboard }));
  ctx.listen("zivo://clipboard-toast", (entry) => ctx.actions.showPeek(clipboardPeek(entry)));
};
