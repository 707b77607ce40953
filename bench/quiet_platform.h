#pragma once
// System services that do nothing, so a benchmark measures the app and not the desktop.
#include <cstdint>
#include <string>

#include "ports/launcher.h"
#include "ports/process_memory.h"
#include "ports/startup_entry.h"

namespace zivo::bench {

class NoLauncher : public Launcher {
 public:
  Status shell_open(const std::string&) override { return ok_status(); }
};

class NoMemory : public ProcessMemory {
 public:
  std::uint32_t trim_process_tree() override { return 1; }
};

class NoStartupEntry : public StartupEntry {
 public:
  bool is_enabled() override { return false; }
  Result<bool> set_enabled(bool enabled) override { return enabled; }
};

}  // namespace zivo::bench
