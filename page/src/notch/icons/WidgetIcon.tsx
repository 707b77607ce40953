// Draws a dock item's or shortcut's icon: a staged or linked image, an emoji, or a built-in glyph.

import type { WidgetIconConfig } from "../../state/types";
import { glyphFor } from "./iconKeys";
import { mediaAddress } from "../../bridge/mediaAddress";

export type IconSize = "xs" | "sm" | "md" | "lg";

const kPixels: Record<IconSize, number> = { xs: 12, sm: 14, md: 16, lg: 20 };

export interface WidgetIconProps {
  icon?: WidgetIconConfig | null;
  /** Key drawn when the icon is absent, empty or unknown. */
  fallback?: string;
  size?: IconSize;
  strokeWidth?: number;
}

export function WidgetIcon({ icon, fallback = "sparkles", size = "sm", strokeWidth = 2 }: WidgetIconProps) {
  const px = kPixels[size];
  if (icon?.kind === "image" && icon.value) {
    return (
      <img
        class="zv-icon-img"
        src={mediaAddress(icon.value) ?? ""}
        width={px}
        height={px}
        alt=""
        draggable={false}
        style={{ width: `${px}px`, height: `${px}px`, borderRadius: "4px", objectFit: "cover" }}
      />
    );
  }
  if (icon?.kind === "emoji" && icon.value) {
    return (
      <span class="zv-icon-emoji" aria-hidden="true" style={{ fontSize: "12px", lineHeight: 1 }}>
        {icon.value}
      </span>
    );
  }
  const Glyph = glyphFor(icon?.kind === "lucide" ? icon.value : null, fallback);
  return <Glyph size={px} strokeWidth={strokeWidth} aria-hidden="true" />;
}
