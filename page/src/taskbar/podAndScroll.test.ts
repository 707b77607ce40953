import { describe, expect, it } from "vitest";
import type { ConnectivityStatus } from "../bridge/records";
import { audioChanged, connectivityTooltip, podWeatherGlyph, toggledVolume, weatherTooltip, wheelVolume } from "./podTexts";
import { canScroll, easeStep, glideStep, releaseVelocity, scrollThumb, wheelTarget } from "./stripScroll";

const offline: ConnectivityStatus = {
  wifi_available: true,
  wifi_enabled: true,
  wifi_connected: false,
  wifi_ssid: "",
  wifi_signal: 0,
  bluetooth_enabled: false,
  bluetooth_devices: [],
  power: { charging: false, battery_percent: 0, has_battery: false },
};

describe("system pod texts", () => {
  it.each<[Partial<ConnectivityStatus>, string]>([
    [{}, "Wi-Fi: Disconnected · BT: Off"],
    [{ wifi_connected: true, wifi_ssid: "Home", wifi_signal: 71, bluetooth_enabled: true }, "Wi-Fi: Home (71%) · BT: On"],
    [
      { bluetooth_enabled: true, bluetooth_devices: ["Buds", "Mouse"], power: { charging: true, battery_percent: 42, has_battery: true } },
      "Wi-Fi: Disconnected · BT: Buds, Mouse · Battery 42%",
    ],
  ])("connectivity %j", (patch, text) => {
    expect(connectivityTooltip({ ...offline, ...patch })).toBe(text);
  });

  it("names the weather place, condition and rounded feel", () => {
    const w = { city: "Oslo", country: "NO", unit: "C", temp: 1, feels_like: -3.6, humidity: 1, condition: "Snow", icon: "snow", hourly: [] };
    expect(weatherTooltip(w)).toBe("Oslo, NO · Snow (Feels like -4°C)");
    expect(weatherTooltip({ ...w, country: "" })).toBe("Oslo · Snow (Feels like -4°C)");
    expect(["sun", "drizzle", "fog", ""].map(podWeatherGlyph)).toEqual(["sun", "drizzle", "cloud", "cloud"]);
  });

  it("steps volume by the wheel within 0..1 and toggles mute to zero or half", () => {
    expect([wheelVolume(0.5, -100), wheelVolume(0.5, 3), wheelVolume(0.98, -1), wheelVolume(0.02, 1), wheelVolume(0.3, 0)]).toEqual([0.55, 0.45, 1, 0, 0.3]);
    expect([toggledVolume(0.7, false), toggledVolume(0.7, true), toggledVolume(0, false)]).toEqual([0, 0.5, 0.5]);
  });

  it("ignores audio pushes that only jitter", () => {
    const a = { master_volume: 0.5, master_muted: false };
    expect(audioChanged(a, { master_volume: 0.505, master_muted: false })).toBe(false);
    expect(audioChanged(a, { master_volume: 0.51, master_muted: false })).toBe(true);
    expect(audioChanged(a, { master_volume: 0.5, master_muted: true })).toBe(true);
  });
});

describe("strip scrolling", () => {
  it("scrolls with more than five windows or when content overflows by more than 2 pixels", () => {
    expect([canScroll(6, 100, 500), canScroll(5, 502, 500), canScroll(5, 503, 500)]).toEqual([true, false, true]);
  });

  it("takes the larger wheel delta, amplified and clamped to the range", () => {
    expect(wheelTarget(0, 10, -40, 500)).toBeCloseTo(0);
    expect(wheelTarget(100, 40, -10, 500)).toBeCloseTo(146);
    expect(wheelTarget(480, 0, 100, 500)).toBe(500);
  });

  it("eases a fifth of the way each frame and stops within 0.6 pixels", () => {
    expect(easeStep(0, 100)).toBe(20);
    expect(easeStep(99.5, 100)).toBeNull();
  });

  it("glides only past 0.6 px per frame, at most 28, slowing until it stops or hits an end", () => {
    expect([releaseVelocity(0.5), releaseVelocity(-40), releaseVelocity(3)]).toEqual([0, -28, 3]);
    expect(glideStep(10, 10, 100)).toEqual({ position: 20, velocity: 9.1 });
    expect(glideStep(95, 10, 100)).toEqual({ position: 100, velocity: 9.1 });
    expect(glideStep(100, 9.1, 100)).toBeNull();
    expect(glideStep(50, 0.36, 100)).toEqual({ position: 50.36, velocity: 0 });
  });

  it("sizes the thumb between 18 % and 100 % and places it by the scroll fraction", () => {
    expect(scrollThumb(500, 1000, 250)).toEqual({ width: 50, offset: 25 });
    expect(scrollThumb(100, 5000, 4900)).toEqual({ width: 18, offset: 82 });
    expect(scrollThumb(500, 400, 0)).toEqual({ width: 100, offset: 0 });
  });
});
