#pragma once
// The system services behind the System panel's readings and actions (a bus daemon, a battery
// service, a network manager): how long Zivo waits for them, and what it says when none answers.
#include <string_view>

namespace zivo {

// Local services answer in milliseconds; a frozen one must not hold the status poll loop.
inline constexpr int kSystemBusCallTimeoutMs = 1000;
// A service that let a call time out is left alone this long; its part reads as absent meanwhile.
inline constexpr int kSilentServicePauseMs = 30000;

inline constexpr std::string_view kSystemBusUnavailableText = "the system bus is not reachable";

}  // namespace zivo
