// Each window loads only its own page: the other pages' code is never fetched.

import type { ComponentType } from "preact";
import { windowLabel, type WindowLabel } from "./windowLabel";

export { windowLabel, type WindowLabel };

const pages: Record<WindowLabel, () => Promise<ComponentType>> = {
  main: () => import("./notch/NotchPage").then((m) => m.NotchPage),
  taskbar: () => import("./taskbar/TaskbarPage").then((m) => m.TaskbarPage),
  lyrics: () => import("./lyrics/LyricsPage").then((m) => m.LyricsPage),
};

/** The page component for a query string such as "?window=taskbar". */
export function loadPage(search: string): Promise<ComponentType> {
  return pages[windowLabel(search)]();
}
