/*
 * Answers the get_weather command, which the constructor registers with the router. Each call
 * settles the city and unit and answers from the cache when it holds a fresh entry. Otherwise it
 * geocodes the city and asks for the forecast at the coordinates found, then stores and returns
 * that snapshot. Both requests come from one builder, so they share the agent, timeout, body limit
 * and the stopping_ flag that shutdown sets. The service base addresses use environment overrides
 * read once at construction.
 */
#include "app/weather/weather_feature.h"

#include "core/net/service_address.h"
#include "ports/environment.h"

namespace zivo {
namespace {

constexpr std::string_view kNoWeatherClient = "Weather lookup failed: no HTTP client on this host";

}  // namespace

// The overrides are read only here, so a later change to the environment is not seen by this
// object.
WeatherFeature::WeatherFeature(AppContext& ctx, HttpClient* http, std::function<Clock::time_point()> now)
    : http_(http),
      now_(std::move(now)),
      geocoding_override_(get_environment(kGeocodingService.variable)),
      forecast_override_(get_environment(kForecastService.variable)) {
  ctx.router.add("get_weather", answer_with([this](const CommandCall& call) {
                   return get_weather(call.params["city"].get<std::string>(), call.params["unit"].get<std::string>());
                 }));
}

WebRequest WeatherFeature::request(std::string url) const {
  WebRequest r;
  r.url = std::move(url);
  r.user_agent = std::string(kWeatherUserAgent);
  r.timeout = kWeatherTimeout;
  r.max_body_bytes = kWeatherMaxReplyBytes;
  // The client is handed the flag that shutdown sets, for both the geocoding and the forecast
  // request.
  r.cancel = &stopping_;
  return r;
}

Result<Json> WeatherFeature::get_weather(std::string_view city_arg, std::string_view unit_arg) {
  const std::string city = effective_city(city_arg);
  const std::string unit(unit_letter(unit_arg));
  const std::string key = weather_cache_key(city, unit);
  // The cache is consulted before the client check, so a fresh entry is still answered when http_
  // is null.
  if (auto cached = cache_.fresh(key, now_())) return to_json(*cached);
  if (!http_) return fail(std::string(kNoWeatherClient));

  const auto geocoding_base = service_base(kGeocodingService, geocoding_override_);
  if (!geocoding_base) return fail(geocoding_base.error());
  const auto forecast_base = service_base(kForecastService, forecast_override_);
  if (!forecast_base) return fail(forecast_base.error());

  // The status is not looked at: a service's error page is judged by its body like any reply.
  auto found = http_->get(request(geocoding_url(geocoding_base.value(), city)));
  if (!found) return fail(geocoding_failed_text(found.error()));
  const auto place = read_geocoding_reply(found.value().body, city);
  if (!place) return fail(place.error());

  auto forecast = http_->get(request(forecast_url(forecast_base.value(), place.value().latitude,
                                                  place.value().longitude, unit)));
  if (!forecast) return fail(forecast_failed_text(forecast.error()));
  auto snapshot = read_forecast_reply(forecast.value().body, place.value(), unit);
  if (!snapshot) return fail(snapshot.error());

  // Only a full success reaches the cache; any failure above returns before this, so the next call
  // asks the services again.
  cache_.store(key, snapshot.value(), now_());
  return to_json(snapshot.value());
}

}  // namespace zivo
