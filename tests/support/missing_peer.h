#pragma once
// A test that needs a peer the scripts install (a program, a server) skips where that peer is
// missing on a developer's machine. Under CI=true scripts/bootstrap.sh has installed every peer, so
// the same absence is a failure: a broken install must not pass as green.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zivo::test {

inline bool peers_required() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace zivo::test

// Like GTEST_SKIP(), it returns from the calling function.
#define ZIVO_SKIP_WITHOUT_PEER(why)                                                            \
  do {                                                                                         \
    if (::zivo::test::peers_required()) GTEST_FAIL() << "CI=true and a peer is missing: " << (why); \
    GTEST_SKIP() << (why);                                                                     \
  } while (0)
