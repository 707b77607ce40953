#pragma once
// The system services a test runner started once for all its tests (scripts/test-peers.sh): a
// session bus, a stand-in system bus and PulseAudio with the sinks "zivo_a" (default) and
// "zivo_b" and the source "zivo_mic". CTest starts them as a fixture in the folder the build names
// as ZIVO_TEST_PEERS_DIR (the environment variable of that name wins); a test adopts their
// addresses before any adapter connects.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace zivo::test {

// KEY=VALUE lines of the peers' env file; nothing when no runner started them.
inline std::optional<std::map<std::string, std::string>> test_peer_env() {
  const char* dir = std::getenv("ZIVO_TEST_PEERS_DIR");
#ifdef ZIVO_TEST_PEERS_DIR
  if (dir == nullptr || *dir == '\0') dir = ZIVO_TEST_PEERS_DIR;
#endif
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  std::ifstream in(std::string(dir) + "/env");
  if (!in) return std::nullopt;
  std::map<std::string, std::string> env;
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  if (env.empty()) return std::nullopt;
  return env;
}

// Sets the peers' addresses in this process; false when there are none.
inline bool adopt_test_peers() {
  const auto env = test_peer_env();
  if (!env) return false;
  for (const auto& [key, value] : *env) setenv(key.c_str(), value.c_str(), 1);
  return true;
}

inline bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

}  // namespace zivo::test

// In a test body or SetUp: adopt the shared peers, or skip the test when this runner has none.
// CI installs and starts every peer, so there a missing peer is a failure, not a skip.
#define ZIVO_REQUIRE_TEST_PEERS()                                                                 \
  do {                                                                                            \
    if (!::zivo::test::adopt_test_peers()) {                                                   \
      if (::zivo::test::running_in_ci()) FAIL() << "test peers missing (scripts/test-peers.sh)"; \
      GTEST_SKIP() << "no test peers: run through ctest (scripts/test-peers.sh starts them)";     \
    }                                                                                             \
  } while (false)
