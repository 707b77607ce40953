// The weather tab: a city field with Set, the unit switch and refresh; the current conditions and
// four hours of today.

import { Droplets, RefreshCw, Search } from "lucide-preact";
import { useState } from "preact/hooks";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import { useWeather } from "./useWeather";
import { WeatherGlyph } from "./WeatherGlyph";
import { otherUnit, placeText, tempText, wantedWeather } from "./weatherLogic";
import { fetchWeather } from "./weatherState";
import "./weather.css";

export function WeatherTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const weather = useWeather();
  const [draft, setDraft] = useState("");
  const { unit } = wantedWeather(state.doc.widgets);
  const s = weather.snapshot;

  function submit(e: Event) {
    e.preventDefault();
    const city = draft.trim();
    if (!city) return;
    actions.update({ widgets: { weather_city: city } });
    void fetchWeather(city);
  }

  function switchUnit() {
    const next = otherUnit(unit);
    actions.update({ widgets: { weather_unit: next } });
    void fetchWeather(undefined, next);
  }

  let body;
  if (weather.error) {
    body = <p class="zv-weather-error" role="alert">{weather.error}</p>;
  } else if (s) {
    body = (
      <div class="zv-weather-now">
        <div class="zv-weather-head">
          <span class="zv-weather-tile">
            <WeatherGlyph icon={s.icon} size={26} />
          </span>
          <div>
            <div class="zv-weather-temp">
              <strong>{tempText(s.temp, s.unit)}</strong>
              <span>{s.condition}</span>
            </div>
            <div class="zv-weather-meta">
              <span class="zv-weather-place">{placeText(s.city, s.country)}</span>
              <span>Feels {Math.round(s.feels_like)}°</span>
              <span>
                <Droplets size={11} aria-hidden="true" /> {s.humidity}%
              </span>
            </div>
          </div>
        </div>
        <ol class="zv-weather-hours" aria-label="Today">
          {s.hourly.slice(0, 4).map((h) => (
            <li key={h.hour_label}>
              <span>{h.hour_label}</span>
              <WeatherGlyph icon={h.icon} size={15} />
              <strong>{Math.round(h.temp)}°</strong>
            </li>
          ))}
        </ol>
      </div>
    );
  } else {
    body = <p class="zv-weather-muted">{weather.loading ? "Fetching live forecast…" : "Enter a city to load weather."}</p>;
  }

  return (
    <section class="zv-weather" aria-label="Weather">
      <div class="zv-weather-bar">
        <form class="zv-weather-form" onSubmit={submit}>
          <Search size={13} aria-hidden="true" />
          <input
            type="text"
            value={draft}
            placeholder="City (e.g. Manila, Tokyo)"
            aria-label="City"
            onInput={(e) => setDraft((e.currentTarget as HTMLInputElement).value)}
            onFocus={() => actions.setInputFocus(true)}
            onBlur={() => actions.setInputFocus(false)}
          />
          <button type="submit">Set</button>
        </form>
        <button type="button" class="zv-weather-unit" onClick={switchUnit} aria-label={`Unit °${unit}`}>
          °{unit}
        </button>
        <button
          type="button"
          class={`zv-weather-refresh${weather.loading ? " spinning" : ""}`}
          title="Refresh forecast"
          aria-label="Refresh forecast"
          onClick={() => void fetchWeather()}
        >
          <RefreshCw size={13} aria-hidden="true" />
        </button>
      </div>
      {body}
    </section>
  );
}
