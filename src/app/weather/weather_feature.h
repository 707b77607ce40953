#pragma once
// get_weather: geocoding and forecast through the HttpClient port, with the 15-minute cache.
#include <atomic>
#include <optional>
#include <string>

#include "app/feature.h"
#include "core/weather/weather.h"
#include "ports/http_client.h"

namespace zivo {

class WeatherFeature : public Feature {
 public:
  using Clock = WeatherCache::Clock;
  // `http` null: no outgoing requests on this host; every lookup fails with a text.
  WeatherFeature(AppContext& ctx, HttpClient* http, std::function<Clock::time_point()> now = Clock::now);
  void shutdown() override { stopping_ = true; }

  Result<Json> get_weather(std::string_view city, std::string_view unit);

 private:
  WebRequest request(std::string url) const;

  HttpClient* http_;
  std::function<Clock::time_point()> now_;
  std::optional<std::string> geocoding_override_;
  std::optional<std::string> forecast_override_;
  WeatherCache cache_;
  std::atomic<bool> stopping_{false};
};

}  // namespace zivo
