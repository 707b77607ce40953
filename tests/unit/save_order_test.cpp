#include "core/state/save_order.h"

#include <gtest/gtest.h>

#include <string>

namespace zivo {
namespace {

std::optional<CallOrder> from(std::string page, std::uint64_t sequence) { return CallOrder{std::move(page), sequence}; }

TEST(SaveOrder, EachPageLoadsSavesApplyOnlyInTheOrderThatPageSentThem) {
  struct Step {
    std::optional<CallOrder> order;
    bool admitted;
  };
  const Step steps[] = {
      {from("a", 3), true},         // the first save seen from a page applies, whatever its id
      {from("a", 2), false},        // sent before the one already applied
      {from("a", 3), false},        // the same call twice
      {from("b", 1), true},         // another page keeps its own order
      {from("a", 5), true},         // a gap is fine: ids count every call, not only saves
      {from("b", 9), true},
      {from("b", 4), false},
      {std::nullopt, true},         // a page that did not say: arrival order
      {std::nullopt, true},
      {from("a-reloaded", 1), true},  // a reload is a new load that starts counting again
  };
  SaveOrder order;
  int i = 0;
  for (const auto& step : steps) {
    EXPECT_EQ(order.admit(step.order), step.admitted) << "step " << i++;
  }
  EXPECT_EQ(order.applied(), (Json{{"a", 5}, {"b", 9}, {"a-reloaded", 1}}));
}

TEST(SaveOrder, ThePageThatSavedLeastRecentlyIsForgottenFirst) {
  SaveOrder order;
  for (std::size_t i = 0; i < SaveOrder::kMaxPages; ++i) EXPECT_TRUE(order.admit(from("p" + std::to_string(i), 10)));
  EXPECT_TRUE(order.admit(from("p0", 11)));  // p0 is now the most recent, p1 the oldest
  EXPECT_TRUE(order.admit(from("new", 1)));
  const Json applied = order.applied();
  EXPECT_EQ(applied.size(), SaveOrder::kMaxPages);
  EXPECT_FALSE(applied.contains("p1"));
  EXPECT_EQ(applied["p0"], 11);
  EXPECT_FALSE(order.admit(from("p0", 11)));
  EXPECT_FALSE(order.admit(from("p2", 10)));
}

}  // namespace
}  // namespace zivo
