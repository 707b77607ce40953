/*
 * Validates the page's pid argument, refuses the system's first pids and Zivo's own, and turns an
 * end outcome into its failure text.
 */
#include "core/system/process_end.h"

#include <limits>

namespace zivo {

Result<std::uint32_t> pid_argument(const Json& value) {
  // JSON integers may be held as unsigned or as signed. Negative values, fractions, strings and
  // anything above 4294967295 all fall through to the failure.
  if (value.is_number_unsigned()) {
    const auto pid = value.get<std::uint64_t>();
    if (pid <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(pid);
  } else if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    const auto pid = value.get<std::int64_t>();
    if (pid <= static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) return static_cast<std::uint32_t>(pid);
  }
  return fail(std::string(kPidArgumentText));
}

// Zivo's own pid is refused even when it is 5 or more.
bool end_process_refused(std::uint32_t pid, std::uint32_t own_pid) { return pid < kFirstEndablePid || pid == own_pid; }

std::optional<std::string> end_process_failure_text(EndProcessOutcome outcome) {
  switch (outcome) {
    case EndProcessOutcome::kEnded: return std::nullopt;
    case EndProcessOutcome::kNotFound: return std::string(kProcessNotFoundText);
    case EndProcessOutcome::kFailed: return std::string(kEndProcessFailedText);
  }
  // Reached only for a value outside the three enumerators, which is then reported as a failure.
  return std::string(kEndProcessFailedText);
}

}  // namespace zivo
