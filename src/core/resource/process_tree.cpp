/*
 * Walks a process snapshot breadth first from one pid to gather its descendants, down to a level
 * limit.
 */
#include "core/resource/process_tree.h"

#include <algorithm>
#include <unordered_set>

namespace zivo {

std::vector<std::int64_t> collect_descendants(std::int64_t self, const std::vector<ProcessEntry>& snapshot,
                                              int max_levels) {
  std::vector<std::int64_t> collected;
  std::unordered_set<std::int64_t> taken;
  std::unordered_set<std::int64_t> frontier{self};
  for (int level = 0; level < max_levels && !frontier.empty(); ++level) {
    std::unordered_set<std::int64_t> next;
    for (const ProcessEntry& entry : snapshot) {
      // taken keeps a pid from being collected twice when the snapshot repeats it or holds a
      // cycle. With self 10, 11 under 10 and 12 under 11, the first level gives 11 and the second
      // gives 12.
      if (!frontier.contains(entry.parent) || entry.pid == self || taken.contains(entry.pid)) continue;
      taken.insert(entry.pid);
      collected.push_back(entry.pid);
      next.insert(entry.pid);
    }
    frontier = std::move(next);
  }
  return collected;
}

}  // namespace zivo
