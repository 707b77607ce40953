#pragma once
// Ending a process from the System tab's port list: which pids are never touched, the three texts
// a failure reports, and how long a process gets to end cleanly before it is made to.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/common/result.h"

namespace zivo {

inline constexpr std::string_view kProtectedProcessText = "Refused to terminate protected process";
inline constexpr std::string_view kProcessNotFoundText = "Process not found";
inline constexpr std::string_view kEndProcessFailedText = "Failed to terminate process (may require elevation)";
inline constexpr std::string_view kPidArgumentText = "kill_process_by_pid: argument `pid` must be an unsigned 32-bit integer";

// Pids 0 to 4 are the system's own (idle, System, init and the kernel's first threads).
inline constexpr std::uint32_t kFirstEndablePid = 5;

// A process asked to end (SIGTERM) gets this long before it is killed outright.
inline constexpr int kEndProcessGraceMs = 1500;
// How long to wait for a killed process to be gone, and for "taskkill.exe" to answer.
inline constexpr int kEndProcessKillWaitMs = 3000;
inline constexpr int kTaskkillTimeoutMs = 10000;

// The page's `pid` as an unsigned 32-bit number; anything else gets kPidArgumentText.
Result<std::uint32_t> pid_argument(const Json& value);

// Zivo's own pid and the system's first pids are refused before anything runs.
bool end_process_refused(std::uint32_t pid, std::uint32_t own_pid);

enum class EndProcessOutcome {
  kEnded,
  kNotFound,
  kFailed,  // denied, protected, or still there after the kill
};

// Nothing for kEnded, else the failure text.
std::optional<std::string> end_process_failure_text(EndProcessOutcome outcome);

}  // namespace zivo
