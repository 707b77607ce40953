#pragma once
// Playback position and length. Platforms report them in 100-nanosecond ticks, with the time of the
// report as ticks since 1601-01-01 (Windows' FILETIME); Zivo sends seconds.
#include <chrono>
#include <cstdint>
#include <optional>

namespace zivo {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 in ticks since 1601-01-01.
inline constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;
// A report older than this is stale (a player that stopped updating): its age is not added.
inline constexpr double kMaxExtrapolationSecs = 600;

struct MediaTimelineFacts {
  std::int64_t position_ticks = 0;
  std::int64_t end_ticks = 0;
  // When the position was taken; 0 or less when unknown or just read (nothing to add).
  std::int64_t last_updated_ticks = 0;
};

struct MediaPosition {
  double position_secs = 0;
  double duration_secs = 0;
  bool operator==(const MediaPosition&) const = default;
};

// Position and duration in seconds: while playing, the age of the report (0..600 s) is added; then
// the position is kept within 0..duration (when the duration is known) and the duration at 0 or
// more. No timeline gives zeros.
MediaPosition media_position(const std::optional<MediaTimelineFacts>& timeline, bool playing, std::int64_t now_ticks);

// The system clock as ticks since 1601-01-01.
std::int64_t ticks_since_1601(std::chrono::system_clock::time_point time);

// The position request of a seek: max(0, seconds) in ticks; not a number gives 0 and values past
// the 64-bit range saturate.
std::int64_t seek_ticks(double seconds);

// MPRIS speaks microseconds.
std::int64_t ticks_from_micros(std::int64_t micros);
std::int64_t micros_from_ticks(std::int64_t ticks);

}  // namespace zivo
