#pragma once
// Starting a desktop program (an opener, a settings app) without waiting for it: never through a
// shell, with no inherited input or output, and reaped on a thread of its own.
#include <string>
#include <vector>

#include "core/common/result.h"

namespace zivo {

// `argv[0]` is looked up on PATH. Failure: the system's text for why it could not start.
Status spawn_detached(std::vector<std::string> argv);

// Whether `program` names an executable file, directly or on PATH.
bool program_available(const std::string& program);

}  // namespace zivo
