#pragma once
// The shell-open operation: hands a target (a web address, a file, a folder, a program) to the
// desktop, which opens it with the user's default handler.
#include <memory>
#include <string>

#include "core/common/result.h"

namespace zivo {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Returns once the desktop has been asked; it never waits for the opened program. Called on the
  // event-loop thread. Targets with control characters are refused ("Invalid launch target").
  virtual Status shell_open(const std::string& target) = 0;
};

std::unique_ptr<Launcher> make_system_launcher();

}  // namespace zivo
