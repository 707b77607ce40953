// The expanded panel: header with the tab strip and the controls, and the active tab's view.
// It reads and changes the page only through the notch store (`useNotch()`), so it takes no props.
// The module behind it is loaded the first time the panel is drawn.

import { lazyView } from "./lazyView";

export interface NotchPanelProps {
  /** Extra class for the panel's root (the page's enter/leave animation). */
  class?: string;
}

export const NotchPanel = lazyView<NotchPanelProps>(() => import("./Panel").then((m) => m.Panel));
