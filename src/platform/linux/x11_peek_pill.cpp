// The peek pills on X11: two override-redirect windows with a 32-bit ARGB visual, click-through and
// never focused, owned by one thread that sleeps in poll() until a show or hide wakes it.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/pill/peek_pill.h"
#include "platform/linux/x11_overlay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zivo {

namespace {

struct PillWindow {
  PillKind kind = PillKind::kNotch;
  Window window = 0;
  // The picture last drawn, kept to answer Expose without rendering again.
  PillFrame frame;
  std::vector<std::uint32_t> pixels;
};

class X11PeekPillWindows final : public PeekPillWindows {
 public:
  X11PeekPillWindows(Display* display, const XVisualInfo& visual, int wake_fd)
      : display_(display), visual_(visual), wake_fd_(wake_fd) {
    x11_adopt_display(display_);
  }

  ~X11PeekPillWindows() override {
    if (thread_.joinable()) {
      stopping_ = true;
      wake();
      thread_.join();
    }
    close(wake_fd_);
    const bool lost = x11_display_lost(display_);
    x11_release_display(display_);
    if (!lost) XCloseDisplay(display_);
  }

  void show(PillKind kind, std::string accent, std::string position, double scale) override {
    {
      std::lock_guard lock(mutex_);
      show_pill(state_, kind, std::move(accent), std::move(position), scale);
    }
    request_repaint();
  }

  void hide(PillKind kind) override {
    bool changed = false;
    {
      std::lock_guard lock(mutex_);
      changed = hide_pill(state_, kind);
    }
    if (changed) request_repaint();
  }

 private:
  // The thread starts with the first request; a request made while it creates its windows is
  // covered by its first paint.
  void request_repaint() {
    std::call_once(start_once_, [this] { thread_ = std::thread([this] { run(); }); });
    wake();
  }

  void wake() {
    const std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing is lost when this write fails.
    [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
  }

  void drain_wake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wake_fd_, &count, sizeof count);
  }

  void run() {
    const Window root = DefaultRootWindow(display_);
    const Colormap colormap = XCreateColormap(display_, root, visual_.visual, AllocNone);
    notch_ = {PillKind::kNotch, create_window(root, colormap, 96, 8, "zivo-notch-pill"), {}, {}};
    taskbar_ = {
        PillKind::kTaskbar, create_window(root, colormap, 148, 7, "zivo-taskbar-pill"), {}, {}};
    gc_ = XCreateGC(display_, notch_.window, 0, nullptr);
    paint_both();

    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    while (!stopping_) {
      if (x11_display_lost(display_)) {
        // Nothing left to draw on: wait for the stop request only.
        fds[0].fd = -1;
        if (poll(fds, 2, -1) > 0) drain_wake();
        continue;
      }
      XFlush(display_);
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
          if (event.xexpose.window == notch_.window) draw(notch_);
          if (event.xexpose.window == taskbar_.window) draw(taskbar_);
        }
      }
      XFlush(display_);
      if (poll(fds, 2, -1) < 0) continue;
      // A lost server leaves the socket readable forever; stop listening to it.
      if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) fds[0].fd = -1;
      if ((fds[1].revents & POLLIN) != 0) {
        drain_wake();
        if (!stopping_ && !x11_display_lost(display_)) paint_both();
      }
    }

    if (x11_display_lost(display_)) return;
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, notch_.window);
    XDestroyWindow(display_, taskbar_.window);
    XFreeColormap(display_, colormap);
    XSync(display_, False);
  }

  Window create_window(Window root, Colormap colormap, unsigned width, unsigned height,
                       const char* name) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.event_mask = ExposureMask;
    const Window window = XCreateWindow(
        display_, root, 0, 0, width, height, 0, visual_.depth, InputOutput, visual_.visual,
        CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    XStoreName(display_, window, name);
    XClassHint class_hint{};
    std::string res_name = "zivo";
    std::string res_class = "ZivoNativePeekPill";
    class_hint.res_name = res_name.data();
    class_hint.res_class = res_class.data();
    XSetClassHint(display_, window, &class_hint);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display_, window, &hints);
    // Compositors read the type to leave the pill without shadow or fade.
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display_, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    set_x11_click_through(display_, window, true);
    return window;
  }

  void paint_both() {
    PeekPillState state;
    {
      std::lock_guard lock(mutex_);
      state = state_;
    }
    const X11Monitor monitor = x11_primary_monitor(display_);
    const std::int32_t width = pill_screen_width(monitor.width);
    const std::int32_t height = pill_screen_height(monitor.height);

    paint(notch_, monitor, state.notch_shown,
          notch_pill_frame(state.notch_position, state.notch_scale, width), state.notch_accent);
    paint(taskbar_, monitor, state.taskbar_shown,
          taskbar_pill_frame(state.taskbar_position, state.taskbar_scale, width, height),
          state.taskbar_accent);
  }

  void paint(PillWindow& pill, const X11Monitor& monitor, bool shown, const PillFrame& frame,
             const std::string& accent) {
    if (pill.window == 0) return;
    if (!shown) {
      XUnmapWindow(display_, pill.window);
      return;
    }
    pill.frame = frame;
    pill.pixels = render_pill(pill.kind, frame, parse_pill_accent(accent));
    // Frames are relative to the primary monitor, which need not sit at the root's origin.
    XMoveResizeWindow(display_, pill.window, monitor.x + frame.x, monitor.y + frame.y,
                      static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height));
    XMapRaised(display_, pill.window);
    draw(pill);
  }

  // 0xAARRGGBB premultiplied is exactly what an ARGB32 visual holds.
  void draw(PillWindow& pill) {
    if (pill.pixels.empty() || pill.frame.width <= 0 || pill.frame.height <= 0) return;
    XImage image{};
    image.width = pill.frame.width;
    image.height = pill.frame.height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(pill.pixels.data());
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = 32;
    image.bytes_per_line = pill.frame.width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = visual_.red_mask;
    image.green_mask = visual_.green_mask;
    image.blue_mask = visual_.blue_mask;
    if (XInitImage(&image) == 0) return;
    XPutImage(display_, pill.window, gc_, &image, 0, 0, 0, 0,
              static_cast<unsigned>(pill.frame.width), static_cast<unsigned>(pill.frame.height));
  }

  Display* display_;
  XVisualInfo visual_;
  int wake_fd_;
  std::mutex mutex_;
  PeekPillState state_;
  std::once_flag start_once_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  // Only the pill thread touches these.
  GC gc_ = nullptr;
  PillWindow notch_;
  PillWindow taskbar_;
};

}  // namespace

std::unique_ptr<PeekPillWindows> make_x11_peek_pill_windows() {
  Display* display = x11_open_display();
  if (display == nullptr) return nullptr;
  XVisualInfo visual{};
  // The pixels are laid out for exactly this visual; another 32-bit layout would show wrong
  // colours.
  if (XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &visual) == 0 ||
      visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF) {
    XCloseDisplay(display);
    return nullptr;
  }
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<X11PeekPillWindows>(display, visual, wake_fd);
}

}  // namespace zivo
