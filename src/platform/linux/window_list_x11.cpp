// The open windows of an EWMH desktop over Zivo's own Display connection: _NET_CLIENT_LIST in
// mapping order, names, process ids and _NET_WM_ICON, and the window manager's client messages for
// focus, minimize, close and show-desktop. Only windows the window manager lists are acted on.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/common/unicode_text.h"
#include "core/icons/argb_icons.h"
#include "core/icons/png_icon.h"
#include "platform/linux/x11_overlay.h"
#include "ports/window_list.h"

namespace zivo {
using CallStatus = Status;  // Xlib defines Status as a macro
}  // namespace zivo

// Xlib's macros (Status, None, Bool ...) clash with ours: its headers come after Zivo's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zivo {
namespace {

constexpr std::string_view kInvalidHandle = "Invalid window handle";
// Upper bounds on what one property read may bring over, in 32-bit units.
constexpr long kMaxTitleUnits = 1 << 16;   // 256 KB of title
constexpr long kMaxIconUnits = 1 << 20;    // 4 MB of icons
constexpr long kMaxListUnits = 1 << 14;

class X11WindowList : public WindowList {
 public:
  explicit X11WindowList(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    x11_adopt_display(display_);
  }
  ~X11WindowList() override {
    if (!x11_display_lost(display_)) XCloseDisplay(display_);
    x11_release_display(display_);
  }

  WindowSnapshot snapshot() override {
    std::lock_guard lock(mutex_);
    WindowSnapshot snapshot;
    snapshot.own_pid = static_cast<std::uint32_t>(getpid());
    if (x11_display_lost(display_)) return snapshot;
    const auto active = cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
    snapshot.foreground = active.empty() ? 0 : static_cast<std::int64_t>(active[0]);
    const auto current_desktop = cardinals(root_, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 1);
    for (unsigned long window : client_list()) {
      snapshot.windows.push_back(facts(window, current_desktop.empty() ? std::nullopt
                                                                       : std::optional<unsigned long>(current_desktop[0])));
    }
    return snapshot;
  }

  std::optional<std::string> path_icon(const std::string&) override { return std::nullopt; }

  std::optional<std::string> window_icon(std::int64_t handle) override {
    std::vector<std::uint32_t> data;
    {
      std::lock_guard lock(mutex_);
      if (x11_display_lost(display_) || !is_client(handle)) return std::nullopt;
      for (unsigned long value : cardinals(static_cast<Window>(handle), atom("_NET_WM_ICON"), XA_CARDINAL, kMaxIconUnits)) {
        data.push_back(static_cast<std::uint32_t>(value));
      }
    }
    const auto best = best_argb_image(argb_images(data));
    if (!best) return std::nullopt;
    const BgraIcon icon = argb_to_bgra_icon(*best);
    return icon_data_url(icon.width, icon.height, icon.bgra);
  }

  void focus_or_toggle(std::int64_t handle) override {
    std::lock_guard lock(mutex_);
    if (x11_display_lost(display_) || !is_client(handle)) return;
    const Window window = static_cast<Window>(handle);
    const auto active = cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
    const bool in_front = !active.empty() && active[0] == window;
    if (in_front && !has_state(window, atom("_NET_WM_STATE_HIDDEN"))) {
      XIconifyWindow(display_, window, DefaultScreen(display_));
    } else {
      // Source 2: a pager or taskbar asks, which window managers honour over focus stealing rules.
      send_to_root(window, atom("_NET_ACTIVE_WINDOW"), {2, CurrentTime, 0});
    }
    XFlush(display_);
  }

  CallStatus close(std::int64_t handle) override {
    std::lock_guard lock(mutex_);
    if (x11_display_lost(display_) || !is_client(handle)) return fail(std::string(kInvalidHandle));
    send_to_root(static_cast<Window>(handle), atom("_NET_CLOSE_WINDOW"), {CurrentTime, 2, 0});
    XFlush(display_);
    return ok_status();
  }

  void show_desktop_toggle() override {
    std::lock_guard lock(mutex_);
    if (x11_display_lost(display_)) return;
    const auto showing = cardinals(root_, atom("_NET_SHOWING_DESKTOP"), XA_CARDINAL, 1);
    const long next = (!showing.empty() && showing[0] != 0) ? 0 : 1;
    send_to_root(root_, atom("_NET_SHOWING_DESKTOP"), {next, 0, 0});
    XFlush(display_);
  }

 private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  // A 32-bit property as unsigned longs (Xlib's format-32 unit); empty when absent or wrongly typed.
  std::vector<unsigned long> cardinals(Window window, Atom property, Atom type, long max_units) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display_, window, property, 0, max_units, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && actual == type && format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      out.assign(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return out;
  }

  std::optional<std::string> text_property(Window window, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> out;
    if (XGetWindowProperty(display_, window, property, 0, kMaxTitleUnits, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && actual == type && format == 8) {
      out = std::string(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return out;
  }

  std::vector<unsigned long> client_list() { return cardinals(root_, atom("_NET_CLIENT_LIST"), XA_WINDOW, kMaxListUnits); }

  bool is_client(std::int64_t handle) {
    if (handle <= 0) return false;
    for (unsigned long window : client_list()) {
      if (static_cast<std::int64_t>(window) == handle) return true;
    }
    return false;
  }

  bool has_state(Window window, Atom state) {
    for (unsigned long value : cardinals(window, atom("_NET_WM_STATE"), XA_ATOM, 64)) {
      if (value == state) return true;
    }
    return false;
  }

  // The title: _NET_WM_NAME in UTF-8, else WM_NAME, which is Latin-1.
  std::string title(Window window) {
    if (auto name = text_property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")); name && !name->empty()) {
      return *name;
    }
    std::string utf8;
    if (auto name = text_property(window, XA_WM_NAME, XA_STRING)) {
      for (unsigned char c : *name) append_utf8(utf8, c);
    }
    return utf8;
  }

  WindowFacts facts(Window window, std::optional<unsigned long> current_desktop) {
    WindowFacts f;
    f.handle = static_cast<std::int64_t>(window);
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(display_, window, &attributes) != 0;
    // A window that went away while the list was read fails every call: it is not listed.
    if (!known) {
      f.visible = false;
      return f;
    }
    f.minimized = has_state(window, atom("_NET_WM_STATE_HIDDEN"));
    f.visible = attributes.map_state == IsViewable || f.minimized;
    f.width = attributes.width;
    f.height = attributes.height;
    if (current_desktop) {
      const auto desktop = cardinals(window, atom("_NET_WM_DESKTOP"), XA_CARDINAL, 1);
      f.cloaked = !desktop.empty() && desktop[0] != 0xFFFFFFFFul && desktop[0] != *current_desktop;
    }
    f.tool_window = has_state(window, atom("_NET_WM_STATE_SKIP_TASKBAR"));
    for (unsigned long type : cardinals(window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 16)) {
      for (const char* kept_out : {"_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                   "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH"}) {
        if (type == atom(kept_out)) f.tool_window = true;
      }
    }
    Window owner = 0;
    f.has_owner = XGetTransientForHint(display_, window, &owner) != 0 && owner != 0;
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint) != 0) {
      if (hint.res_class != nullptr) f.class_name = std::string(hint.res_class);
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    const auto pid = cardinals(window, atom("_NET_WM_PID"), XA_CARDINAL, 1);
    f.pid = pid.empty() ? 0 : static_cast<std::uint32_t>(pid[0]);
    f.title = title(window);
    if (f.pid != 0) {
      std::error_code error;
      const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(f.pid) + "/exe", error);
      if (!error) f.exe_path = exe.string();
    }
    return f;
  }

  void send_to_root(Window window, Atom message, std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    int i = 0;
    for (long value : data) event.xclient.data.l[i++] = value;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }

  // One connection, one caller at a time: Xlib's replies are matched to requests in order.
  std::mutex mutex_;
  Display* display_;
  Window root_;
};

}  // namespace

std::unique_ptr<WindowList> make_system_window_list() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  return std::make_unique<X11WindowList>(display);
}

}  // namespace zivo
