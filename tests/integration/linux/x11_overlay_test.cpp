// The X11 overlay adapters against a real X server: a private Xvfb on a free display, driven with
// xdotool and with windows this test creates itself (Xvfb has no window manager, so the test sets
// the EWMH properties a window manager would).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/pill/peek_pill.h"
#include "platform/linux/x11_overlay.h"
#include "../../support/missing_peer.h"
#include "../../support/xvfb_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

// environ is declared so spawn can hand children such as xdotool the test's own environment,
// including the DISPLAY that SetUp points at the Xvfb server.
extern char** environ;

namespace zivo {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

constexpr const char* kNoXvfb = "Xvfb is not installed or did not start (Debian package xvfb)";

// Splits PATH at each colon and checks every folder for an executable named program, falling back
// to "/usr/bin:/bin" when PATH is unset. For example, "/usr/bin:/bin" tries "/usr/bin/xdotool" and
// then "/bin/xdotool".
bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The "<=" lets the last segment be tried: with "/a:" (size 3) the loop tries "/a/prog", then
  // the empty segment at start 3 gives "/prog", and start 4 ends it.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// argv points into copy, which lives until posix_spawnp returns. args[0] becomes the child's
// argv[0], so callers choose the name the child sees. The function returns -1 when the spawn
// fails.
pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp searches PATH when program has no slash, so both bare names like "xdotool" and
  // full paths work.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Puts the program in front as argv[0] and waits for it. The raw wait status it returns is 0 only
// for a normal exit with code 0. A failed spawn returns -1, which the ASSERT_EQ(..., 0) callers
// treat as failure.
int run(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> full{program};
  full.insert(full.end(), args.begin(), args.end());
  const pid_t pid = spawn(program, full);
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  return status;
}

// Pids of 0 or below are ignored, because kill with 0 or -1 would signal a whole group or every
// process. waitpid reaps the child so no zombie is left.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Asks again until `ready` holds or two seconds pass: the pill thread and the X server answer
// asynchronously.
bool eventually(const std::function<bool()>& ready) {
  const auto deadline = steady_clock::now() + std::chrono::seconds(2);
  while (steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last try after the deadline, so a condition that turns true just as time runs out still
  // counts.
  return ready();
}

using test::XvfbServer;

// SetUp points DISPLAY at the shared Xvfb and opens this test's own connection, used to build
// windows and read what the adapters did. TearDown undoes this: it stops the children, restores or
// removes DISPLAY, destroys the windows, clears the active window and closes the connection.
class X11Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    XvfbServer& server = XvfbServer::instance();
    if (!server.running()) ZIVO_SKIP_WITHOUT_PEER(kNoXvfb);
    // The old DISPLAY is saved before it is overwritten. display_swapped_ is set only after the
    // change, so TearDown restores DISPLAY only when SetUp got this far.
    if (const char* display = std::getenv("DISPLAY")) saved_display_ = display;
    setenv("DISPLAY", server.display().c_str(), 1);
    display_swapped_ = true;
    // XOpenDisplay(nullptr) reads the DISPLAY just set, and so reaches the Xvfb server.
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    root_ = DefaultRootWindow(display_);
    // The server is shared across tests, so an active window left by an earlier test is cleared.
    // ForegroundIsNoneWithoutAnActiveWindowOrWhenItVanished relies on there being none.
    XDeleteProperty(display_, root_, atom("_NET_ACTIVE_WINDOW"));
    // XSync makes the server apply the deletion before the adapters read it over their own
    // connections.
    XSync(display_, False);
  }

  void TearDown() override {
    for (pid_t pid : children_) stop(pid);
    if (display_swapped_ && saved_display_) setenv("DISPLAY", saved_display_->c_str(), 1);
    if (display_swapped_ && !saved_display_) unsetenv("DISPLAY");
    // If XOpenDisplay failed, the ASSERT left SetUp early and there is no connection to clean up
    // with.
    if (display_ == nullptr) return;
    // The Xvfb server outlives the test, so the windows made here must be destroyed explicitly.
    for (Window w : windows_) XDestroyWindow(display_, w);
    XDeleteProperty(display_, root_, atom("_NET_ACTIVE_WINDOW"));
    XCloseDisplay(display_);
  }

  static constexpr const char* kNoXdotool = "xdotool is not installed (Debian package xdotool)";

  // Passing False makes XInternAtom create a missing atom, so names the server has not seen yet
  // still get a usable atom.
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  // Each window is a root child, mapped raised above the earlier ones and synced so it exists on
  // the server before any adapter query. events picks what this connection receives, such as
  // ButtonPressMask in the click test.
  Window make_window(int x, int y, unsigned width, unsigned height, long events = 0) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = events;
    const Window w = XCreateWindow(display_, root_, x, y, width, height, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWEventMask, &attributes);
    XMapRaised(display_, w);
    XSync(display_, False);
    windows_.push_back(w);
    return w;
  }

  // With format 32, Xlib takes the data as an array of long, which is why value is an unsigned
  // long. This also serves XA_WINDOW values. No sync happens here; make_active's XSync flushes it.
  void set_cardinal(Window w, const char* property, Atom type, unsigned long value) {
    XChangeProperty(display_, w, atom(property), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }

  // An empty names list writes a zero-length property, which the foreground cases use for "no
  // states".
  void set_atoms(Window w, const char* property, const std::vector<const char*>& names) {
    std::vector<unsigned long> atoms;
    for (const char* name : names) atoms.push_back(atom(name));
    XChangeProperty(display_, w, atom(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
  }

  // Stands in for a window manager by naming w in the root's _NET_ACTIVE_WINDOW. The XSync also
  // flushes any property changes made just before.
  void make_active(Window w) {
    set_cardinal(root_, "_NET_ACTIVE_WINDOW", XA_WINDOW, w);
    XSync(display_, False);
  }

  // A long sleep under another name: /proc/PID/exe then names `file_name`.
  pid_t start_named_process(const std::string& file_name, const std::string& argv0) {
    // A copy of /bin/sleep is placed in the fixture's temp folder, so the file name and argv0 can
    // differ, as with "Firefox-ESR" against "firefox-esr".
    const fs::path copy = temp_.path / file_name;
    fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
    const pid_t pid = spawn(copy.string(), {argv0, "30"});
    // EXPECT rather than ASSERT, since this helper returns a value.
    EXPECT_GT(pid, 0) << copy;
    children_.push_back(pid);
    // posix_spawn returns while the kernel may still be filling in the new command line.
    const std::string cmdline = "/proc/" + std::to_string(pid) + "/cmdline";
    // Waits until the command line has at least one byte. The result is ignored, so after two
    // seconds the pid is returned anyway.
    eventually([&] {
      std::ifstream in(cmdline);
      return in.get() != std::ifstream::traits_type::eof();
    });
    return pid;
  }

  // mkdtemp fills in the XXXXXX and creates the folder. The destructor removes it together with
  // the sleep copies inside.
  struct TempFolder {
    TempFolder() {
      char pattern[] = "/tmp/zivo-x11-XXXXXX";
      path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
  };

  std::optional<std::string> saved_display_;
  bool display_swapped_ = false;
  Display* display_ = nullptr;
  Window root_ = 0;
  std::vector<Window> windows_;
  std::vector<pid_t> children_;
  // Declared last, so it is destroyed first, which happens after TearDown has already stopped the
  // processes running from it.
  TempFolder temp_;
};

// Each adapter read follows run's waitpid, so xdotool has finished before the state is read. The
// expected primary monitor is the full 1920 x 1080 Xvfb screen.
TEST_F(X11Overlay, PointerButtonAndKeysFollowTheServer) {
  if (!on_path("xdotool")) ZIVO_SKIP_WITHOUT_PEER(kNoXdotool);
  auto input = make_x11_overlay_input(nullptr);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->primary_monitor(), (ScreenRect{0, 0, 1920, 1080}));

  ASSERT_EQ(run("xdotool", {"mousemove", "640", "7"}), 0);
  EXPECT_EQ(input->pointer(), (ScreenPoint{640, 7}));
  EXPECT_FALSE(input->left_button());

  ASSERT_EQ(run("xdotool", {"mousedown", "1"}), 0);
  EXPECT_TRUE(input->left_button());
  ASSERT_EQ(run("xdotool", {"mouseup", "1"}), 0);
  EXPECT_FALSE(input->left_button());

  // Alt+G as the gaming toggle sees it: both held, then G let go while Alt stays down.
  EXPECT_FALSE(input->alt_key());
  EXPECT_FALSE(input->g_key());
  // "alt+g" presses both keys in one call.
  ASSERT_EQ(run("xdotool", {"keydown", "alt+g"}), 0);
  EXPECT_TRUE(input->alt_key());
  EXPECT_TRUE(input->g_key());
  ASSERT_EQ(run("xdotool", {"keyup", "g"}), 0);
  EXPECT_TRUE(input->alt_key());
  EXPECT_FALSE(input->g_key());
  ASSERT_EQ(run("xdotool", {"keyup", "alt"}), 0);
  EXPECT_FALSE(input->alt_key());
}

TEST_F(X11Overlay, WindowExistsOnlyOnceTheHostRegistersIt) {
  // The id 0x400001 is never created on the server, yet window_exists turns true once it is set,
  // so the answer comes from the X11OwnWindows registry. clear removes both the kind and the id.
  auto own = std::make_shared<X11OwnWindows>();
  auto input = make_x11_overlay_input(own);
  ASSERT_NE(input, nullptr);
  EXPECT_FALSE(input->window_exists(OverlayWindow::kNotch));
  own->set(OverlayWindow::kNotch, 0x400001);
  EXPECT_TRUE(input->window_exists(OverlayWindow::kNotch));
  EXPECT_FALSE(input->window_exists(OverlayWindow::kTaskbar));
  EXPECT_TRUE(own->contains(0x400001));
  own->clear(OverlayWindow::kNotch);
  EXPECT_FALSE(input->window_exists(OverlayWindow::kNotch));
  EXPECT_FALSE(own->contains(0x400001));
}

// Holds a window's geometry and the _NET_WM_STATE and window-type atoms it carries, together with
// the full-screen and zoomed flags foreground() should report for it.
struct ForegroundCase {
  const char* label;
  int x, y;
  unsigned width, height;
  std::vector<const char*> states;
  const char* window_type;  // nullptr: none
  bool full_screen;
  bool zoomed;
};

TEST_F(X11Overlay, ForegroundReadsFullScreenAndMaximizedFromTheWindow) {
  auto input = make_x11_overlay_input(nullptr);
  ASSERT_NE(input, nullptr);
  // Every window here belongs to one process whose image is named cs2, so each case also checks
  // process_name. Windows from earlier cases stay mapped beneath the new one.
  const pid_t pid = start_named_process("cs2", "cs2");

  // As these cases expect: full_screen comes from the full-screen state, or from covering the 1920
  // x 1080 monitor with a pixel of slack per edge, so 1,1,1918,1078 counts and 2,0,1918,1080 does
  // not. zoomed needs both maximized states. A maximized or desktop window over the monitor is not
  // full-screen.
  const std::vector<ForegroundCase> cases = {
      {"plain window", 100, 100, 800, 600, {}, nullptr, false, false},
      {"maximized both ways", 0, 0, 1920, 1040,
       {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, nullptr, false, true},
      {"maximized one way only", 0, 0, 960, 1040, {"_NET_WM_STATE_MAXIMIZED_VERT"}, nullptr, false,
       false},
      {"full-screen state", 100, 100, 800, 600, {"_NET_WM_STATE_FULLSCREEN"}, nullptr, true, false},
      {"borderless over the monitor", 0, 0, 1920, 1080, {}, nullptr, true, false},
      {"over the monitor within a pixel", 1, 1, 1918, 1078, {}, nullptr, true, false},
      {"two pixels short", 2, 0, 1918, 1080, {}, nullptr, false, false},
      {"desktop window over the monitor", 0, 0, 1920, 1080, {}, "_NET_WM_WINDOW_TYPE_DESKTOP",
       false, false},
      {"maximized over the monitor", 0, 0, 1920, 1080,
       {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}, nullptr, false, true},
  };
  for (const ForegroundCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Window w = make_window(c.x, c.y, c.width, c.height);
    set_cardinal(w, "_NET_WM_PID", XA_CARDINAL, static_cast<unsigned long>(pid));
    set_atoms(w, "_NET_WM_STATE", c.states);
    if (c.window_type != nullptr) set_atoms(w, "_NET_WM_WINDOW_TYPE", {c.window_type});
    make_active(w);
    const std::optional<ForegroundInfo> info = input->foreground();
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->foreign);
    EXPECT_EQ(info->full_screen, c.full_screen);
    EXPECT_EQ(info->zoomed, c.zoomed);
    EXPECT_EQ(info->process_name, "cs2");
  }
}

TEST_F(X11Overlay, ForegroundNamesTheProcessBehindTheWindow) {
  auto own = std::make_shared<X11OwnWindows>();
  auto input = make_x11_overlay_input(own);
  ASSERT_NE(input, nullptr);

  const Window browser = make_window(0, 0, 300, 200);
  set_cardinal(browser, "_NET_WM_PID", XA_CARDINAL,
               static_cast<unsigned long>(start_named_process("Firefox-ESR", "firefox-esr")));
  make_active(browser);
  // The expected name matches both the argv0 given and the file name lowercased.
  EXPECT_EQ(input->foreground()->process_name, "firefox-esr");

  // Under Wine the loader is the image; the command line carries the Windows program.
  const Window game = make_window(0, 0, 300, 200);
  set_cardinal(game, "_NET_WM_PID", XA_CARDINAL,
               static_cast<unsigned long>(
                   start_named_process("wine64-preloader", "C:\\Games\\Minecraft.Windows.exe")));
  make_active(game);
  // From the Wine command line "C:\Games\Minecraft.Windows.exe" the part after the last backslash
  // is taken, ".exe" is dropped and the result is lowercased.
  EXPECT_EQ(input->foreground()->process_name, "minecraft.windows");

  // No _NET_WM_PID, or a process that is gone: a foreign window of unknown name.
  const Window anonymous = make_window(0, 0, 300, 200);
  make_active(anonymous);
  EXPECT_TRUE(input->foreground()->foreign);
  EXPECT_EQ(input->foreground()->process_name, "");
  set_cardinal(anonymous, "_NET_WM_PID", XA_CARDINAL, 0x3FFFFFFF);
  // make_active is called again so the changed property is synced before the read.
  make_active(anonymous);
  EXPECT_EQ(input->foreground()->process_name, "");

  // Zivo's own windows: the registered notch and anything of this process.
  const Window notch = make_window(570, 0, 780, 300);
  // The registered notch counts as the app's own even though it carries the full-screen state, and
  // own windows report full_screen false.
  own->set(OverlayWindow::kNotch, notch);
  set_atoms(notch, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
  make_active(notch);
  EXPECT_FALSE(input->foreground()->foreign);
  EXPECT_FALSE(input->foreground()->full_screen);
  const Window lyrics = make_window(0, 0, 300, 200);
  // getpid() is this test process, so an unregistered window still counts as the app's own when
  // its _NET_WM_PID is this process.
  set_cardinal(lyrics, "_NET_WM_PID", XA_CARDINAL, static_cast<unsigned long>(getpid()));
  make_active(lyrics);
  EXPECT_FALSE(input->foreground()->foreign);
}

TEST_F(X11Overlay, ForegroundIsNoneWithoutAnActiveWindowOrWhenItVanished) {
  auto input = make_x11_overlay_input(nullptr);
  ASSERT_NE(input, nullptr);
  // SetUp deleted _NET_ACTIVE_WINDOW, so there is no active window here.
  EXPECT_EQ(input->foreground(), std::nullopt);

  const Window w = make_window(0, 0, 300, 200);
  make_active(w);
  // _NET_ACTIVE_WINDOW still names w after this, so the adapter's queries about it hit X errors on
  // its own connection.
  XDestroyWindow(display_, w);
  // Forgotten so TearDown does not destroy it a second time on the test's connection.
  windows_.clear();
  XSync(display_, False);
  EXPECT_EQ(input->foreground(), std::nullopt);
  // The connection survives the errors: the next answer is a real one.
  EXPECT_TRUE(input->pointer().has_value());
  make_active(make_window(0, 0, 300, 200));
  ASSERT_TRUE(input->foreground().has_value());
}

TEST_F(X11Overlay, ClickThroughLetsTheClickReachTheWindowBelow) {
  if (!on_path("xdotool")) ZIVO_SKIP_WITHOUT_PEER(kNoXdotool);
  // Both windows cover 100..300 on each axis; the one made second is raised on top.
  const Window below = make_window(100, 100, 200, 200, ButtonPressMask);
  const Window above = make_window(100, 100, 200, 200, ButtonPressMask);

  // Which of the two windows a click at the middle of both reaches.
  auto clicked = [&]() -> Window {
    // Passing True discards events already queued on this connection, so only this click's press
    // is seen.
    XSync(display_, True);  // drop earlier events
    EXPECT_EQ(run("xdotool", {"mousemove", "200", "200", "click", "1"}), 0);
    Window got = 0;
    eventually([&] {
      XEvent event;
      while (XCheckTypedEvent(display_, ButtonPress, &event)) got = event.xbutton.window;
      return got != 0;
    });
    return got;
  };

  EXPECT_EQ(clicked(), above);
  // With click-through set on the upper window, the same click reaches the one below. Clearing it
  // restores the normal order.
  set_x11_click_through(display_, above, true);
  EXPECT_EQ(clicked(), below);
  set_x11_click_through(display_, above, false);
  EXPECT_EQ(clicked(), above);
  // A null display or window is ignored rather than a crash.
  set_x11_click_through(nullptr, above, true);
  set_x11_click_through(display_, 0, true);
}

// The pill window with that name, as another client sees it.
struct PillSight {
  bool mapped = false;
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  Window window = 0;
};

// Adds helpers that look at the pill windows through the test's own connection, as an outside
// client would.
class X11PeekPill : public X11Overlay {
 protected:
  // Scans only the root's direct children and returns the first one whose WM_NAME equals name. It
  // returns nullopt when none matches or XQueryTree fails. The coordinates are relative to the
  // root, since that is the parent.
  std::optional<PillSight> find_pill(const std::string& name) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<PillSight> found;
    if (XQueryTree(display_, root_, &root_return, &parent, &children, &count) == 0) return found;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* title = nullptr;
      // The title is freed whether or not it matched.
      if (XFetchName(display_, children[i], &title) != 0 && title != nullptr) {
        if (name == title) {
          XWindowAttributes a{};
          XGetWindowAttributes(display_, children[i], &a);
          found = PillSight{a.map_state == IsViewable, a.x, a.y, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), children[i]};
        }
        XFree(title);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // Reads the whole window as a ZPixmap in row-major order, so pixel (x, y) sits at index y *
  // width + x. A failed XGetImage gives an empty vector, so the comparison fails and eventually
  // retries.
  std::vector<std::uint32_t> read_pixels(Window w, unsigned width, unsigned height) {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display_, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (unsigned y = 0; y < height; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, static_cast<int>(x),
                                                              static_cast<int>(y))));
      }
    }
    XDestroyImage(image);
    return pixels;
  }
};

struct PillCase {
  PillKind kind;
  const char* accent;
  const char* position;
  double scale;
  PillSight expected;  // where it sits and how large
};

TEST_F(X11PeekPill, ShownPillsSitAtTheirFrameWithTheRenderedPixels) {
  auto pills = make_x11_peek_pill_windows();
  ASSERT_NE(pills, nullptr);
  // Worked numbers: the notch at scale 1 is 96 wide at x 912, which is (1920 - 96) / 2. The
  // taskbar pill is 148 wide at 886 and sits at y 1073, which is 1080 - 7. At scale 1.5 it is 222
  // = 148 * 1.5 wide. The accents "ZZ0000" and "red" still give a shown pill.
  const std::vector<PillCase> cases = {
      {PillKind::kNotch, "#22C55E", "center", 1.0, {true, 912, 0, 96, 8}},
      {PillKind::kTaskbar, "#22C55E", "center", 1.0, {true, 886, 1073, 148, 7}},
      {PillKind::kNotch, "#FF0000", "right", 1.0, {true, 1468, 0, 96, 8}},
      {PillKind::kTaskbar, "ZZ0000", "left", 1.5, {true, 36, 1069, 222, 11}},
      {PillKind::kNotch, "red", "center", 0.5, {true, 924, 0, 72, 6}},
      {PillKind::kNotch, "#3B82F6", "left", 4.0, {true, 816, 0, 288, 24}},
  };
  for (const PillCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind == PillKind::kNotch ? "notch " : "taskbar ") + c.position +
                 " " + std::to_string(c.scale));
    pills->show(c.kind, c.accent, c.position, c.scale);
    const std::string name = c.kind == PillKind::kNotch ? "zivo-notch-pill" : "zivo-taskbar-pill";
    std::optional<PillSight> seen;
    // The pill thread works asynchronously, so the test polls until the window is mapped with
    // exactly the expected geometry.
    const bool placed = eventually([&] {
      seen = find_pill(name);
      return seen && seen->mapped && seen->x == c.expected.x && seen->y == c.expected.y &&
             seen->width == c.expected.width && seen->height == c.expected.height;
    });
    ASSERT_TRUE(placed) << (seen ? "at " + std::to_string(seen->x) + "," + std::to_string(seen->y) +
                                       " " + std::to_string(seen->width) + "x" +
                                       std::to_string(seen->height)
                                 : std::string("no window"));

    // The expected pixels come from the core frame and render code for a 1920 x 1080 monitor. They
    // are compared pixel for pixel with what the server holds, and retried because drawing may
    // follow mapping.
    const PillFrame frame = c.kind == PillKind::kNotch
                                ? notch_pill_frame(c.position, c.scale, 1920)
                                : taskbar_pill_frame(c.position, c.scale, 1920, 1080);
    const std::vector<std::uint32_t> expected =
        render_pill(c.kind, frame, parse_pill_accent(c.accent));
    EXPECT_TRUE(eventually([&] {
      return read_pixels(seen->window, seen->width, seen->height) == expected;
    }));

    // Never takes a click: the input shape is empty.
    int rectangles = -1;
    int ordering = 0;
    // rectangles starts at -1, so a failed query cannot pass as an empty input shape.
    XRectangle* shape =
        XShapeGetRectangles(display_, seen->window, ShapeInput, &rectangles, &ordering);
    if (shape != nullptr) XFree(shape);
    EXPECT_EQ(rectangles, 0);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, seen->window, &attributes);
    // override_redirect keeps a window manager from placing the pill. Depth 32 is the visual these
    // pills are expected to use.
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.depth, 32);
  }
}

TEST_F(X11PeekPill, HideUnmapsOnlyThatPill) {
  auto pills = make_x11_peek_pill_windows();
  ASSERT_NE(pills, nullptr);
  pills->show(PillKind::kNotch, "#22C55E", "center", 1.0);
  pills->show(PillKind::kTaskbar, "#22C55E", "center", 1.0);
  ASSERT_TRUE(eventually([&] {
    auto notch = find_pill("zivo-notch-pill");
    auto taskbar = find_pill("zivo-taskbar-pill");
    return notch && notch->mapped && taskbar && taskbar->mapped;
  }));

  pills->hide(PillKind::kNotch);
  // A second hide of an already hidden pill must do no harm.
  pills->hide(PillKind::kNotch);
  // The dereference relies on hide unmapping the window rather than destroying it, so find_pill
  // still finds it.
  EXPECT_TRUE(eventually([&] { return !find_pill("zivo-notch-pill")->mapped; }));
  EXPECT_TRUE(find_pill("zivo-taskbar-pill")->mapped);

  pills->hide(PillKind::kTaskbar);
  EXPECT_TRUE(eventually([&] { return !find_pill("zivo-taskbar-pill")->mapped; }));
  // Shown again after a hide, in the same window.
  pills->show(PillKind::kNotch, "#22C55E", "right", 1.0);
  EXPECT_TRUE(eventually([&] {
    auto notch = find_pill("zivo-notch-pill");
    // 1468 is the notch x for "right" at scale 1, as in the earlier case.
    return notch->mapped && notch->x == 1468;
  }));
}

TEST_F(X11PeekPill, NothingIsCreatedBeforeTheFirstRequestAndAllIsGoneAfter) {
  {
    auto pills = make_x11_peek_pill_windows();
    ASSERT_NE(pills, nullptr);
    // The sleeps give any stray background work time to create a window before each check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(find_pill("zivo-notch-pill"), std::nullopt);
    pills->hide(PillKind::kNotch);  // already hidden: no request, no thread
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(find_pill("zivo-notch-pill"), std::nullopt);
    pills->show(PillKind::kTaskbar, "#22C55E", "center", 1.0);
    EXPECT_TRUE(eventually([&] { return find_pill("zivo-taskbar-pill").has_value(); }));
  }
  // The adapter was destroyed at the closing brace, so both windows must be gone from the server.
  EXPECT_EQ(find_pill("zivo-notch-pill"), std::nullopt);
  EXPECT_EQ(find_pill("zivo-taskbar-pill"), std::nullopt);
}

// Two monitors side by side on the one Xvfb screen: the real output shows the left 960 x 1080, a
// virtual primary monitor of 960 x 900 stands to its right. Removed again when it goes.
class SplitScreen {
 public:
  // Needs at least one RandR output. The first one is bound to the left monitor. Otherwise ready_
  // stays false and the test's assertion fails.
  explicit SplitScreen(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
    if (resources == nullptr || resources->noutput < 1) {
      if (resources != nullptr) XRRFreeScreenResources(resources);
      return;
    }
    // Left monitor: x 0, 1080 high, on the real output. Right monitor: x 960, 900 high, no output,
    // and primary.
    add("ZIVO-LEFT", 0, 1080, false, resources->outputs[0]);
    add("ZIVO-RIGHT", 960, 900, true, 0);
    XRRFreeScreenResources(resources);
    XSync(display_, False);
    ready_ = true;
  }
  // Both monitors are deleted by name, so the shared server goes back to its single-screen layout
  // for later tests.
  ~SplitScreen() {
    for (const char* name : {"ZIVO-LEFT", "ZIVO-RIGHT"}) {
      XRRDeleteMonitor(display_, root_, XInternAtom(display_, name, False));
    }
    XSync(display_, False);
  }
  bool ready() const { return ready_; }

 private:
  // Every monitor is 960 wide, and an output slot is allocated only when an output is given.
  // mheight scales 254 mm by height / 960: 1080 gives 285 and 900 gives 238, in integer division.
  void add(const char* name, int x, int height, bool primary, RROutput output) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display_, output != 0 ? 1 : 0);
    monitor->name = XInternAtom(display_, name, False);
    monitor->primary = primary ? True : False;
    monitor->x = x;
    monitor->y = 0;
    monitor->width = 960;
    monitor->height = height;
    monitor->mwidth = 254;
    monitor->mheight = 254 * height / 960;
    if (output != 0) monitor->outputs[0] = output;
    XRRSetMonitor(display_, root_, monitor);
    XRRFreeMonitors(monitor);
  }

  Display* display_;
  Window root_;
  bool ready_ = false;
};

TEST_F(X11PeekPill, SplitScreenUsesThePrimaryMonitorAndSeesFullScreenOnEither) {
  SplitScreen split(display_);
  ASSERT_TRUE(split.ready());
  auto input = make_x11_overlay_input(nullptr);
  ASSERT_NE(input, nullptr);
  // The right edge is 960 + 960 = 1920 and the bottom is 900, so ScreenRect holds left, top, right
  // and bottom. The earlier 0, 0, 1920, 1080 fits that too.
  EXPECT_EQ(input->primary_monitor(), (ScreenRect{960, 0, 1920, 900}));

  struct Case {
    const char* label;
    int x;
    unsigned width, height;
    bool full_screen;
  };
  const std::vector<Case> cases = {
      {"over the primary", 960, 960, 900, true},
      {"over the other monitor", 0, 960, 1080, true},
      {"over the whole screen", 0, 1920, 1080, true},
      {"half of the other monitor", 0, 480, 1080, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Window w = make_window(c.x, 0, c.width, c.height);
    make_active(w);
    ASSERT_TRUE(input->foreground().has_value());
    EXPECT_EQ(input->foreground()->full_screen, c.full_screen);
  }

  // Pill frames are relative to the primary monitor's origin and size.
  auto pills = make_x11_peek_pill_windows();
  ASSERT_NE(pills, nullptr);
  pills->show(PillKind::kNotch, "#22C55E", "center", 1.0);
  pills->show(PillKind::kTaskbar, "#22C55E", "center", 1.0);
  EXPECT_TRUE(eventually([&] {
    auto notch = find_pill("zivo-notch-pill");
    auto taskbar = find_pill("zivo-taskbar-pill");
    // The frames are placed within the 960 x 900 primary: 432 = (960 - 96) / 2, 406 = (960 - 148)
    // / 2, and 893 = 900 - 7.
    return notch && notch->mapped && notch->x == 960 + 432 && notch->y == 0 && taskbar &&
           taskbar->mapped && taskbar->x == 960 + 406 && taskbar->y == 893;
  }));
}

// Xlib's own answer to a lost server is to end the process, and a later XCloseDisplay can block.
TEST(X11OverlayLostServer, AdaptersOutliveTheirServer) {
  // A server of this test's own, not the shared instance, so shutting it down leaves the other
  // tests' server running.
  XvfbServer server;
  if (!server.running()) ZIVO_SKIP_WITHOUT_PEER(kNoXvfb);
  const char* saved = std::getenv("DISPLAY");
  const std::optional<std::string> restore =
      saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  setenv("DISPLAY", server.display().c_str(), 1);
  auto input = make_x11_overlay_input(nullptr);
  auto pills = make_x11_peek_pill_windows();
  ASSERT_NE(input, nullptr);
  ASSERT_NE(pills, nullptr);
  // The pill thread already has a window shown when the server goes away.
  pills->show(PillKind::kNotch, "#22C55E", "center", 1.0);
  ASSERT_TRUE(input->pointer().has_value());

  server.shut_down();
  // This request reaches the pill side after the connection is lost.
  pills->show(PillKind::kTaskbar, "#22C55E", "center", 1.0);
  // The loss may only be noticed on a later request, hence the polling.
  EXPECT_TRUE(eventually([&] { return !input->pointer().has_value(); }));
  EXPECT_EQ(input->foreground(), std::nullopt);
  EXPECT_FALSE(input->alt_key());

  // Closing must come back; a hang here would stall the whole run, so it is watched from outside.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> closed = done->get_future();
  std::thread([done, input = std::move(input), pills = std::move(pills)]() mutable {
    pills.reset();
    input.reset();
    done->set_value();
  }).detach();
  EXPECT_EQ(closed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  // DISPLAY is put back as it was, or removed if it was unset.
  if (restore) {
    setenv("DISPLAY", restore->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

TEST(X11OverlayWithoutDisplay, FactoriesAnswerNull) {
  const char* saved = std::getenv("DISPLAY");
  // The saved value is copied before setenv, which may invalidate the pointer getenv returned.
  const std::string restore = saved != nullptr ? saved : "";
  // A display number no server listens on.
  setenv("DISPLAY", ":65000", 1);
  EXPECT_EQ(make_x11_overlay_input(nullptr), nullptr);
  EXPECT_EQ(make_x11_peek_pill_windows(), nullptr);
  if (saved != nullptr) {
    setenv("DISPLAY", restore.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
}  // namespace zivo
