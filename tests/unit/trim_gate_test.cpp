/*
 * Tests TrimGate, which lets a trim through only when at least five whole seconds have passed
 * since the last one it admitted.
 */
#include "core/resource/trim_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace zivo {
namespace {

using std::chrono::milliseconds;

TEST(TrimGate, AdmitsAtMostOneTrimInAnyFiveWholeSeconds) {
  struct Case {
    const char* name;
    std::vector<int> asks_ms;  // since an arbitrary start
    std::vector<bool> admitted;
  };
  const Case cases[] = {
      {"the first trim is never declined", {0}, {true}},
      {"three seconds apart", {0, 3000}, {true, false}},
      {"five seconds apart", {0, 5000}, {true, true}},
      {"4.999 s is four whole seconds", {0, 4999}, {true, false}},
      {"a declined ask does not move the clock", {0, 3000, 5000, 9999, 10000}, {true, false, true, false, true}},
      {"a burst costs one trim", {0, 250, 2450, 4900}, {true, false, false, false}},
  };
  // A 4999 ms gap counts as four whole seconds and is declined. The declined asks at 3000 and 9999
  // do not restart the wait, which runs from the admits at 0 and 5000.
  for (const auto& c : cases) {
    TrimGate gate;
    // Starts an hour past the clock's zero point, so no ask falls on the default time_point.
    const auto start = TrimGate::Clock::time_point{} + std::chrono::hours(1);
    for (std::size_t i = 0; i < c.asks_ms.size(); ++i) {
      EXPECT_EQ(gate.admit(start + milliseconds(c.asks_ms[i])), c.admitted[i]) << c.name << ", ask " << i;
    }
  }
}

}  // namespace
}  // namespace zivo
