// The shared snapshot for a view that shows it, fetched when the panel shows weather and the
// configured city or unit is not what the snapshot was asked for.

import { useEffect } from "preact/hooks";
import { useSmallStore } from "../../smallStore";
import { useNotch } from "../../store";
import { needsWeatherFetch, wantedWeather } from "./weatherLogic";
import { fetchWeather, weatherStore, type WeatherState } from "./weatherState";

export function useWeather(): WeatherState {
  const { state } = useNotch();
  const weather = useSmallStore(weatherStore);
  const configured = wantedWeather(state.doc.widgets);
  const homeRightWidget = state.doc.widgets?.home_right_widget;
  useEffect(() => {
    const now = weatherStore.get();
    if (needsWeatherFetch({ expanded: state.expanded, activeTab: state.activeTab, homeRightWidget, configured, requested: now.requested, loading: now.loading })) {
      void fetchWeather();
    }
  }, [state.expanded, state.activeTab, homeRightWidget, configured.city.toLowerCase(), configured.unit]);
  return weather;
}
