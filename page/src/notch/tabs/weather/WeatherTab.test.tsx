import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it, vi } from "vitest";
import type { WeatherSnapshot } from "../../../bridge/records";
import type { FeatureContext } from "../../features";
import { NotchContext } from "../../store";
import { recordingStore, testRoot } from "../../test-support/recordingStore";
import { WeatherMini } from "./WeatherMini";
import { WeatherTab } from "./WeatherTab";
import { weatherFeature } from "./weatherState";

const dom = testRoot();

const kSnapshot: WeatherSnapshot = {
  city: "Fakeville",
  country: "Testland",
  unit: "C",
  temp: 31.4,
  feels_like: 36.2,
  humidity: 63,
  condition: "Partly Cloudy",
  icon: "cloud-sun",
  hourly: [
    { hour_label: "00:00", temp: 26.1, icon: "sun" },
    { hour_label: "04:00", temp: 25, icon: "cloud-sun" },
    { hour_label: "08:00", temp: 28.4, icon: "rain" },
    { hour_label: "12:00", temp: 32.9, icon: "storm" },
  ],
};

async function mount(answer: (args: any) => Promise<unknown>, view: "tab" | "mini" = "tab") {
  const rec = recordingStore({ expanded: true, activeTab: view === "tab" ? "weather" : "home" });
  rec.store.state.doc = { ...rec.store.state.doc, widgets: { ...rec.store.state.doc.widgets, weather_city: "Fakeville", home_right_widget: "weather" } };
  const invoke = vi.fn((_cmd: string, args: any) => answer(args));
  weatherFeature({ insideShell: true, state: rec.store.state, invoke } as unknown as FeatureContext);
  await act(async () => {
    render(
      <NotchContext.Provider value={rec.store}>{view === "tab" ? <WeatherTab id="weather" /> : <WeatherMini />}</NotchContext.Provider>,
      dom.root,
    );
  });
  await act(async () => {
    await Promise.resolve();
  });
  return { ...rec, invoke };
}

describe("the weather tab", () => {
  it("fetches the stored city when shown and draws the conditions and four hours", async () => {
    const { invoke } = await mount(async () => kSnapshot);
    expect(invoke.mock.calls).toEqual([["get_weather", { city: "Fakeville", unit: "C" }]]);
    const text = dom.root.textContent!;
    expect(text).toContain("31°C");
    expect(text).toContain("Partly Cloudy");
    expect(text).toContain("Fakeville, Testland");
    expect(text).toContain("Feels 36°");
    expect(text).toContain("63%");
    const hours = [...dom.root.querySelectorAll(".zv-weather-hours li")].map((li) => li.textContent);
    expect(hours).toEqual(["00:0026°", "04:0025°", "08:0028°", "12:0033°"]);
    expect([...dom.root.querySelectorAll(".zv-weather-hours [data-glyph]")].map((g) => g.getAttribute("data-glyph"))).toEqual([
      "sun",
      "cloud-sun",
      "rain",
      "storm",
    ]);
  });

  it("shows the command's failure in place of the forecast", async () => {
    await mount(async () => {
      throw new Error("City 'Fakeville' not found");
    });
    expect(dom.root.querySelector('[role="alert"]')!.textContent).toBe("City 'Fakeville' not found");
  });

  it("switching the unit stores it and fetches in the other unit", async () => {
    const { invoke, calls } = await mount(async (args) => ({ ...kSnapshot, unit: args.unit }));
    await act(async () => {
      dom.root.querySelector<HTMLButtonElement>('button[aria-label="Unit °C"]')!.click();
      await Promise.resolve();
    });
    expect(calls).toContain('update({"widgets":{"weather_unit":"F"}})');
    expect(invoke.mock.calls.at(-1)).toEqual(["get_weather", { city: "Fakeville", unit: "F" }]);
  });

  it("the home widget shows the same snapshot", async () => {
    await mount(async () => kSnapshot, "mini");
    const text = dom.root.textContent!;
    expect(text).toContain("31°C");
    expect(text).toContain("Partly Cloudy");
    expect(text).toContain("Fakeville");
    expect(text).toContain("Feels 36°");
  });
});
