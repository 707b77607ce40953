#pragma once
// The descendants of the program that a memory trim visits: the web view's browser, renderer and
// utility processes, found level by level in a snapshot of (pid, parent pid) pairs.
#include <cstdint>
#include <vector>

namespace zivo {

inline constexpr int kTrimTreeDepth = 4;

struct ProcessEntry {
  std::int64_t pid = 0;
  std::int64_t parent = 0;
};

// Each level takes the entries whose parent is in the previous level, skipping `self` and ids
// already taken; an empty level ends the search. Collection order: level by level, snapshot order
// within a level.
std::vector<std::int64_t> collect_descendants(std::int64_t self, const std::vector<ProcessEntry>& snapshot,
                                              int max_levels = kTrimTreeDepth);

}  // namespace zivo
