#pragma once
// Weather for one city without an account: the geocoding and forecast requests, their replies, the
// WMO code table, the day's four sampled hours and the 15-minute cache.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/common/result.h"
#include "core/net/http.h"

namespace zivo {

inline constexpr std::string_view kWeatherUserAgent = "Zivo/1.0";
inline constexpr std::chrono::milliseconds kWeatherTimeout{6000};
// A forecast for one day is a few kilobytes; anything near this is not a forecast.
inline constexpr std::uint64_t kWeatherMaxReplyBytes = 1024 * 1024;
inline constexpr std::chrono::seconds kWeatherCacheTtl{900};
inline constexpr std::string_view kDefaultWeatherCity = "Manila";
inline constexpr std::size_t kWeatherHourCount = 4;
inline constexpr std::string_view kGeocodingPath = "/v1/search";
inline constexpr std::string_view kForecastPath = "/v1/forecast";

struct WeatherHour {
  std::string hour_label;
  double temp = 0;
  std::string icon;
  bool operator==(const WeatherHour&) const = default;
};

struct WeatherSnapshot {
  std::string city;
  std::string country;
  std::string unit;
  double temp = 0;
  double feels_like = 0;
  std::int64_t humidity = 0;
  std::string condition;
  std::string icon;
  std::vector<WeatherHour> hourly;
  bool operator==(const WeatherSnapshot&) const = default;
};

Json to_json(const WeatherSnapshot& snapshot);

struct WeatherCondition {
  std::string_view condition;
  std::string_view icon;
};
WeatherCondition weather_condition(std::int64_t wmo_code);

// The argument trimmed, or "Manila" when nothing is left.
std::string effective_city(std::string_view city);
// "F" only for exactly "F"; everything else is Celsius.
std::string_view unit_letter(std::string_view unit);
// "manila::C".
std::string weather_cache_key(std::string_view effective_city, std::string_view unit_letter);

std::string geocoding_url(std::string_view base, std::string_view effective_city);
std::string forecast_url(std::string_view base, double latitude, double longitude, std::string_view unit_letter);

// A decimal number in its shortest form that reads back to the same value.
std::string shortest_decimal(double value);

struct GeocodedPlace {
  std::string name;
  std::string country;
  double latitude = 0;
  double longitude = 0;
};

// The first result of a geocoding reply. Failure texts are the command's own.
Result<GeocodedPlace> read_geocoding_reply(std::string_view body, std::string_view effective_city);
// The snapshot from a forecast reply for `place`.
Result<WeatherSnapshot> read_forecast_reply(std::string_view body, const GeocodedPlace& place,
                                            std::string_view unit_letter);

// Failure texts for the client's own failures.
std::string geocoding_failed_text(const HttpError& error);
std::string forecast_failed_text(const HttpError& error);

// The indices of the sampled hours among `count` entries: step count / 6 (at least 1), four at most.
std::vector<std::size_t> sampled_hour_indices(std::size_t count);
// The text after the first "T", or "00:00".
std::string hour_label_of(std::string_view time);

// Snapshots by key with the instant they were stored; shared by concurrent commands. The lock is
// held only while looking up or storing, never across a request.
class WeatherCache {
 public:
  using Clock = std::chrono::steady_clock;
  std::optional<WeatherSnapshot> fresh(const std::string& key, Clock::time_point now) const;
  void store(const std::string& key, WeatherSnapshot snapshot, Clock::time_point now);

 private:
  struct Entry {
    WeatherSnapshot snapshot;
    Clock::time_point stored;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace zivo
