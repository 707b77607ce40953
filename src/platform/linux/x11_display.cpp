// What the X11 adapters share: Zivo's own window ids, the error trap on the adapters' connections,
// the monitor list and the click-through input shape.
#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/overlay/display_link.h"
#include "platform/linux/x11_overlay.h"

// Xlib's macros (Status, None, Bool ...) clash with ours: its headers come after Zivo's.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

namespace zivo {

namespace {

std::size_t slot(OverlayWindow w) { return w == OverlayWindow::kNotch ? 0 : 1; }

std::mutex g_displays_mutex;
std::set<Display*> g_adopted;
std::map<Display*, bool> g_randr_monitors;
std::set<Display*> g_lost;
XErrorHandler g_previous_handler = nullptr;
std::once_flag g_handler_once;

// The error handler is process-wide; GTK installs its own. Errors on our connections stop here,
// everything else goes on to whoever was installed before us.
int on_x_error(Display* display, XErrorEvent* error) {
  {
    std::lock_guard lock(g_displays_mutex);
    // The failing call's own return value tells its caller; nothing more to do here.
    if (g_adopted.count(display) != 0) return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(display, error) : 0;
}

// Xlib's default handlers end the process when the server goes away. For our own connections
// every later call simply fails, which the adapters already treat as "unknown".
XIOErrorHandler g_previous_io_handler = nullptr;

int on_io_error(Display* display) {
  {
    std::lock_guard lock(g_displays_mutex);
    if (g_adopted.count(display) != 0) {
      g_lost.insert(display);
      return 0;
    }
  }
  return g_previous_io_handler != nullptr ? g_previous_io_handler(display) : 0;
}

void on_io_error_exit(Display*, void*) {}

// Monitors arrived with RandR 1.5; older servers get the whole screen. Asked once per connection:
// the version query is a round trip and the watcher reads the screen every two seconds.
bool has_randr_monitors(Display* display) {
  {
    std::lock_guard lock(g_displays_mutex);
    const auto known = g_randr_monitors.find(display);
    if (known != g_randr_monitors.end()) return known->second;
  }
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  const bool has = XRRQueryExtension(display, &event_base, &error_base) != 0 &&
                   XRRQueryVersion(display, &major, &minor) != 0 &&
                   (major > 1 || (major == 1 && minor >= 5));
  std::lock_guard lock(g_displays_mutex);
  // Only our own connections are remembered: they say when they close.
  if (g_adopted.count(display) != 0) g_randr_monitors[display] = has;
  return has;
}

}  // namespace

void X11OwnWindows::set(OverlayWindow w, unsigned long xid) {
  std::lock_guard lock(mutex_);
  windows_[slot(w)] = xid;
}

void X11OwnWindows::clear(OverlayWindow w) {
  std::lock_guard lock(mutex_);
  windows_[slot(w)].reset();
}

std::optional<unsigned long> X11OwnWindows::get(OverlayWindow w) const {
  std::lock_guard lock(mutex_);
  return windows_[slot(w)];
}

bool X11OwnWindows::contains(unsigned long xid) const {
  std::lock_guard lock(mutex_);
  return std::any_of(windows_.begin(), windows_.end(),
                     [xid](const std::optional<unsigned long>& w) { return w == xid; });
}

_XDisplay* x11_open_display() {
  struct Attempt {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    bool abandoned = false;
    Display* display = nullptr;
  };
  auto attempt = std::make_shared<Attempt>();
  // XOpenDisplay has no time-out of its own: it waits on a separate thread, which is left behind
  // (and closes what it gets, if it ever does) when the server does not answer in time.
  std::thread([attempt] {
    Display* display = XOpenDisplay(nullptr);
    std::unique_lock lock(attempt->mutex);
    if (attempt->abandoned) {
      lock.unlock();
      if (display != nullptr) XCloseDisplay(display);
      return;
    }
    attempt->display = display;
    attempt->done = true;
    attempt->done_changed.notify_one();
  }).detach();
  std::unique_lock lock(attempt->mutex);
  if (!attempt->done_changed.wait_for(lock, kDisplayConnectTimeout, [&] { return attempt->done; })) {
    attempt->abandoned = true;
    return nullptr;
  }
  return attempt->display;
}

void x11_adopt_display(_XDisplay* display) {
  if (display == nullptr) return;
  std::call_once(g_handler_once, [] {
    g_previous_handler = XSetErrorHandler(on_x_error);
    g_previous_io_handler = XSetIOErrorHandler(on_io_error);
  });
  {
    std::lock_guard lock(g_displays_mutex);
    g_adopted.insert(display);
  }
  XSetIOErrorExitHandler(display, on_io_error_exit, nullptr);
}

void x11_release_display(_XDisplay* display) {
  std::lock_guard lock(g_displays_mutex);
  g_adopted.erase(display);
  g_randr_monitors.erase(display);
  g_lost.erase(display);
}

bool x11_display_lost(_XDisplay* display) {
  // The overlay input also asks through Xlib's XCB side, where a server that went away shows only
  // as the connection's error: Xlib's next call would then crash instead of failing.
  if (display != nullptr && xcb_connection_has_error(XGetXCBConnection(display)) != 0) return true;
  std::lock_guard lock(g_displays_mutex);
  return g_lost.count(display) != 0;
}

std::vector<X11Monitor> x11_monitors(_XDisplay* display) {
  std::vector<X11Monitor> monitors;
  if (display == nullptr) return monitors;
  const Window root = DefaultRootWindow(display);
  if (has_randr_monitors(display)) {
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; infos != nullptr && i < count; ++i) {
      if (infos[i].width <= 0 || infos[i].height <= 0) continue;
      monitors.push_back(
          {infos[i].x, infos[i].y, infos[i].width, infos[i].height, infos[i].primary != 0});
    }
    if (infos != nullptr) XRRFreeMonitors(infos);
  }
  if (monitors.empty()) {
    const int screen = DefaultScreen(display);
    monitors.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen), true});
  }
  return monitors;
}

X11Monitor x11_primary_monitor(_XDisplay* display) {
  const std::vector<X11Monitor> monitors = x11_monitors(display);
  if (monitors.empty()) return {};
  const auto primary =
      std::find_if(monitors.begin(), monitors.end(), [](const X11Monitor& m) { return m.primary; });
  return primary != monitors.end() ? *primary : monitors.front();
}

void set_x11_click_through(void* display_handle, unsigned long xid, bool click_through) {
  auto* display = static_cast<Display*>(display_handle);
  if (display == nullptr || xid == 0) return;
  int event_base = 0;
  int error_base = 0;
  int major = 5;
  int minor = 0;
  // The server only answers XFixes requests after the client has announced its version.
  if (XFixesQueryExtension(display, &event_base, &error_base) == 0 ||
      XFixesQueryVersion(display, &major, &minor) == 0 || major < 2) {
    return;
  }
  if (click_through) {
    XserverRegion empty = XFixesCreateRegion(display, nullptr, 0);
    XFixesSetWindowShapeRegion(display, xid, ShapeInput, 0, 0, empty);
    XFixesDestroyRegion(display, empty);
  } else {
    // No region restores the default input shape: the whole window.
    XFixesSetWindowShapeRegion(display, xid, ShapeInput, 0, 0, None);
  }
  XFlush(display);
}

}  // namespace zivo
