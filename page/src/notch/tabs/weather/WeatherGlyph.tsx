// The condition glyph of an icon id, as the weather tab and the home grid draw it.

import { Cloud, CloudDrizzle, CloudFog, CloudLightning, CloudSnow, CloudSun, Sun } from "lucide-preact";
import { weatherGlyph } from "./weatherLogic";

const kIcons = {
  sun: Sun,
  "cloud-sun": CloudSun,
  rain: CloudDrizzle,
  storm: CloudLightning,
  snow: CloudSnow,
  fog: CloudFog,
  cloud: Cloud,
} as const;

export function WeatherGlyph({ icon, size = 16 }: { icon: string; size?: number }) {
  const { kind, color } = weatherGlyph(icon);
  const Icon = kIcons[kind];
  return <Icon size={size} color={color} strokeWidth={2} aria-hidden="true" data-glyph={kind} />;
}
