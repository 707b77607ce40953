import { describe, expect, it } from "vitest";
import { needsWeatherFetch, type AutoFetchInput, otherUnit, placeText, tempText, wantedWeather, weatherGlyph } from "./weatherLogic";

describe("weather rules", () => {
  it("asks for the given city and unit, else the stored ones, else Manila in Celsius", () => {
    expect(wantedWeather(undefined)).toEqual({ city: "Manila", unit: "C" });
    expect(wantedWeather({ weather_city: "", weather_unit: "" })).toEqual({ city: "Manila", unit: "C" });
    expect(wantedWeather({ weather_city: "Oslo", weather_unit: "F" })).toEqual({ city: "Oslo", unit: "F" });
    expect(wantedWeather({ weather_city: "Oslo", weather_unit: "F" }, "Lima", "C")).toEqual({ city: "Lima", unit: "C" });
  });

  it("fetches when the panel shows weather and the snapshot is missing or for another city or unit", () => {
    const base: AutoFetchInput = {
      expanded: true,
      activeTab: "weather",
      homeRightWidget: "calendar",
      configured: { city: "Tokyo", unit: "C" },
      requested: { city: "tokyo", unit: "C" },
      loading: false,
    };
    const cases: Array<[Partial<AutoFetchInput>, boolean]> = [
      [{}, false],
      [{ requested: null }, true],
      [{ configured: { city: "Osaka", unit: "C" } }, true],
      [{ configured: { city: "TOKYO", unit: "F" } }, true],
      [{ requested: null, expanded: false }, false],
      [{ requested: null, loading: true }, false],
      [{ requested: null, activeTab: "home" }, false],
      [{ requested: null, activeTab: "home", homeRightWidget: "weather" }, true],
      [{ requested: null, activeTab: "notes", homeRightWidget: "weather" }, false],
    ];
    for (const [patch, expected] of cases) expect(needsWeatherFetch({ ...base, ...patch }), JSON.stringify(patch)).toBe(expected);
  });

  it("reads a snapshot the way the tab shows it", () => {
    expect(tempText(31.5, "C")).toBe("32°C");
    expect(tempText(-0.4, "F")).toBe("0°F");
    expect(placeText("Tokyo", "")).toBe("Tokyo");
    expect(placeText("Tokyo", "Japan")).toBe("Tokyo, Japan");
    expect(otherUnit("C")).toBe("F");
    expect(otherUnit("F")).toBe("C");
  });

  it("draws every icon id with its glyph and colour, and anything else as a grey cloud", () => {
    expect(["sun", "cloud-sun", "rain", "storm", "snow", "fog", "cloud", "tornado"].map((id) => weatherGlyph(id))).toEqual([
      { kind: "sun", color: "#FBBF24" },
      { kind: "cloud-sun", color: "#FCD34D" },
      { kind: "rain", color: "#38BDF8" },
      { kind: "storm", color: "#A78BFA" },
      { kind: "snow", color: "#67E8F9" },
      { kind: "fog", color: "#9CA3AF" },
      { kind: "cloud", color: "#9CA3AF" },
      { kind: "cloud", color: "#9CA3AF" },
    ]);
  });
});
