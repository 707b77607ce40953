// The home grid's weather mini view.

import { useNotch } from "../../store";
import { useWeather } from "./useWeather";
import { WeatherGlyph } from "./WeatherGlyph";
import { tempText } from "./weatherLogic";
import "./weather.css";

export function WeatherMini() {
  const { actions } = useNotch();
  const { snapshot: s, loading } = useWeather();
  if (!s) {
    return (
      <div class="zv-mini-body">
        <button type="button" class="zv-mini-empty" onClick={() => actions.switchTab("weather")}>
          {loading ? "Loading forecast…" : "Open to set city"}
        </button>
      </div>
    );
  }
  return (
    <div class="zv-mini-body">
      <div class="zv-weather-mini">
        <div class="zv-mini-big">{tempText(s.temp, s.unit)}</div>
        <WeatherGlyph icon={s.icon} size={22} />
      </div>
      <p class="zv-mini-muted">{s.condition}</p>
      <button type="button" class="zv-mini-row" onClick={() => actions.switchTab("weather")}>
        <span class="zv-mini-row-title">{s.city}</span>
        <span class="zv-mini-row-meta">Feels {Math.round(s.feels_like)}°</span>
      </button>
    </div>
  );
}
