// A Linux desktop's panels belong to its own shell (GNOME Shell, a KDE Plasma panel, xfce4-panel
// ...), and none of them can be hidden from outside in a general way: hiding requests are recorded
// by the taskbar feature and reported once.
#include "ports/native_taskbar.h"

namespace zivo {

std::unique_ptr<NativeTaskbar> make_system_native_taskbar() { return nullptr; }

}  // namespace zivo
