// The home grid's right-hand mini widgets and how the carousel moves through them.

export interface MiniWidget {
  id: string;
  label: string;
}

export const kMiniWidgets: readonly MiniWidget[] = [
  { id: "calendar", label: "Calendar" },
  { id: "weather", label: "Weather" },
  { id: "notes", label: "Notes" },
  { id: "focus", label: "Focus" },
  { id: "shortcuts", label: "Apps" },
  { id: "system", label: "System" },
];

/** The stored choice, or the first mini widget when the id is not one of them. */
export function currentMini(homeRightWidget: unknown): MiniWidget {
  return kMiniWidgets.find((m) => m.id === homeRightWidget) ?? kMiniWidgets[0];
}

export function stepMini(homeRightWidget: unknown, step: 1 | -1): MiniWidget {
  const at = kMiniWidgets.indexOf(currentMini(homeRightWidget));
  return kMiniWidgets[(at + step + kMiniWidgets.length) % kMiniWidgets.length];
}
