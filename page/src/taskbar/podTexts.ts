// Texts and small rules of the system pod: tooltips, the weather glyph, volume gestures.

import type { ConnectivityStatus, WeatherSnapshot } from "../bridge/records";

export const kTexts = {
  count: "Preview all pinned apps & open windows",
  volume: "Drag/scroll volume · Click icon to mute · Right-click to switch audio output",
  showDesktop: "Show Desktop (Win + D)",
  gamingOn: "Gaming Mode ON (Hover Locked · Alt+G to unlock)",
  gamingOff: "Gaming Mode (Lock hover on Island & Taskbar · Alt+G)",
  customize: "Customize Taskbar & Sync with Top Island",
  restore: "Restore Standard Windows Taskbar",
  drop: "Drop app, shortcut, or folder to pin to Zivo Taskbar",
  search: "Search",
} as const;

export function connectivityTooltip(c: ConnectivityStatus): string {
  const wifi = c.wifi_connected ? `Wi-Fi: ${c.wifi_ssid} (${c.wifi_signal}%)` : "Wi-Fi: Disconnected";
  const bt =
    c.bluetooth_devices.length > 0 ? `BT: ${c.bluetooth_devices.join(", ")}` : c.bluetooth_enabled ? "BT: On" : "BT: Off";
  const battery = c.power?.has_battery ? ` · Battery ${c.power.battery_percent}%` : "";
  return `${wifi} · ${bt}${battery}`;
}

export type PodWeatherGlyph = "sun" | "rain" | "drizzle" | "storm" | "snow" | "cloud";

export function podWeatherGlyph(icon: string): PodWeatherGlyph {
  return icon === "sun" || icon === "rain" || icon === "drizzle" || icon === "storm" || icon === "snow" ? icon : "cloud";
}

export function weatherTooltip(w: WeatherSnapshot): string {
  const place = w.country ? `${w.city}, ${w.country}` : w.city;
  return `${place} · ${w.condition} (Feels like ${Math.round(w.feels_like)}°${w.unit})`;
}

export function updateTooltip(latestVersion: string): string {
  return `Update Zivo to v${latestVersion}`;
}

const kVolumeStep = 0.05;

export function clampVolume(level: number): number {
  return Math.round(Math.min(1, Math.max(0, level)) * 1000) / 1000;
}

/** Wheel up (a negative delta) raises the volume by one step. */
export function wheelVolume(level: number, deltaY: number): number {
  if (deltaY === 0) return level;
  return clampVolume(level + (deltaY < 0 ? kVolumeStep : -kVolumeStep));
}

/** The speaker click: mute to zero, or back to half. */
export function toggledVolume(level: number, muted: boolean): number {
  return muted || level <= 0 ? 0.5 : 0;
}

/** An audio push replaces the page's value unless it only jitters. */
export function audioChanged(old: { master_volume: number; master_muted: boolean }, next: { master_volume: number; master_muted: boolean }): boolean {
  return Math.abs(old.master_volume - next.master_volume) >= 0.01 || old.master_muted !== next.master_muted;
}
