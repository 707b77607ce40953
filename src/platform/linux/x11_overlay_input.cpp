// The overlay watcher's inputs on X11: the pointer and buttons from QueryPointer, keys from
// QueryKeymap, the window in front from the EWMH properties a window manager keeps on the root.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/overlay/app_context.h"
#include "core/overlay/screen_rect.h"
#include "platform/linux/x11_overlay.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace zivo {

namespace {

// Reads a property of 32-bit items (Xlib hands them back as longs). Empty when the window is gone,
// has no such property or it has another type.
std::vector<unsigned long> read_cardinals(Display* display, Window window, Atom property,
                                          Atom type) {
  std::vector<unsigned long> values;
  Atom actual_type = 0;
  int actual_format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // 64 items cover every state list a window manager sets.
  const int result = XGetWindowProperty(display, window, property, 0, 64, False, type, &actual_type,
                                        &actual_format, &count, &remaining, &data);
  if (result == Success && data != nullptr && actual_type == type && actual_format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return text;
}

std::string base_name(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The image path of a process as executable_name expects it: /proc/PID/exe, else the first word
// of its command line, else its short name. Wine runs a Windows program under its own loader, so
// there the command line (which carries the Windows path) names the program.
std::string process_image(long pid) {
  if (pid <= 0) return {};
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string argv0 = [&] {
    const std::string cmdline = read_small_file(proc + "/cmdline");
    return cmdline.substr(0, cmdline.find('\0'));
  }();
  std::string exe(4096, '\0');
  const ssize_t length = readlink((proc + "/exe").c_str(), exe.data(), exe.size() - 1);
  if (length > 0) {
    exe.resize(static_cast<std::size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe.size() > kDeleted.size() && exe.ends_with(kDeleted)) {
      exe.resize(exe.size() - kDeleted.size());
    }
    if (!(base_name(exe).starts_with("wine") && !argv0.empty())) return exe;
  }
  if (!argv0.empty()) return argv0;
  std::string comm = read_small_file(proc + "/comm");
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
  return comm;
}

class X11OverlayInput final : public OverlayInput {
 public:
  X11OverlayInput(Display* display, std::shared_ptr<const X11OwnWindows> own)
      : display_(display), root_(DefaultRootWindow(display)), own_(std::move(own)) {
    x11_adopt_display(display_);
    alt_left_ = XKeysymToKeycode(display_, XK_Alt_L);
    alt_right_ = XKeysymToKeycode(display_, XK_Alt_R);
    g_ = XKeysymToKeycode(display_, XK_g);
    active_window_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
    wm_state_ = XInternAtom(display_, "_NET_WM_STATE", False);
    fullscreen_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    maximized_vert_ = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    maximized_horz_ = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    window_type_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    type_desktop_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    type_dock_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
  }

  ~X11OverlayInput() override {
    const bool lost = x11_display_lost(display_);
    x11_release_display(display_);
    if (!lost) XCloseDisplay(display_);
  }

  std::optional<ScreenPoint> pointer() override {
    read_devices();
    if (!pointer_state_) return std::nullopt;
    return pointer_state_->first;
  }

  bool left_button() override {
    read_devices();
    return pointer_state_ && (pointer_state_->second & Button1Mask) != 0;
  }

  bool alt_key() override { return key_down(alt_left_) || key_down(alt_right_); }

  bool g_key() override { return key_down(g_); }

  ScreenRect primary_monitor() override {
    if (x11_display_lost(display_)) return {};
    const X11Monitor monitor = x11_primary_monitor(display_);
    return {monitor.x, monitor.y, monitor.x + monitor.width, monitor.y + monitor.height};
  }

  std::optional<ForegroundInfo> foreground() override {
    if (x11_display_lost(display_)) return std::nullopt;
    const std::vector<unsigned long> active =
        read_cardinals(display_, root_, active_window_, XA_WINDOW);
    if (active.empty() || active.front() == 0) return std::nullopt;
    const Window window = active.front();

    XWindowAttributes attributes{};
    // A window that vanished since the root was read has no answer; the next check asks again.
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;

    const std::vector<unsigned long> pids = read_cardinals(display_, window, wm_pid_, XA_CARDINAL);
    const long pid = pids.empty() ? 0 : static_cast<long>(pids.front());
    ForegroundInfo info;
    info.foreign = !(own_ && own_->contains(window)) && pid != static_cast<long>(getpid());
    if (!info.foreign) return info;

    const std::vector<unsigned long> states = read_cardinals(display_, window, wm_state_, XA_ATOM);
    const auto has_state = [&](Atom atom) {
      return std::find(states.begin(), states.end(), atom) != states.end();
    };
    info.zoomed = has_state(maximized_vert_) && has_state(maximized_horz_);
    info.full_screen =
        attributes.map_state == IsViewable &&
        (has_state(fullscreen_) || (!info.zoomed && covers_monitor(window, attributes)));

    if (window != cached_window_ || pid != cached_pid_) {
      cached_window_ = window;
      cached_pid_ = pid;
      cached_name_ = executable_name(process_image(pid));
    }
    info.process_name = cached_name_;
    return info;
  }

  bool window_exists(OverlayWindow window) override {
    return own_ && own_->get(window).has_value();
  }

 private:
  // The watcher asks for the pointer and the button, then for each key, back to back: one read
  // serves the whole group, and its two requests leave together, so a tick waits for the server
  // once instead of twice (the watcher ticks all day, asleep too).
  static constexpr auto kFresh = std::chrono::milliseconds(4);

  void read_devices() {
    const auto now = std::chrono::steady_clock::now();
    if (now - devices_read_at_ < kFresh) return;
    devices_read_at_ = now;
    pointer_state_.reset();
    keys_.fill(0);
    if (x11_display_lost(display_)) return;
    xcb_connection_t* connection = XGetXCBConnection(display_);
    const xcb_query_pointer_cookie_t pointer_asked = xcb_query_pointer(connection, root_);
    const xcb_query_keymap_cookie_t keys_asked = xcb_query_keymap(connection);
    xcb_generic_error_t* error = nullptr;
    if (xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, pointer_asked, &error)) {
      // Not on this screen: the pointer is on another screen of the display, no position to report.
      if (reply->same_screen != 0) pointer_state_ = std::pair{ScreenPoint{reply->root_x, reply->root_y}, unsigned{reply->mask}};
      std::free(reply);
    }
    std::free(error);
    error = nullptr;
    if (xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, keys_asked, &error)) {
      std::copy(std::begin(reply->keys), std::end(reply->keys), keys_.begin());
      std::free(reply);
    }
    std::free(error);
  }

  bool key_down(KeyCode code) {
    if (code == 0) return false;
    read_devices();
    return (keys_[code / 8] & (1 << (code % 8))) != 0;
  }

  // A borderless window over its whole monitor is full screen even without the EWMH state, as
  // many games set none; the desktop and panels are not.
  bool covers_monitor(Window window, const XWindowAttributes& attributes) {
    const std::vector<unsigned long> types =
        read_cardinals(display_, window, window_type_, XA_ATOM);
    for (unsigned long type : types) {
      if (type == type_desktop_ || type == type_dock_) return false;
    }
    int left = 0;
    int top = 0;
    Window child = 0;
    if (XTranslateCoordinates(display_, window, root_, 0, 0, &left, &top, &child) == 0)
      return false;
    const int right = left + attributes.width;
    const int bottom = top + attributes.height;

    // The monitor the window overlaps most, as the nearest-monitor rule picks it.
    const std::vector<X11Monitor> monitors = x11_monitors(display_);
    const X11Monitor* best = nullptr;
    long best_area = -1;
    for (const X11Monitor& m : monitors) {
      const long w = std::max(0, std::min(right, m.x + m.width) - std::max(left, m.x));
      const long h = std::max(0, std::min(bottom, m.y + m.height) - std::max(top, m.y));
      if (w * h > best_area) {
        best_area = w * h;
        best = &m;
      }
    }
    if (best == nullptr || best_area <= 0) return false;
    return reaches_monitor_edges({left, top, right, bottom},
                                 {best->x, best->y, best->x + best->width, best->y + best->height});
  }

  Display* display_;
  Window root_;
  std::shared_ptr<const X11OwnWindows> own_;
  KeyCode alt_left_ = 0;
  KeyCode alt_right_ = 0;
  KeyCode g_ = 0;
  Atom active_window_ = 0;
  Atom wm_pid_ = 0;
  Atom wm_state_ = 0;
  Atom fullscreen_ = 0;
  Atom maximized_vert_ = 0;
  Atom maximized_horz_ = 0;
  Atom window_type_ = 0;
  Atom type_desktop_ = 0;
  Atom type_dock_ = 0;
  std::chrono::steady_clock::time_point devices_read_at_;
  std::optional<std::pair<ScreenPoint, unsigned int>> pointer_state_;
  std::array<std::uint8_t, 32> keys_{};
  Window cached_window_ = 0;
  long cached_pid_ = 0;
  std::string cached_name_;
};

}  // namespace

std::unique_ptr<OverlayInput> make_x11_overlay_input(std::shared_ptr<const X11OwnWindows> own) {
  Display* display = x11_open_display();
  if (display == nullptr) return nullptr;
  return std::make_unique<X11OverlayInput>(display, std::move(own));
}

}  // namespace zivo
