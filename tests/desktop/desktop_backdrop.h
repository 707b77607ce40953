#pragma once

namespace zivo {

// Gives the X server's desktop a solid background: a root pixmap the compositor draws (xcompmgr
// paints plain grey without one), kept after this call as a wallpaper setter keeps it.
void paint_desktop(unsigned long rgb);

}  // namespace zivo
