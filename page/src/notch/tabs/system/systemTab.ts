// The System tab's texts and decisions, apart from its view: the dashboard tiles, the microphone
// button, the notices after each action, and the two confirmations (ending a process, a power
// action) that stand between a click and the native call.

import type { AudioState, ListeningPort, PowerAction, SystemTelemetry } from "../../../bridge/records";
import type { PeekRequest } from "../../peeks";

/** While the tab is shown, telemetry is asked for at once and then this often. */
export const kTelemetryPollMs = 2500;

export interface Tiles {
  cpu: string;
  zivo: string;
  power: string;
}

export function tileTexts(t: SystemTelemetry | null): Tiles {
  if (!t) return { cpu: "--", zivo: "--", power: "--" };
  return {
    cpu: `${Math.round(t.cpu_percent)}%`,
    zivo: `${t.zivo_ram_mb.toFixed(1)} MB`,
    power: t.power.has_battery ? `${t.power.battery_percent}%` : "AC",
  };
}

export function volumePercent(level: number): string {
  return `${Math.round(Math.min(1, Math.max(0, level)) * 100)}%`;
}

export interface MicButton {
  label: string;
  tone: "muted" | "live" | "idle";
}

export function micButton(audio: Pick<AudioState, "mic_muted" | "mic_in_use">): MicButton {
  if (audio.mic_muted) return { label: "Muted", tone: "muted" };
  if (audio.mic_in_use) return { label: "Live", tone: "live" };
  return { label: "Mic", tone: "idle" };
}

/** Every notice of the tab is a "mic" peek with a title and a text. */
export function notice(title: string, text: string): PeekRequest {
  return { kind: "mic", title, subtitle: text };
}

export function micNotice(result: { ok: true; muted: boolean } | { ok: false }): PeekRequest {
  if (!result.ok) return notice("Microphone", "No default capture device found");
  return notice("Microphone", result.muted ? "Global mic muted" : "Global mic live");
}

export function ecoSleepNotice(enabled: boolean, answered: boolean): PeekRequest {
  if (!answered) return notice("Eco Sleep", enabled ? "Enabled" : "Disabled");
  return notice("Eco Sleep", enabled ? "Ultra-Low Idle RAM enabled (~16 MB idle after 6s)" : "Eco Sleep paused — WebView stays awake on desktop");
}

export function trimNotice(count: number | null): PeekRequest {
  if (count === null) return notice("RAM Compact", "Could not trim working set");
  return notice("RAM Compacted", `Trimmed working set across ${count} process(es)`);
}

export function killNotice(port: ListeningPort, error: string | null): PeekRequest {
  if (error !== null) return notice("Kill Failed", error);
  return notice("Port Released", `Terminated ${port.process_name} (:${port.port}, PID ${port.pid})`);
}

export function killQuestion(port: ListeningPort): string {
  return `End ${port.process_name} (PID ${port.pid}) listening on :${port.port}?`;
}

export interface PowerButton {
  action: PowerAction;
  label: string;
  question: string;
}

export const kPowerButtons: readonly PowerButton[] = [
  { action: "sleep", label: "Sleep", question: "Put the computer to sleep now?" },
  { action: "restart", label: "Restart", question: "Restart the computer now? Unsaved work may be lost." },
  { action: "shutdown", label: "Shut down", question: "Shut the computer down now? Unsaved work may be lost." },
];

export function powerFailureNotice(error: string): PeekRequest {
  return notice("Power", error);
}

/**
 * What stands between a click and a dangerous call: nothing is asked of the native side until the
 * same request is confirmed. A new request replaces an open one; data that changes underneath (a
 * refreshed port list) does not confirm anything by itself.
 */
export type Pending = { kind: "kill"; port: ListeningPort } | { kind: "power"; button: PowerButton } | null;

/** The rows of the port list, in the order received; none without telemetry. */
export function portRows(t: SystemTelemetry | null): ListeningPort[] {
  return t?.listening_ports ?? [];
}

/** The output devices, or the reason there are none to show. */
export type OutputDevices = { state: "loading" } | { state: "ready"; devices: { id: string; name: string; is_default: boolean }[] } | { state: "unavailable"; reason: string };

export function outputDevicesFrom(result: { ok: true; value: unknown } | { ok: false; error: string }): OutputDevices {
  if (!result.ok) return { state: "unavailable", reason: result.error };
  if (!Array.isArray(result.value)) return { state: "unavailable", reason: "No output devices" };
  const devices = result.value.filter(
    (d): d is { id: string; name: string; is_default: boolean } =>
      typeof d === "object" && d !== null && typeof d.id === "string" && typeof d.name === "string",
  );
  return devices.length ? { state: "ready", devices: devices.map((d) => ({ ...d, is_default: d.is_default === true })) } : { state: "unavailable", reason: "No output devices" };
}
