/*
 * Turns a city name and a unit into geocoding and forecast request URLs, reads the two JSON
 * replies into a GeocodedPlace and then a WeatherSnapshot, and keeps finished snapshots in a
 * time-limited cache. The calls run in this order: geocoding_url, read_geocoding_reply,
 * forecast_url with the place's coordinates, then read_forecast_reply, with weather_cache_key and
 * WeatherCache used around them. Replies are parsed strictly and their fields are read through
 * JsonFields, whose first error becomes the failure text behind a fixed prefix. WMO weather codes
 * map to a condition name and an icon through one table, and any code outside it reads as
 * "Cloudy".
 */
#include "core/weather/weather.h"

#include <charconv>

#include "core/common/json_fields.h"
#include "core/common/strict_json.h"
#include "core/common/unicode_text.h"
#include "core/net/service_address.h"

namespace zivo {
namespace {

// Prefixes and fixed texts for the failures the reader functions return; the not-found text puts
// the effective city between its start and end parts.
constexpr std::string_view kLookupFailed = "Weather lookup failed: ";
constexpr std::string_view kInvalidGeocoding = "Invalid geocoding response: ";
constexpr std::string_view kCityNotFoundStart = "City '";
constexpr std::string_view kCityNotFoundEnd = "' not found";
constexpr std::string_view kForecastFailed = "Forecast fetch failed: ";
constexpr std::string_view kInvalidForecast = "Invalid forecast response: ";
constexpr std::string_view kMissingCurrent = "Forecast missing current weather";

// Passed verbatim as the "current" and "hourly" query values; read_forecast_reply reads these same
// keys back from the reply.
constexpr std::string_view kCurrentFields = "temperature_2m,apparent_temperature,relative_humidity_2m,weather_code";
constexpr std::string_view kHourlyFields = "temperature_2m,weather_code";

// One row of the code table: every code in `codes` maps to `condition`.
struct CodeRow {
  std::initializer_list<int> codes;
  WeatherCondition condition;
};

// On a parse failure the parser's message follows `prefix`, for example "Invalid forecast
// response: " and then the parser's text.
Result<Json> parse_reply(std::string_view body, std::string_view prefix) {
  auto parsed = parse_json_strict(body);
  if (!parsed) return fail(std::string(prefix) + parsed.error());
  return std::move(parsed).value();
}

}  // namespace

Json to_json(const WeatherSnapshot& s) {
  Json hourly = Json::array();
  for (const WeatherHour& h : s.hourly) {
    hourly.push_back(Json{{"hour_label", h.hour_label}, {"temp", h.temp}, {"icon", h.icon}});
  }
  return Json{{"city", s.city},         {"country", s.country},     {"unit", s.unit},
              {"temp", s.temp},         {"feels_like", s.feels_like}, {"humidity", s.humidity},
              {"condition", s.condition}, {"icon", s.icon},         {"hourly", std::move(hourly)}};
}

// Scans the rows in order and returns the first match. Code 80 finds "Rain", while code 4 or a
// negative code matches no row and falls through to "Cloudy".
WeatherCondition weather_condition(std::int64_t code) {
  static const CodeRow kRows[] = {
      {{0}, {"Clear Sky", "sun"}},
      {{1, 2}, {"Partly Cloudy", "cloud-sun"}},
      {{3}, {"Overcast", "cloud"}},
      {{45, 48}, {"Foggy", "fog"}},
      {{51, 53, 55, 56, 57}, {"Drizzle", "rain"}},
      {{61, 63, 65, 66, 67, 80, 81, 82}, {"Rain", "rain"}},
      {{71, 73, 75, 77, 85, 86}, {"Snow", "snow"}},
      {{95, 96, 99}, {"Thunderstorm", "storm"}},
  };
  for (const CodeRow& row : kRows) {
    for (int c : row.codes) {
      if (c == code) return row.condition;
    }
  }
  return {"Cloudy", "cloud"};
}

// An empty or all-blank city becomes kDefaultWeatherCity.
std::string effective_city(std::string_view city) {
  const std::string_view trimmed = trim_white_space(city);
  return std::string(trimmed.empty() ? kDefaultWeatherCity : trimmed);
}

std::string_view unit_letter(std::string_view unit) { return unit == "F" ? "F" : "C"; }

// Only ASCII A to Z are folded, so "Manila" and "MANILA" share the key "manila::C", but non-ASCII
// letters keep their bytes as they are.
std::string weather_cache_key(std::string_view city, std::string_view unit) {
  std::string key(city);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key + "::" + std::string(unit);
}

// std::to_chars with no format gives the shortest round-trip form, and 64 bytes is more than any
// double needs. So 14.5995 stays "14.5995" instead of a fixed "14.599500".
std::string shortest_decimal(double value) {
  char buffer[64];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, done.ptr);
}

// count=1 asks for a single result; read_geocoding_reply reads only the first one anyway.
std::string geocoding_url(std::string_view base, std::string_view city) {
  return service_url(base, kGeocodingPath,
                     {{"name", std::string(city)}, {"count", "1"}, {"language", "en"}, {"format", "json"}});
}

// Any unit other than "F" asks for celsius, which matches unit_letter.
std::string forecast_url(std::string_view base, double latitude, double longitude, std::string_view unit) {
  return service_url(base, kForecastPath,
                     {{"latitude", shortest_decimal(latitude)},
                      {"longitude", shortest_decimal(longitude)},
                      {"current", std::string(kCurrentFields)},
                      {"hourly", std::string(kHourlyFields)},
                      {"temperature_unit", unit == "F" ? "fahrenheit" : "celsius"},
                      {"forecast_days", "1"},
                      {"timezone", "auto"}});
}

// A missing or empty "results" array is not a format error; it gives "City '...' not found". For
// the first entry, name, latitude and longitude are required, and country defaults to "".
Result<GeocodedPlace> read_geocoding_reply(std::string_view body, std::string_view city) {
  auto parsed = parse_reply(body, kInvalidGeocoding);
  if (!parsed) return fail(parsed.error());
  JsonFields top(parsed.value(), "");
  const Json* results = top.array("results");
  std::optional<GeocodedPlace> first;
  if (results && !results->empty()) {
    JsonFields entry((*results)[0], top.path_of("results") + "[0]");
    GeocodedPlace place;
    place.name = entry.text("name", true).value_or("");
    place.country = entry.text("country").value_or("");
    place.latitude = entry.number("latitude", true).value_or(0);
    place.longitude = entry.number("longitude", true).value_or(0);
    // The entry's error, with its "results[0]" path, is copied into `top` so the check below
    // reports it.
    if (!entry.ok()) top.set_error(entry.error());
    first = place;
  }
  // Format errors come before not-found, so a malformed "results" member is reported as an invalid
  // reply and not as a missing city.
  if (!top.ok()) return fail(std::string(kInvalidGeocoding) + top.error());
  if (!first) return fail(std::string(kCityNotFoundStart) + std::string(city) + std::string(kCityNotFoundEnd));
  return *first;
}

// For 24 entries the step is 4, giving 0, 4, 8 and 12, where kWeatherHourCount stops it. For 10
// entries the step is 1, giving 0 to 3. For 0 entries the result is empty.
std::vector<std::size_t> sampled_hour_indices(std::size_t count) {
  const std::size_t step = std::max<std::size_t>(count / 6, 1);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < count && out.size() < kWeatherHourCount; i += step) out.push_back(i);
  return out;
}

// "...T14:00" gives "14:00".
std::string hour_label_of(std::string_view time) {
  const auto t = time.find('T');
  return t == std::string_view::npos ? std::string("00:00") : std::string(time.substr(t + 1));
}

// Reads "current" first, then the three hourly arrays only while no error has been seen. A missing
// "hourly" leaves the hourly list empty. A missing "current" is reported only after any format
// error.
Result<WeatherSnapshot> read_forecast_reply(std::string_view body, const GeocodedPlace& place, std::string_view unit) {
  auto parsed = parse_reply(body, kInvalidForecast);
  if (!parsed) return fail(parsed.error());
  JsonFields top(parsed.value(), "");
  const Json* current = top.object("current");
  const Json* hourly = top.object("hourly");

  WeatherSnapshot s;
  s.city = place.name;
  s.country = place.country;
  s.unit = std::string(unit);
  std::int64_t code = 0;
  if (current) {
    JsonFields c(*current, "current");
    s.temp = c.number("temperature_2m", true).value_or(0);
    s.feels_like = c.number("apparent_temperature", true).value_or(0);
    s.humidity = c.integer("relative_humidity_2m", true).value_or(0);
    code = c.integer("weather_code", true).value_or(0);
    if (!c.ok()) top.set_error(c.error());
  }
  std::vector<std::string> times;
  std::vector<double> temps;
  std::vector<std::int64_t> codes;
  if (hourly && top.ok()) {
    JsonFields h(*hourly, "hourly");
    const Json* time_list = h.array("time", true);
    const Json* temp_list = h.array("temperature_2m", true);
    const Json* code_list = h.array("weather_code", true);
    std::string error = h.error();
    // Every call shares the one `error` string, so the first bad element stops its own list and
    // every later list too.
    const auto each = [&](const Json* list, std::string_view key, auto read, auto& out) {
      if (!list) return;
      for (std::size_t i = 0; i < list->size() && error.empty(); ++i) {
        if (auto v = read((*list)[i], h.path_of(key) + "[" + std::to_string(i) + "]", error)) out.push_back(*v);
      }
    };
    each(time_list, "time", text_element, times);
    each(temp_list, "temperature_2m", number_element, temps);
    each(code_list, "weather_code", integer_element, codes);
    if (!error.empty()) top.set_error(error);
  }
  if (!top.ok()) return fail(std::string(kInvalidForecast) + top.error());
  if (!current) return fail(std::string(kMissingCurrent));

  const WeatherCondition now = weather_condition(code);
  s.condition = std::string(now.condition);
  s.icon = std::string(now.icon);
  // The indices come from the times list. A shorter temperature or code list falls back to the
  // current temperature and code at the missing positions.
  for (std::size_t i : sampled_hour_indices(times.size())) {
    const double temp = i < temps.size() ? temps[i] : s.temp;
    const std::int64_t hour_code = i < codes.size() ? codes[i] : code;
    s.hourly.push_back(WeatherHour{hour_label_of(times[i]), temp, std::string(weather_condition(hour_code).icon)});
  }
  return s;
}

std::string geocoding_failed_text(const HttpError& error) { return std::string(kLookupFailed) + error.text; }
std::string forecast_failed_text(const HttpError& error) { return std::string(kForecastFailed) + error.text; }

// An entry exactly kWeatherCacheTtl (900 s) old is already stale; a copy of the snapshot is
// returned while the lock is held.
std::optional<WeatherSnapshot> WeatherCache::fresh(const std::string& key, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end() || now - found->second.stored >= kWeatherCacheTtl) return std::nullopt;
  return found->second.snapshot;
}

// A newer snapshot for the same key replaces the old one and restarts its age.
void WeatherCache::store(const std::string& key, WeatherSnapshot snapshot, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(key, Entry{std::move(snapshot), now});
}

}  // namespace zivo
