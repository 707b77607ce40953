/*
 * Rate-limits memory trims by remembering the last admitted time.
 */
#include "core/resource/trim_gate.h"

namespace zivo {

bool TrimGate::admit(Clock::time_point now) {
  if (last_) {
    // Flooring means 4.9 s counts as 4 and is declined.
    const auto whole_seconds = std::chrono::floor<std::chrono::seconds>(now - *last_);
    if (whole_seconds < kTrimMinInterval) return false;
  }
  last_ = now;
  return true;
}

}  // namespace zivo
