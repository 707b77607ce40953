#include "ports/window_list.h"

namespace zivo {

std::unique_ptr<WindowList> make_system_window_list() { return nullptr; }

}  // namespace zivo
