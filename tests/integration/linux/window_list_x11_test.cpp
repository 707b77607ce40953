// The X11 window list against a real window manager: openbox on a private Xvfb, and three windows
// of a child process with titles and _NET_WM_ICON, acted on through the window manager.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../support/child_process.h"
#include "../../support/missing_peer.h"
#include "../../support/xvfb_server.h"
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
    client_ = fork();
    if (client_ == 0) run_window_client();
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

}  // namespace
}  // namespace zivo
