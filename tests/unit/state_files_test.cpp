/*
 * Checks how copies of a state document that failed to load are named and which of them get
 * pruned. A name carries a seconds value clamped at zero and, for a second copy in the same
 * second, a counter. The pruner picks only well-formed names beyond the newest three, ordering by
 * time and then by counter.
 */
#include "core/state/state_files.h"

#include <gtest/gtest.h>

namespace zivo {
namespace {

TEST(InvalidStateFiles, NamesCarryTheTimeAndASecondOneInTheSameSecondANumber) {
  EXPECT_EQ(invalid_state_file_name(1765660000), "state.invalid-1765660000.json");
  EXPECT_EQ(invalid_state_file_name(1765660000, 2), "state.invalid-1765660000-2.json");
  EXPECT_EQ(invalid_state_file_name(-5), "state.invalid-0.json");
}

TEST(InvalidStateFiles, OnlyTheNewestFewAreKeptAndNothingElseIsEverChosen) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> removed;
  };
  // Names are given out of order so the pruner must sort them itself; with 100 beside 9, 20 and
  // 30, a comparison of the text would drop 100, so removing 9 shows the sort is by number.
  const Case cases[] = {
      {{"state.invalid-30.json", "state.invalid-10.json", "state.invalid-20.json"}, {}},
      {{"state.invalid-30.json", "state.invalid-100.json", "state.invalid-9.json", "state.invalid-20.json"},
       {"state.invalid-9.json"}},
      // The same second: the numbered one is the newer.
      {{"state.invalid-50-2.json", "state.invalid-50.json", "state.invalid-60.json", "state.invalid-70.json",
        "state.invalid-50-3.json"},
       {"state.invalid-50.json", "state.invalid-50-2.json"}},
      // Look-alikes and the document itself are the user's: never removed.
      {{"state.json", "state.invalid-.json", "state.invalid-1x.json", "state.invalid-1.json.bak", "notes.json",
        "state.invalid-1-.json", "state.invalid-2.json", "state.invalid-3.json", "state.invalid-4.json"},
       {}},
  };
  // The removal list is compared in order, oldest first, as the expected lists show. The streamed
  // size tells which case failed.
  for (const auto& c : cases) EXPECT_EQ(invalid_state_files_to_remove(c.names), c.removed) << c.names.size();
}

}  // namespace
}  // namespace zivo
