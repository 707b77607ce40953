#pragma once
// The wall clock in whole Unix seconds or milliseconds, for records that carry a time stamp.
#include <chrono>
#include <cstdint>

namespace zivo {

// 0 for a clock before 1970.
inline std::uint64_t unix_seconds_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

// 0 for a clock before 1970.
inline std::uint64_t unix_ms_now() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace zivo
