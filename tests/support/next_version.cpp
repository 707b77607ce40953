// Linked into zivo_next_version in place of the shipped app_version(): the "newer" program the
// self-update end-to-end test downloads, installs and starts.
#include "core/shell/shell_config.h"

namespace zivo {

std::string_view app_version() { return "1.0.99"; }

}  // namespace zivo
