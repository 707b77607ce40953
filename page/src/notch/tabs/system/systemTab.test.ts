import { describe, expect, it } from "vitest";
import type { SystemTelemetry } from "../../../bridge/records";
import { killNotice, micButton, outputDevicesFrom, tileTexts, trimNotice, volumePercent } from "./systemTab";

const telemetry = (patch: Partial<SystemTelemetry> = {}): SystemTelemetry => ({
  cpu_percent: 12.5,
  ram_used_gb: 6,
  ram_total_gb: 16,
  zivo_ram_mb: 95,
  power: { charging: true, battery_percent: 100, has_battery: false },
  listening_ports: [],
  ...patch,
});

describe("system tab texts", () => {
  it("tiles show rounded figures, AC without a battery, and dashes without telemetry", () => {
    expect(tileTexts(null)).toEqual({ cpu: "--", zivo: "--", power: "--" });
    expect(tileTexts(telemetry())).toEqual({ cpu: "13%", zivo: "95.0 MB", power: "AC" });
    expect(tileTexts(telemetry({ power: { charging: false, battery_percent: 41, has_battery: true } })).power).toBe("41%");
  });

  it("the microphone button prefers muted over live", () => {
    expect(micButton({ mic_muted: true, mic_in_use: true })).toEqual({ label: "Muted", tone: "muted" });
    expect(micButton({ mic_muted: false, mic_in_use: true })).toEqual({ label: "Live", tone: "live" });
    expect(micButton({ mic_muted: false, mic_in_use: false })).toEqual({ label: "Mic", tone: "idle" });
    expect(volumePercent(0.333)).toBe("33%");
    expect(volumePercent(7)).toBe("100%");
  });

  it("notices after ending a process and trimming", () => {
    const port = { port: 5173, pid: 4242, process_name: "node", memory_mb: 80 };
    expect(killNotice(port, null)).toEqual({ kind: "mic", title: "Port Released", subtitle: "Terminated node (:5173, PID 4242)" });
    expect(killNotice(port, "Failed to terminate process (may require elevation)")).toEqual({
      kind: "mic",
      title: "Kill Failed",
      subtitle: "Failed to terminate process (may require elevation)",
    });
    expect(trimNotice(3).subtitle).toBe("Trimmed working set across 3 process(es)");
    expect(trimNotice(null)).toEqual({ kind: "mic", title: "RAM Compact", subtitle: "Could not trim working set" });
  });

  it("output devices: a feature not there yet, odd answers and real lists", () => {
    expect(outputDevicesFrom({ ok: false, error: "get_audio_output_devices is not available yet" })).toEqual({
      state: "unavailable",
      reason: "get_audio_output_devices is not available yet",
    });
    expect(outputDevicesFrom({ ok: true, value: null }).state).toBe("unavailable");
    expect(outputDevicesFrom({ ok: true, value: [] }).state).toBe("unavailable");
    expect(outputDevicesFrom({ ok: true, value: [{ id: "a", name: "Speakers", is_default: true }, { id: 3 }] })).toEqual({
      state: "ready",
      devices: [{ id: "a", name: "Speakers", is_default: true }],
    });
  });
});
