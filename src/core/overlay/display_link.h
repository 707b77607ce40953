#pragma once
// How long an adapter waits for the window server to take a new connection. A server that accepts
// the socket and then never answers (stopped, hung) would otherwise hold start-up, or the
// clipboard read that opens its own connection, for good.
#include <chrono>

namespace zivo {

inline constexpr std::chrono::milliseconds kDisplayConnectTimeout{3000};

}  // namespace zivo
