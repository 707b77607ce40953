#pragma once
// The loopback stand-ins for Zivo's web services (scripts/fake-services.sh, started once per test
// runner: by scripts/test-peers.sh on Linux, by its own CTest fixture for the Windows build). Their
// addresses are in DIR/fake-services.env; DIR is ZIVO_FAKE_SERVICES_DIR (environment, else the
// build's definition).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace zivo::test {

inline std::optional<std::map<std::string, std::string>> fake_services_env() {
  const char* dir = std::getenv("ZIVO_FAKE_SERVICES_DIR");
#ifdef ZIVO_FAKE_SERVICES_DIR
  if (dir == nullptr || *dir == '\0') dir = ZIVO_FAKE_SERVICES_DIR;
#endif
  if (dir == nullptr || *dir == '\0') return std::nullopt;
  std::ifstream in(std::string(dir) + "/fake-services.env");
  if (!in) return std::nullopt;
  std::map<std::string, std::string> env;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  if (!env.contains("ZIVO_FAKE_HTTP")) return std::nullopt;
  return env;
}

}  // namespace zivo::test

// In SetUp: the fake services' addresses into `env`, or skip (fail in CI, where they always run).
#define ZIVO_REQUIRE_FAKE_SERVICES(env)                                                          \
  do {                                                                                           \
    auto found_ = ::zivo::test::fake_services_env();                                          \
    if (!found_) {                                                                               \
      const char* ci_ = std::getenv("CI");                                                       \
      if (ci_ != nullptr && std::string(ci_) == "true") FAIL() << "fake services missing";       \
      GTEST_SKIP() << "no fake services: run through ctest (scripts/fake-services.sh)";          \
    }                                                                                            \
    (env) = *found_;                                                                             \
  } while (false)
