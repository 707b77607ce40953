// Files dragged over and dropped on the notch: open on the shelf tab, take the new list (it is not
// saved from here: the native side already holds it), and peek.

import type { NotchFeature } from "../../features";
import { shelfPeek } from "../../peeks";

export const shelfFeature: NotchFeature = (ctx) => {
  ctx.listen("zivo://drag-over", (over) => {
    if (over === true) ctx.actions.switchTab("shelf");
    ctx.actions.setDragOver(over === true);
  });
  ctx.listen("zivo://shelf-updated", (files) => {
    const list = Array.isArray(files) ? files : [];
    ctx.commit({ doc: { ...ctx.state.doc, shelf_files: list } });
    ctx.actions.switchTab("shelf");
    ctx.actions.showPeek(shelfPeek(list));
  });
};
