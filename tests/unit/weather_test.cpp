/*
 * Tests the weather helpers in small pieces: mapping weather codes to a condition and icon,
 * defaulting and trimming the city, building cache keys and request URLs, sampling hours, and
 * reading the geocoding and forecast JSON replies. read_forecast_reply takes a GeocodedPlace like
 * the one a geocoding read yields, and to_json serialises the resulting WeatherSnapshot. Readers
 * return a value or an error text, which the tests compare exactly or by prefix. WeatherCache
 * keeps a snapshot per key and reports it as fresh only within a time window.
 */
#include "core/weather/weather.h"

#include <gtest/gtest.h>

#include "core/net/service_address.h"

namespace zivo {
namespace {

using namespace std::chrono_literals;

// Codes outside the known ones, such as 4 and -1, fall back to Cloudy with the cloud icon;
// different codes share icons, as 56 and 82 both give rain.
TEST(Weather, CodesMapToConditionAndIcon) {
  struct Case {
    std::int64_t code;
    std::string_view condition, icon;
  };
  for (const Case& c : std::initializer_list<Case>{{0, "Clear Sky", "sun"},
                                                   {2, "Partly Cloudy", "cloud-sun"},
                                                   {3, "Overcast", "cloud"},
                                                   {48, "Foggy", "fog"},
                                                   {56, "Drizzle", "rain"},
                                                   {82, "Rain", "rain"},
                                                   {77, "Snow", "snow"},
                                                   {99, "Thunderstorm", "storm"},
                                                   {4, "Cloudy", "cloud"},
                                                   {-1, "Cloudy", "cloud"}}) {
    EXPECT_EQ(weather_condition(c.code).condition, c.condition) << c.code;
    EXPECT_EQ(weather_condition(c.code).icon, c.icon) << c.code;
  }
}

TEST(Weather, CityUnitAndCacheKey) {
  EXPECT_EQ(effective_city(""), "Manila");
  // Whitespace-only input, including the no-break space, counts as empty and falls back to Manila.
  EXPECT_EQ(effective_city(" \t\u00a0"), "Manila");
  EXPECT_EQ(effective_city("  tokyo "), "tokyo");
  // Only an exact uppercase F selects Fahrenheit; f and any other text give C.
  EXPECT_EQ(unit_letter("F"), "F");
  EXPECT_EQ(unit_letter("f"), "C");
  EXPECT_EQ(unit_letter("celsius"), "C");
  // The key lowercases the city, so trimmed tokyo and Tokyo share tokyo::C, while the unit letter
  // keeps its case.
  EXPECT_EQ(weather_cache_key(effective_city("  tokyo "), "C"), "tokyo::C");
  EXPECT_EQ(weather_cache_key(effective_city("Tokyo"), "C"), "tokyo::C");
  EXPECT_EQ(weather_cache_key("Manila", "F"), "manila::F");
}

TEST(Weather, RequestsCarryThePathsAndKeysInOrder) {
  // The city is percent-encoded, so spaces become %20 and & becomes %26 instead of splitting the
  // query; the parameters follow in a fixed order.
  EXPECT_EQ(geocoding_url("https://geo.example", "São Paulo & co"),
            "https://geo.example/v1/search?name=S%C3%A3o%20Paulo%20%26%20co&count=1&language=en&format=json");
  EXPECT_EQ(forecast_url("http://127.0.0.1:8080", 14.6042, 120.9822, "F"),
            "http://127.0.0.1:8080/v1/forecast?latitude=14.6042&longitude=120.9822"
            "&current=temperature_2m,apparent_temperature,relative_humidity_2m,weather_code"
            "&hourly=temperature_2m,weather_code&temperature_unit=fahrenheit&forecast_days=1&timezone=auto");
  // 0.1 comes out without binary noise and 35 without a fractional part.
  EXPECT_EQ(shortest_decimal(0.1), "0.1");
  EXPECT_EQ(shortest_decimal(-33.86785), "-33.86785");
  EXPECT_EQ(shortest_decimal(35), "35");
}

TEST(Weather, HourSampling) {
  // At most four indices come back: 24 hours step by 4, 10 by 1, 2 gives both and 0 none.
  EXPECT_EQ(sampled_hour_indices(24), (std::vector<std::size_t>{0, 4, 8, 12}));
  EXPECT_EQ(sampled_hour_indices(10), (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(sampled_hour_indices(2), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(sampled_hour_indices(0).empty());
  EXPECT_EQ(hour_label_of("2025-03-01T04:00"), "04:00");
  // Text with no date part yields 00:00 rather than itself.
  EXPECT_EQ(hour_label_of("04:00"), "00:00");
}

const GeocodedPlace kManila{"Manila", "Philippines", 14.6, 121.0};

TEST(Weather, GeocodingReply) {
  // A reply without a country gives an empty one, and the name comes from the reply, not the
  // query.
  auto place = read_geocoding_reply(R"({"results":[{"name":"Tokyo","latitude":35.6895,"longitude":139.69171}]})", "tokyo");
  ASSERT_TRUE(place) << place.error();
  EXPECT_EQ(place.value().name, "Tokyo");
  EXPECT_EQ(place.value().country, "");
  EXPECT_EQ(place.value().latitude, 35.6895);

  struct Bad {
    std::string body, error;
  };
  // Missing and empty results both read as not found, with the query quoted exactly, trailing
  // space included; type errors name the JSON path; for unparseable text only the prefix is
  // checked.
  for (const Bad& b : std::initializer_list<Bad>{
           {R"({"generationtime_ms":0.5})", "City 'Atlantis ' not found"},
           {R"({"results":[]})", "City 'Atlantis ' not found"},
           {R"({"results":[{"name":"X","latitude":"1","longitude":2}]})",
            "Invalid geocoding response: `results[0].latitude` must be a number"},
           {R"({"results":[{"latitude":1,"longitude":2}]})", "Invalid geocoding response: missing field `results[0].name`"},
           {R"({"results":{}})", "Invalid geocoding response: `results` must be a list"},
           {"<html>busy</html>", "Invalid geocoding response: "},
       }) {
    auto r = read_geocoding_reply(b.body, "Atlantis ");
    ASSERT_FALSE(r) << b.body;
    EXPECT_TRUE(r.error().starts_with(b.error)) << r.error();
  }
}

// Only the non-empty parts go in, with the comma added only when both are present.
std::string forecast(std::string current, std::string hourly) {
  std::string body = "{";
  if (!current.empty()) body += "\"current\":" + current;
  if (!hourly.empty()) body += std::string(current.empty() ? "" : ",") + "\"hourly\":" + hourly;
  return body + "}";
}

const std::string kCurrent =
    R"({"time":"2025-03-01T10:00","temperature_2m":31.2,"apparent_temperature":36.5,"relative_humidity_2m":62,"weather_code":2})";

TEST(Weather, ForecastReplyWithFallbacks) {
  // Ten times, two temperatures and four codes: hour 1 has 25.5 and code 61, rain; hours 2 and 3
  // lack a temperature, take the current 31.2, and get storm and cloud from codes 95 and 3.
  auto s = read_forecast_reply(
      forecast(kCurrent, R"({"time":["2025-03-01T00:00","2025-03-01T01:00","2025-03-01T02:00","2025-03-01T03:00","2025-03-01T04:00","2025-03-01T05:00","2025-03-01T06:00","2025-03-01T07:00","2025-03-01T08:00","2025-03-01T09:00"],)"
                         R"("temperature_2m":[26.0,25.5],"weather_code":[0,61,95,3]})"),
      kManila, "C");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s.value().city, "Manila");
  EXPECT_EQ(s.value().temp, 31.2);
  EXPECT_EQ(s.value().humidity, 62);
  EXPECT_EQ(s.value().condition, "Partly Cloudy");
  ASSERT_EQ(s.value().hourly.size(), 4u);
  // Ten entries: step 1. The temperature list is shorter: the current temperature fills in.
  EXPECT_EQ(s.value().hourly[1], (WeatherHour{"01:00", 25.5, "rain"}));
  EXPECT_EQ(s.value().hourly[2], (WeatherHour{"02:00", 31.2, "storm"}));
  EXPECT_EQ(s.value().hourly[3], (WeatherHour{"03:00", 31.2, "cloud"}));

  const Json json = to_json(s.value());
  std::vector<std::string> keys;
  // The serialised object must list its keys in exactly this order, so reordering them in to_json
  // breaks this check.
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"city", "country", "unit", "temp", "feels_like", "humidity", "condition",
                                            "icon", "hourly"}));
}

TEST(Weather, ForecastReplyFailures) {
  // Without current, the error has its own text with no Invalid forecast response prefix.
  EXPECT_EQ(read_forecast_reply(forecast("", R"({"time":[],"temperature_2m":[],"weather_code":[]})"), kManila, "C").error(),
            "Forecast missing current weather");
  EXPECT_EQ(read_forecast_reply(forecast(R"({"temperature_2m":1,"apparent_temperature":1,"relative_humidity_2m":6.5,"weather_code":1})", ""),
                                kManila, "C")
                .error(),
            "Invalid forecast response: `current.relative_humidity_2m` must be an integer");
  EXPECT_EQ(read_forecast_reply(forecast(kCurrent, R"({"time":["a",2],"temperature_2m":[],"weather_code":[]})"), kManila, "C")
                .error(),
            "Invalid forecast response: `hourly.time[1]` must be a text");
  // Text after the JSON object makes the whole reply unparseable.
  EXPECT_TRUE(read_forecast_reply("{\"current\":{}} x", kManila, "C").error().starts_with("Invalid forecast response: "));
  auto no_hourly = read_forecast_reply(forecast(kCurrent, ""), kManila, "C");
  // A missing hourly block is not an error; it yields no hours.
  ASSERT_TRUE(no_hourly);
  EXPECT_TRUE(no_hourly.value().hourly.empty());
}

TEST(Weather, CacheKeepsAnEntryFor900Seconds) {
  WeatherCache cache;
  const auto t0 = WeatherCache::Clock::time_point{} + 1h;
  WeatherSnapshot s;
  s.city = "Tokyo";
  cache.store("tokyo::C", s, t0);
  // Freshness runs from the store time: 899 s later is fresh, 900 s is not, and another unit's key
  // misses.
  EXPECT_TRUE(cache.fresh("tokyo::C", t0 + 899s));
  EXPECT_FALSE(cache.fresh("tokyo::C", t0 + 900s));
  EXPECT_FALSE(cache.fresh("tokyo::F", t0));
  s.city = "Tokyo 2";
  // Storing under the same key replaces the entry, and fresh then gives access to the new
  // snapshot.
  cache.store("tokyo::C", s, t0 + 1000s);
  EXPECT_EQ(cache.fresh("tokyo::C", t0 + 1001s)->city, "Tokyo 2");
}

}  // namespace
}  // namespace zivo
