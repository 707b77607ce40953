// Xlib stays in this file: its macros (Status, None, True) collide with Zivo's names.
#include "desktop_backdrop.h"

#include <initializer_list>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zivo {

void paint_desktop(unsigned long rgb) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  // The pixmap outlives this connection; the server frees it with the session.
  XSetCloseDownMode(display, RetainPermanent);
  const Pixmap tile = XCreatePixmap(display, root, 8, 8, DefaultDepth(display, screen));
  const GC gc = XCreateGC(display, tile, 0, nullptr);
  XSetForeground(display, gc, rgb);
  XFillRectangle(display, tile, gc, 0, 0, 8, 8);
  XFreeGC(display, gc);
  for (const char* name : {"_XROOTPMAP_ID", "_XSETROOT_ID"}) {
    XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&tile), 1);
  }
  XSetWindowBackgroundPixmap(display, root, tile);
  XClearWindow(display, root);
  XCloseDisplay(display);
}

}  // namespace zivo
