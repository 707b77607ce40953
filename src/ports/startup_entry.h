#pragma once
// The per-user "launch at start-up" entry: the Run key value on Windows, an XDG autostart file on
// Linux. Both calls may block on the system: blocking workers only.
#include <memory>

#include "core/common/result.h"

namespace zivo {

class StartupEntry {
 public:
  virtual ~StartupEntry() = default;
  // Whether the entry exists; any read failure is false.
  virtual bool is_enabled() = 0;
  // Writes or removes the entry; the setting now in effect, or the failure text.
  virtual Result<bool> set_enabled(bool enabled) = 0;
};

std::unique_ptr<StartupEntry> make_system_startup_entry();

}  // namespace zivo
