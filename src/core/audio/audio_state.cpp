/*
 * Shapes audio readings for the pages and for command errors. Levels are clamped to 0..1 with a
 * fallback for NaN. Device names are trimmed, with a default name when nothing is left. Platform
 * codes are written as eight hex digits.
 */
#include "core/audio/audio_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zivo {
namespace {

constexpr std::string_view kSwitchFailedPrefix = "Failed to switch audio device";

// A float written as a double keeps its binary noise (0.3f is 0.30000001192092896); the shortest
// text that reads back as the same float is what a reader expects to see.
double as_json_number(float value) {
  char text[32];
  // With no format given, to_chars writes the shortest text that reads back as the same float;
  // strtod then gives the double nearest that text.
  const auto written = std::to_chars(text, text + sizeof text, value);
  *written.ptr = '\0';
  return std::strtod(text, nullptr);
}

std::string hex_code(std::uint32_t code) {
  char text[16];
  // Example: code 43981 is written "0x0000abcd"; the width is padded to eight digits.
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(code));
  return text;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

Json audio_state_to_json(const AudioState& state) {
  return Json{{"master_volume", as_json_number(state.master_volume)},
              {"master_muted", state.master_muted},
              {"output_peak", as_json_number(state.output_peak)},
              {"mic_muted", state.mic_muted},
              {"mic_in_use", state.mic_in_use}};
}

Json output_device_to_json(const AudioOutputDevice& device) {
  return Json{{"id", device.id}, {"name", device.name}, {"is_default", device.is_default}};
}

Json output_devices_to_json(const std::vector<AudioOutputDevice>& devices) {
  Json list = Json::array();
  for (const auto& device : devices) list.push_back(output_device_to_json(device));
  return list;
}

float unit_level(double value, float unreadable) {
  // NaN has to be caught here: std::clamp compares false against both bounds and would pass NaN
  // through. Infinities clamp to 0 or 1.
  if (std::isnan(value)) return unreadable;
  return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// A NaN level sets 0, not kUnreadableVolume.
float volume_to_set(double level) { return unit_level(level, 0.0f); }

std::string output_name_or_default(std::string_view name) {
  while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
  // Only ASCII white space is trimmed, so a name of spaces alone falls back to kDefaultOutputName.
  return name.empty() ? std::string(kDefaultOutputName) : std::string(name);
}

std::string platform_error_text(std::string_view message, std::uint32_t code) {
  return std::string(message) + " (" + hex_code(code) + ")";
}

std::string switch_failed_text(std::uint32_t code) {
  return std::string(kSwitchFailedPrefix) + " (" + hex_code(code) + ")";
}

}  // namespace zivo
