// The X11 window list against a real window manager: openbox on a private Xvfb, and three windows
// of a child process with titles and _NET_WM_ICON, acted on through the window manager; a window
// without an icon of its own that gets its application's icon from a private icon theme; and a
// server that stops answering.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "../../support/child_process.h"
#include "../../support/file_text.h"
#include "../../support/missing_peer.h"
#include "../../support/xvfb_server.h"
#include "app/taskbar/open_windows.h"
#include "core/icons/png_icon.h"
#include "ports/window_list.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zivo {
namespace {

using namespace test;

const std::vector<std::string> kTitles = {"Zivo Test One", "Zivo Test Two", "Zivo Test Three"};

// The child: three top-level windows mapped in order; a WM_DELETE_WINDOW request destroys the one
// it names, so a close takes one window and not the whole client.
[[noreturn]] void run_window_client() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) _exit(2);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  const long pid = getpid();
  for (std::size_t i = 0; i < kTitles.size(); ++i) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 300, 200, 0, 0, 0xFFFFFF);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kTitles[i].data()), static_cast<int>(kTitles[i].size()));
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // Two sizes; the first window's 48 px image is red, every other pixel green.
    std::vector<long> icon = {16, 16};
    icon.insert(icon.end(), 16 * 16, 0xFF00FF00L);
    icon.push_back(48);
    icon.push_back(48);
    icon.insert(icon.end(), 48 * 48, i == 0 ? 0xFFFF0000L : 0xFF00FF00L);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
    Atom protocols[] = {delete_window};
    XSetWMProtocols(d, w, protocols, 1);
    XMapWindow(d, w);
    XSync(d, False);
    usleep(100000);  // openbox lists clients in mapping order; give each its turn
  }
  for (;;) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
      XDestroyWindow(d, event.xclient.window);
      XSync(d, False);
    }
  }
}

const std::string kProbeTitle = "Zivo Icon Probe";

// The child for the icon test: one window with WM_CLASS and a process id but no _NET_WM_ICON.
[[noreturn]] void run_iconless_client() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) _exit(2);
  const long pid = getpid();
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 300, 200, 0, 0, 0xFFFFFF);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(kProbeTitle.data()),
                  static_cast<int>(kProbeTitle.size()));
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const char wm_class[] = "zivo-probe\0ZivoProbe";
  XChangeProperty(d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(wm_class),
                  sizeof(wm_class));
  // openbox names itself a little before it manages new windows; one mapped in between stays
  // unmanaged for good.
  usleep(300000);
  XMapWindow(d, w);
  XSync(d, False);
  for (;;) {
    XEvent event;
    XNextEvent(d, &event);
  }
}

// A 48 px square of one colour (0xRRGGBB), as a hicolor theme PNG.
std::string solid_png(std::uint32_t rgb) {
  std::vector<std::uint8_t> bgra;
  for (int i = 0; i < 48 * 48; ++i) {
    bgra.insert(bgra.end(), {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                             static_cast<std::uint8_t>(rgb >> 16), 0xFF});
  }
  return *png_from_bgra(48, 48, bgra);
}

// Width, height and the colour every pixel has (0xRRGGBB), or nothing when the pixels differ.
struct Decoded {
  int width = 0;
  int height = 0;
  std::optional<std::uint32_t> colour;
};
Decoded decode_icon(const std::string& data_url) {
  Decoded out;
  if (!data_url.starts_with(kPngDataUrlPrefix)) return out;
  gsize size = 0;
  guchar* png = g_base64_decode(data_url.c_str() + kPngDataUrlPrefix.size(), &size);
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png, static_cast<int>(size), &out.width, &out.height, &channels, 4);
  g_free(png);
  if (pixels == nullptr) return out;
  out.colour = (std::uint32_t(pixels[0]) << 16) | (std::uint32_t(pixels[1]) << 8) | pixels[2];
  for (int i = 0; i < out.width * out.height * 4; i += 4) {
    const std::uint32_t c = (std::uint32_t(pixels[i]) << 16) | (std::uint32_t(pixels[i + 1]) << 8) | pixels[i + 2];
    if (c != *out.colour || pixels[i + 3] != 0xFF) out.colour.reset();
  }
  stbi_image_free(pixels);
  return out;
}

class X11WindowListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_.running()) ZIVO_SKIP_WITHOUT_PEER("Xvfb is not installed or did not start (Debian package xvfb)");
    if (!program_on_path("openbox")) ZIVO_SKIP_WITHOUT_PEER("openbox is not installed (Debian package openbox)");
    setenv("DISPLAY", xvfb_.display().c_str(), 1);
    openbox_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"});
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr);
    ASSERT_TRUE(wait_until([&] { return root_cardinal("_NET_SUPPORTING_WM_CHECK", XA_WINDOW).has_value(); }));
  }
  void start(void (*client)()) {
    client_ = fork();
    if (client_ == 0) client();
    list_ = make_system_window_list();
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    list_.reset();
    if (client_ > 0) {
      kill(client_, SIGTERM);
      waitpid(client_, nullptr, 0);
    }
    if (probe_ != nullptr) XCloseDisplay(probe_);
    openbox_.reset();
  }

  std::optional<unsigned long> root_cardinal(const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> out;
    if (XGetWindowProperty(probe_, DefaultRootWindow(probe_), XInternAtom(probe_, name, False), 0, 1, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1) {
      out = *reinterpret_cast<unsigned long*>(data);
    }
    if (data != nullptr) XFree(data);
    return out;
  }

  std::vector<RunningWindowInfo> ours() {
    std::vector<RunningWindowInfo> out;
    const WindowSnapshot snapshot = list_->snapshot();
    for (const auto& facts : snapshot.windows) {
      if (auto w = listed_window(facts, snapshot.own_pid, snapshot.foreground); w && w->pid == static_cast<std::uint32_t>(client_)) {
        out.push_back(*w);
      }
    }
    return out;
  }

  XvfbServer xvfb_;
  std::unique_ptr<ChildProcess> openbox_;
  Display* probe_ = nullptr;
  pid_t client_ = -1;
  std::unique_ptr<WindowList> list_;
};

TEST_F(X11WindowListTest, ListsTheClientsWindowsInOrderWithIconsAndActsOnThem) {
  ASSERT_NO_FATAL_FAILURE(start(run_window_client));
  ASSERT_TRUE(wait_until([&] { return ours().size() == 3; }));
  auto windows = ours();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(windows[i].title, kTitles[i]);
  EXPECT_EQ(windows[0].exe_path, std::filesystem::read_symlink("/proc/self/exe").string());
  const auto icon = list_->window_icon(windows[0].hwnd);
  ASSERT_TRUE(icon.has_value());
  EXPECT_TRUE(icon->starts_with("data:image/png;base64,"));
  EXPECT_NE(icon, list_->window_icon(windows[1].hwnd));  // the 48 px image was taken, not the 16 px one

  // Focus, then the same click again minimizes.
  const std::int64_t second = windows[1].hwnd;
  list_->focus_or_toggle(second);
  ASSERT_TRUE(wait_until([&] { return root_cardinal("_NET_ACTIVE_WINDOW", XA_WINDOW) == static_cast<unsigned long>(second); }));
  list_->focus_or_toggle(second);
  ASSERT_TRUE(wait_until([&] {
    const auto now = ours();
    return now.size() == 3 && now[1].is_minimized;
  }));
  list_->focus_or_toggle(second);
  ASSERT_TRUE(wait_until([&] {
    const auto now = ours();
    return now.size() == 3 && !now[1].is_minimized && now[1].is_foreground;
  }));

  // Close takes exactly that window; a handle the window manager does not list is refused.
  EXPECT_FALSE(list_->close(12345));
  ASSERT_TRUE(list_->close(windows[2].hwnd));
  ASSERT_TRUE(wait_until([&] { return ours().size() == 2; }));
  EXPECT_EQ(ours()[1].title, kTitles[1]);

  list_->show_desktop_toggle();
  ASSERT_TRUE(wait_until([&] { return root_cardinal("_NET_SHOWING_DESKTOP", XA_CARDINAL) == 1ul; }));
  list_->show_desktop_toggle();
  ASSERT_TRUE(wait_until([&] { return root_cardinal("_NET_SHOWING_DESKTOP", XA_CARDINAL) == 0ul; }));
}

// The server is stopped mid-run: a listing and the actions come back within their time-out with
// what they could get, and once the server answers again the connection is in step.
TEST_F(X11WindowListTest, AStoppedServerCostsTheListingNotAHang) {
  ASSERT_NO_FATAL_FAILURE(start(run_window_client));
  ASSERT_TRUE(wait_until([&] { return ours().size() == 3; }));
  const std::int64_t first = ours()[0].hwnd;

  // Declared first, so that on a failed guard the server is resumed before the future's end
  // waits for the stalled call.
  std::future<std::tuple<WindowSnapshot, std::optional<std::string>, bool, bool>> stalled;
  ASSERT_EQ(kill(xvfb_.pid(), SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{xvfb_.pid()};
  stalled = std::async(std::launch::async, [&] {
    const WindowSnapshot snapshot = list_->snapshot();
    list_->focus_or_toggle(first);
    list_->show_desktop_toggle();
    const auto icon = list_->window_icon(first);
    const auto closed = list_->close(first);
    // A new connection to the stopped server is given up on too.
    const bool connected = make_system_window_list() != nullptr;
    return std::tuple(snapshot, icon, static_cast<bool>(closed), connected);
  });
  // A guard against a hang, not a timing check: the answers are given up on far sooner.
  ASSERT_EQ(stalled.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto [snapshot, icon, closed, connected] = stalled.get();
  EXPECT_TRUE(snapshot.windows.empty());
  EXPECT_FALSE(icon.has_value());
  EXPECT_FALSE(closed);  // unanswered: not known to be a listed window
  EXPECT_FALSE(connected);

  kill(xvfb_.pid(), SIGCONT);
  ASSERT_TRUE(wait_until([&] { return ours().size() == 3; }));
  const auto windows = ours();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(windows[i].title, kTitles[i]);
  EXPECT_TRUE(list_->window_icon(first).has_value());
}

// A private data folder holds two desktop entries and their hicolor icons: the window's class
// names the blue one, its executable the red one.
class X11AppIconTest : public X11WindowListTest {
 protected:
  void SetUp() override {
    X11WindowListTest::SetUp();
    // Before anything reads the data folders (GLib and GTK keep them for the life of the process),
    // and after openbox has started, which has no use for them.
    data_ = fresh_folder("zivo-app-icons-");
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::filesystem::create_directories(data_ / "applications");
    std::filesystem::create_directories(data_ / "icons" / "hicolor" / "48x48" / "apps");
    write_file(data_ / "applications" / "zivo-probe-exe.desktop",
               "[Desktop Entry]\nType=Application\nName=Probe by program\nExec=" + exe + " --probe %U\n"
               "Icon=zivo-probe-red\n");
    write_file(data_ / "applications" / "zivo-probe-class.desktop",
               "[Desktop Entry]\nType=Application\nName=Probe by class\nExec=true\nStartupWMClass=ZivoProbe\n"
               "Icon=zivo-probe-blue\n");
    write_file(data_ / "icons" / "hicolor" / "index.theme",
               "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    write_file(data_ / "icons" / "hicolor" / "48x48" / "apps" / "zivo-probe-red.png", solid_png(0xFF0000));
    write_file(data_ / "icons" / "hicolor" / "48x48" / "apps" / "zivo-probe-blue.png", solid_png(0x0000FF));
    setenv("XDG_DATA_HOME", (data_ / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (data_.string() + ":/usr/share").c_str(), 1);
    // The theme name is not this machine's to give: without the in-memory settings, GSettings goes
    // to dconf over a session bus that GLib would autolaunch on this test's X server, and the end
    // of that bus ends the process with SIGTERM.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    ASSERT_EQ(std::string(g_get_system_data_dirs()[0]), data_.string())
        << "GLib read the data folders earlier in this process: run this case in a process of its own, "
           "as ctest does";
  }
  void TearDown() override {
    X11WindowListTest::TearDown();
    std::filesystem::remove_all(data_);
  }
  std::filesystem::path data_;
};

TEST_F(X11AppIconTest, AWindowWithoutAnIconGetsItsApplicationsThemeIcon) {
  ASSERT_NO_FATAL_FAILURE(start(run_iconless_client));
  OpenWindows open(list_.get());
  std::optional<RunningWindowInfo> probe;
  ASSERT_TRUE(wait_until([&] {
    for (auto& w : open.list()) {
      if (w.title == kProbeTitle) probe = w;
    }
    return probe.has_value();
  }));
  // The record: its executable's entry, as the taskbar asks for the program's icon first.
  ASSERT_TRUE(probe->icon_data_url.has_value());
  const Decoded by_program = decode_icon(*probe->icon_data_url);
  EXPECT_EQ(std::pair(by_program.width, by_program.height), std::pair(48, 48));
  EXPECT_EQ(by_program.colour, 0xFF0000u);
  // Asked by the window: its class names the other entry, which wins over the executable and over
  // the stand-in icon openbox puts on windows that bring none.
  const auto by_class = list_->window_icon(probe->hwnd);
  ASSERT_TRUE(by_class.has_value());
  EXPECT_EQ(decode_icon(*by_class).colour, 0x0000FFu);

  // Paths: a folder gets the theme's folder icon, a .desktop file its own Icon.
  EXPECT_TRUE(list_->path_icon(data_.string()).has_value());
  const auto entry = list_->path_icon((data_ / "applications" / "zivo-probe-class.desktop").string());
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(decode_icon(*entry).colour, 0x0000FFu);
  EXPECT_FALSE(list_->path_icon((data_ / "icons" / "hicolor" / "index.theme").string()).has_value());
}

}  // namespace
}  // namespace zivo
