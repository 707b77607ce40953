#pragma once
// The rate limit shared by every memory trim: emptying working sets makes the next touches of memory
// fault back in, so at most one trim runs in any 5 seconds however many callers ask.
#include <chrono>
#include <optional>

namespace zivo {

inline constexpr std::chrono::seconds kTrimMinInterval{5};

class TrimGate {
 public:
  using Clock = std::chrono::steady_clock;

  // True when a trim may run at `now`, which then counts as the last trim. Declined while fewer
  // than 5 whole seconds have passed since the last admitted one; a declined call moves nothing.
  bool admit(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_;
};

}  // namespace zivo
