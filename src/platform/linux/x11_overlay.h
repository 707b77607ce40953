#pragma once
// The overlay's X11 side: the watcher's inputs, the click-through input shape and the peek pill
// windows. Each adapter opens its own Display connection so that it never shares one with the GTK
// thread; X errors on those connections are swallowed (a window that vanished between two calls is
// an ordinary answer, not a crash).
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ports/overlay_input.h"
#include "ports/peek_pill_windows.h"

struct _XDisplay;  // Xlib's Display, kept out of this header so its macros stay out of ours

namespace zivo {

// Zivo's own top-level windows by X id; the desktop host registers them as it maps them.
class X11OwnWindows {
 public:
  void set(OverlayWindow w, unsigned long xid);
  void clear(OverlayWindow w);
  std::optional<unsigned long> get(OverlayWindow w) const;
  bool contains(unsigned long xid) const;

 private:
  mutable std::mutex mutex_;
  std::array<std::optional<unsigned long>, 2> windows_;
};

// Opens its own Display connection (safe from the watcher thread); nullptr when no display.
std::unique_ptr<OverlayInput> make_x11_overlay_input(std::shared_ptr<const X11OwnWindows> own);

// Input shape: click_through true = an empty input region (every click passes to the window below),
// false = the whole window. `display` is an Xlib Display*; a null display or window is ignored.
void set_x11_click_through(void* display, unsigned long xid, bool click_through);

// Two override-redirect ARGB windows on their own thread and Display connection; nullptr when no
// display or no ARGB visual.
std::unique_ptr<PeekPillWindows> make_x11_peek_pill_windows();

// --- shared by the X11 adapters ------------------------------------------------------------------

// XOpenDisplay(nullptr) bounded by kDisplayConnectTimeout; nullptr when there is no display or it
// does not answer in time.
_XDisplay* x11_open_display();

// Marks a connection as the adapters' own: its X errors are swallowed instead of reaching the
// process-wide handler (whose default ends the process), and a lost server does not exit.
void x11_adopt_display(_XDisplay* display);
void x11_release_display(_XDisplay* display);
// True once the server behind an adopted connection has gone. Xlib can then block in any call,
// XCloseDisplay included, so the adapters make none and leave the connection to the process's end.
bool x11_display_lost(_XDisplay* display);

struct X11Monitor {
  int x = 0;  // physical px on the root window
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

// The monitors RandR reports, or the whole screen as one primary monitor without RandR.
std::vector<X11Monitor> x11_monitors(_XDisplay* display);
// The primary monitor; the first one when none is marked primary.
X11Monitor x11_primary_monitor(_XDisplay* display);

}  // namespace zivo
