// The quick guide's four steps.

import type { LucideIcon } from "lucide-preact";
import { Gamepad2, LayoutGrid, MousePointerClick, PanelBottom } from "lucide-preact";

export interface GuideBullet {
  label: string;
  text: string;
}

export interface GuideStep {
  badge: string;
  title: string;
  icon: LucideIcon;
  bullets: readonly [GuideBullet, GuideBullet, GuideBullet];
}

/** The name the guide gives the notch. */
export const kNotchName = "Zivo Island";

export const kGuideSteps: readonly GuideStep[] = [
  {
    badge: `Step 1 of 4 · ${kNotchName}`,
    title: "Hover the top pill — or scroll directly on it",
    icon: MousePointerClick,
    bullets: [
      { label: "Expand / Collapse", text: "Move your mouse into the top-center pill to expand, or move away to tuck it back." },
      { label: "Scroll Volume", text: "Roll the mouse wheel directly over the collapsed pill to adjust Windows master volume." },
      {
        label: "Drag & Drop Shelf",
        text: "Drop any file onto Zivo to stage it, then click Copy to Ctrl+V paste into Discord, Gmail, or folders.",
      },
    ],
  },
  {
    badge: "Step 2 of 4 · Dynamic Taskbar",
    title: "Replace the Windows taskbar with Zivo's dock",
    icon: PanelBottom,
    bullets: [
      {
        label: "Enable Taskbar",
        text: "Open the Taskbar tab (or click 'Open Taskbar Tab' below) to hide the Windows bar & dock Zivo at the bottom.",
      },
      {
        label: "Pin & Search Apps",
        text: "Hover any running app and click Pin, or open Search to pin apps, switch windows, and run quick math.",
      },
      {
        label: "Boot Choice",
        text: "Set On Boot to Zivo (auto-start on launch) or Manual inside Taskbar settings or the bottom Customize drawer.",
      },
    ],
  },
  {
    badge: "Step 3 of 4 · Gaming Lock",
    title: "Lock hover edges cleanly during games",
    icon: Gamepad2,
    bullets: [
      {
        label: "Press Alt + G Anytime",
        text: "Toggles Gaming Mode globally from inside any game or app — making both top & bottom slivers click-through.",
      },
      {
        label: "Toggle Button",
        text: "You can also click the Gamepad icon in the Island header, bottom Taskbar pod, or Windows System Tray.",
      },
      {
        label: "Near-Zero Idle Load",
        text: "When idle or silent, background watchers sleep adaptively so games keep full CPU & GPU headroom.",
      },
    ],
  },
  {
    badge: "Step 4 of 4 · System Tray & Studio",
    title: "Customize looks & always keep control",
    icon: LayoutGrid,
    bullets: [
      {
        label: "System Tray Recovery",
        text: "Right-click Zivo in the bottom-right Windows tray anytime to Restore Native Taskbar, Trim RAM, or Quit cleanly.",
      },
      {
        label: "Studio & Themes",
        text: "Open Customize (+) to switch animated idle eyes, upload GIF/MP4 backgrounds, and pick widgets.",
      },
      {
        label: "Re-Open This Guide",
        text: "Click the '?' button in the top header whenever you want to review shortcuts or gestures.",
      },
    ],
  },
];
