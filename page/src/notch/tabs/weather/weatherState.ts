// The weather snapshot the tab and the home widget share, and the one fetch routine. Bound to the
// notch page's bridge by weatherFeature when the page starts.

import type { WeatherSnapshot } from "../../../bridge/records";
import type { FeatureContext, NotchFeature } from "../../features";
import { smallStore } from "../../smallStore";
import { wantedWeather, type WeatherWanted } from "./weatherLogic";

export interface WeatherState {
  snapshot: WeatherSnapshot | null;
  /** What the snapshot was requested with. */
  requested: WeatherWanted | null;
  loading: boolean;
  error: string | null;
}

export const weatherStore = smallStore<WeatherState>({ snapshot: null, requested: null, loading: false, error: null });

let bound: FeatureContext | null = null;

export const weatherFeature: NotchFeature = (ctx) => {
  bound = ctx;
  weatherStore.set({ snapshot: null, requested: null, loading: false, error: null });
};

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** Fetches for the given city and unit, or the stored ones. Outside the shell nothing is asked. */
export async function fetchWeather(city?: string, unit?: string): Promise<void> {
  const ctx = bound;
  if (!ctx?.insideShell) return;
  const wanted = wantedWeather(ctx.state.doc.widgets, city, unit);
  weatherStore.set({ loading: true, error: null });
  try {
    const snapshot = await ctx.invoke("get_weather", wanted);
    weatherStore.set({ snapshot, requested: wanted });
  } catch (err) {
    weatherStore.set({ error: messageOf(err) });
  } finally {
    weatherStore.set({ loading: false });
  }
}
