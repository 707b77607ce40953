// The first-run overlays that take the place of the expanded panel: the privacy notice with its
// consent, then the quick guide. Both read the notch store (`useNotch()`) and are loaded on first
// use. The EULA reminder is the collapsed pill's content while the notice is still pending; it is
// tiny and drawn at rest, so it is not lazy.

import { lazyView } from "../panel/lazyView";

export interface FirstRunOverlayProps {
  /** Extra class for the overlay's root. */
  class?: string;
}

export const ConsentOverlay = lazyView<FirstRunOverlayProps>(() => import("./ConsentOverlay").then((m) => m.ConsentOverlay));
export const GuideOverlay = lazyView<FirstRunOverlayProps>(() => import("./GuideOverlay").then((m) => m.GuideOverlay));
export { EulaReminder } from "./EulaReminder";
