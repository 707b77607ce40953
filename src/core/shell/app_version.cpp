// Alone in its file: an executable that defines app_version() itself keeps this one out.
#include "core/shell/shell_config.h"

namespace zivo {

std::string_view app_version() { return kAppVersion; }

}  // namespace zivo
