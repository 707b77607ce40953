// Window enumeration and the shell taskbar on Windows: not wired yet, so the taskbar lists no
// windows and hides nothing here.
#include "ports/native_taskbar.h"
#include "ports/window_list.h"

namespace zivo {

std::unique_ptr<WindowList> make_system_window_list() { return nullptr; }
std::unique_ptr<NativeTaskbar> make_system_native_taskbar() { return nullptr; }

}  // namespace zivo
