#include "core/resource/process_tree.h"

#include <gtest/gtest.h>

namespace zivo {
namespace {

using Ids = std::vector<std::int64_t>;

TEST(ProcessTree, CollectsLevelByLevelInSnapshotOrder) {
  // 10 is Zivo; 20 and 21 its children; 30 a grandchild listed before its parent's sibling.
  const std::vector<ProcessEntry> snapshot = {
      {1, 0}, {30, 20}, {20, 10}, {99, 1}, {21, 10}, {40, 30}, {50, 40}, {60, 50},
  };
  EXPECT_EQ(collect_descendants(10, snapshot), (Ids{20, 21, 30, 40, 50}));
}

TEST(ProcessTree, StopsAtFourLevelsAndNeverTakesItselfOrAnIdTwice) {
  const std::vector<ProcessEntry> chain = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}};
  EXPECT_EQ(collect_descendants(1, chain), (Ids{2, 3, 4, 5}));
  EXPECT_EQ(collect_descendants(1, chain, 2), (Ids{2, 3}));

  // A snapshot taken while pids were reused can hold a loop back to Zivo and duplicate rows.
  const std::vector<ProcessEntry> odd = {{2, 1}, {1, 2}, {2, 1}, {3, 2}, {2, 3}};
  EXPECT_EQ(collect_descendants(1, odd), (Ids{2, 3}));
}

TEST(ProcessTree, NoChildrenGivesAnEmptyList) {
  EXPECT_TRUE(collect_descendants(7, {{1, 0}, {8, 1}}).empty());
  EXPECT_TRUE(collect_descendants(7, {}).empty());
}

}  // namespace
}  // namespace zivo
