/*
 * Trims only when the gate admits the current time; the lock covers just that check.
 */
#include "app/memory_trimmer.h"

namespace zivo {

std::uint32_t MemoryTrimmer::trim() {
  {
    std::lock_guard lock(mutex_);
    if (!gate_.admit(now_())) return 0;
  }
  return memory_.trim_process_tree();
}

}  // namespace zivo
