// The forecast and geocoding readers: any bytes give a snapshot or one of their texts, never a
// crash; a snapshot has at most four hours, each with a known icon.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/weather/weather.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto place = zivo::read_geocoding_reply(body, "Fuzz");
  if (!place.ok() && place.error().empty()) __builtin_trap();
  const auto snapshot = zivo::read_forecast_reply(body, zivo::GeocodedPlace{"Fuzz", "", 1, 2}, "C");
  if (!snapshot.ok()) {
    if (snapshot.error().empty()) __builtin_trap();
    return 0;
  }
  if (snapshot.value().hourly.size() > zivo::kWeatherHourCount) __builtin_trap();
  for (const auto& hour : snapshot.value().hourly) {
    if (hour.icon.empty()) __builtin_trap();
  }
  (void)zivo::to_json(snapshot.value()).dump();
  return 0;
}
