#pragma once
// Handing working sets back to the system: the program itself and the web view's child processes.
// The rate limit lives in core (core/resource/trim_gate.h); this port only does the trimming.
#include <cstdint>
#include <memory>

namespace zivo {

class ProcessMemory {
 public:
  virtual ~ProcessMemory() = default;
  // 1 for the program itself plus each descendant (at most 4 levels down) whose memory was handed
  // back. Every failure inside is ignored; any thread.
  virtual std::uint32_t trim_process_tree() = 0;
};

std::unique_ptr<ProcessMemory> make_system_process_memory();

}  // namespace zivo
