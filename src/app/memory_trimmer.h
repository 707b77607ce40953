#pragma once
// "Trim memory" as every caller uses it: the shared 5-second rate limit in front of the process
// tree trim. Only the rate check runs under the lock; the trimming itself runs outside it.
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/resource/trim_gate.h"
#include "ports/process_memory.h"

namespace zivo {

class MemoryTrimmer {
 public:
  using Now = std::function<TrimGate::Clock::time_point()>;

  explicit MemoryTrimmer(ProcessMemory& memory, Now now = [] { return TrimGate::Clock::now(); })
      : memory_(memory), now_(std::move(now)) {}

  // 0 when declined by the rate limit, else 1 plus the descendants trimmed. Any thread.
  std::uint32_t trim();

 private:
  ProcessMemory& memory_;
  Now now_;
  std::mutex mutex_;
  TrimGate gate_;
};

}  // namespace zivo
