#pragma once
// The default output and capture devices as the pages see them: the `AudioState` and
// `AudioOutputDevice` records, what an unreadable value reads as, and the texts of the commands
// that change something.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace zivo {

// A volume that cannot be read shows as half way, so a slider never jumps to an extreme.
inline constexpr float kUnreadableVolume = 0.5f;
inline constexpr std::string_view kDefaultOutputName = "Audio Output";
inline constexpr std::string_view kPolicyInterfaceUnavailable = "Windows audio policy interface unavailable";

// Every field that cannot be read keeps its default; reading never fails as a whole.
struct AudioState {
  float master_volume = kUnreadableVolume;  // 0..1
  bool master_muted = false;
  float output_peak = 0;  // 0..1
  bool mic_muted = false;
  bool mic_in_use = false;
  bool operator==(const AudioState&) const = default;
};

struct AudioOutputDevice {
  std::string id;    // the platform's endpoint id (a PulseAudio sink name on Linux)
  std::string name;  // never blank: kDefaultOutputName stands in
  bool is_default = false;
  bool operator==(const AudioOutputDevice&) const = default;
};

// Keys in the records' order; the 32-bit floats as their shortest decimal form.
Json audio_state_to_json(const AudioState& state);
Json output_device_to_json(const AudioOutputDevice& device);
Json output_devices_to_json(const std::vector<AudioOutputDevice>& devices);

// A read level or peak clamped to 0..1; `unreadable` when it is not a number at all.
float unit_level(double value, float unreadable);

// `set_volume`'s level: anything outside 0..1 is clamped (1.7 sets 100 %, -0.2 sets 0 %).
float volume_to_set(double level);

// The friendly name trimmed; "Audio Output" when that leaves nothing.
std::string output_name_or_default(std::string_view name);

// A failure a command reports: the platform's message and its code, as "message (0x0000abcd)".
std::string platform_error_text(std::string_view message, std::uint32_t code);
// A default-device switch where at least one role failed; `code` is the last failing one.
std::string switch_failed_text(std::uint32_t code);

}  // namespace zivo
