// The weather tab's rules: what to ask for, when to ask again, and how a snapshot reads.

export const kDefaultCity = "Manila";
export const kDefaultUnit = "C";

export interface WeatherWanted {
  city: string;
  unit: string;
}

/** The city and unit to fetch: the given ones, else the stored preferences, else Manila / C. */
export function wantedWeather(widgets: { weather_city?: unknown; weather_unit?: unknown } | undefined, city?: string, unit?: string): WeatherWanted {
  const storedCity = typeof widgets?.weather_city === "string" && widgets.weather_city ? widgets.weather_city : kDefaultCity;
  const storedUnit = typeof widgets?.weather_unit === "string" && widgets.weather_unit ? widgets.weather_unit : kDefaultUnit;
  return { city: city ?? storedCity, unit: unit ?? storedUnit };
}

export interface AutoFetchInput {
  expanded: boolean;
  activeTab: string;
  homeRightWidget: unknown;
  configured: WeatherWanted;
  /** What the current snapshot was requested with, or null before the first one. */
  requested: WeatherWanted | null;
  loading: boolean;
}

/** Whether the weather should be fetched now that the panel shows it. */
export function needsWeatherFetch(s: AutoFetchInput): boolean {
  const shown = s.expanded && (s.activeTab === "weather" || (s.activeTab === "home" && s.homeRightWidget === "weather"));
  if (!shown || s.loading) return false;
  if (!s.requested) return true;
  return s.requested.city.toLowerCase() !== s.configured.city.toLowerCase() || s.requested.unit !== s.configured.unit;
}

export function otherUnit(unit: string): string {
  return unit === "F" ? "C" : "F";
}

/** "31°C": the temperature rounded to a whole number. */
export function tempText(temp: number, unit: string): string {
  return `${Math.round(temp)}°${unit}`;
}

export function placeText(city: string, country: string): string {
  return country ? `${city}, ${country}` : city;
}

export type WeatherGlyphKind = "sun" | "cloud-sun" | "rain" | "storm" | "snow" | "fog" | "cloud";

/** The glyph and its colour for an icon id; unknown ids draw a plain grey cloud. */
export function weatherGlyph(icon: string): { kind: WeatherGlyphKind; color: string } {
  switch (icon) {
    case "sun":
      return { kind: "sun", color: "#FBBF24" };
    case "cloud-sun":
      return { kind: "cloud-sun", color: "#FCD34D" };
    case "rain":
      return { kind: "rain", color: "#38BDF8" };
    case "storm":
      return { kind: "storm", color: "#A78BFA" };
    case "snow":
      return { kind: "snow", color: "#67E8F9" };
    case "fog":
      return { kind: "fog", color: "#9CA3AF" };
    default:
      return { kind: "cloud", color: "#9CA3AF" };
  }
}
