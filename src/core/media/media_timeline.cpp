/*
 * Converts timeline reports in 100-ns ticks into seconds, adds the report's age to a playing
 * position, and converts between ticks, system time, seek seconds and MPRIS microseconds by
 * clamping instead of overflowing.
 */
#include "core/media/media_timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zivo {

MediaPosition media_position(const std::optional<MediaTimelineFacts>& timeline, bool playing, std::int64_t now_ticks) {
  if (!timeline) return {};
  double position = static_cast<double>(timeline->position_ticks) / kTicksPerSecond;
  double duration = static_cast<double>(timeline->end_ticks) / kTicksPerSecond;
  if (playing && timeline->last_updated_ticks > 0) {
    // In doubles: a bogus report far in the past or future must not overflow the subtraction.
    const double elapsed = (static_cast<double>(now_ticks) - static_cast<double>(timeline->last_updated_ticks)) / kTicksPerSecond;
    // Example: 30 s reported 2 s ago while playing gives 32 s; a report 700 s old, or dated in the
    // future, adds nothing.
    if (elapsed >= 0 && elapsed <= kMaxExtrapolationSecs) position += elapsed;
  }
  position = std::max(position, 0.0);
  // The cap applies only with a known duration, so an unknown length of 0 does not pin the
  // position at 0.
  if (duration > 0) position = std::min(position, duration);
  duration = std::max(duration, 0.0);
  return {position, duration};
}

std::int64_t ticks_since_1601(std::chrono::system_clock::time_point time) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
  // Microseconds since 1970 times 10 are ticks, and the epoch offset moves them to 1601.
  return kUnixEpochTicks + micros * 10;
}

std::int64_t seek_ticks(double seconds) {
  if (std::isnan(seconds) || seconds <= 0) return 0;
  const double ticks = seconds * kTicksPerSecond;
  // 2^63 is the first double past the range.
  if (ticks >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(ticks);
}

std::int64_t ticks_from_micros(std::int64_t micros) {
  // Clamping to a tenth of the range first keeps the multiplication by 10 from overflowing.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 10;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min() / 10;
  return std::clamp(micros, kMin, kMax) * 10;
}

// Division truncates toward zero: 19 ticks give 1 microsecond, and -19 give -1.
std::int64_t micros_from_ticks(std::int64_t ticks) { return ticks / 10; }

}  // namespace zivo
