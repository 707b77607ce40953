// The desktop host on a real X server: run under scripts/desktop-session.sh (Xvfb, compositor,
// private session bus). Windows are read back with xdotool, xwininfo and xprop; the screen with
// ImageMagick's import.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/common/json.h"
#include "core/shell/windows.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_pages.h"
#include "host/desktop/desktop_tray.h"
#include "desktop_backdrop.h"

extern char** environ;

namespace zivo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Standard output of a shell command line (only fixed text and our own paths go into it).
std::string shell_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

// One zivo --host=desktop with its own data, config and cache folders.
class ZivoProcess {
 public:
  explicit ZivoProcess(const fs::path& page_dir, const std::function<void(const fs::path&)>& prepare = {}) {
    root_ = fs::temp_directory_path() / ("zivo-desktop-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
    fs::remove_all(root_);
    fs::create_directories(data_folder());
    if (prepare) prepare(data_folder());
    std::vector<std::string> env;
    for (char** item = environ; *item != nullptr; ++item) {
      const std::string_view entry = *item;
      if (entry.starts_with("LOCALAPPDATA=") || entry.starts_with("XDG_CONFIG_HOME=") ||
          entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("XDG_CACHE_HOME=") ||
          entry.starts_with("ZIVO_PAGE_DIR=")) {
        continue;
      }
      env.emplace_back(entry);
    }
    env.push_back("LOCALAPPDATA=" + root_.string());
    env.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
    env.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (root_ / "cache").string());
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string exe = ZIVO_EXE_PATH, host = "--host=desktop", page_flag = "--page-dir", page = page_dir.string();
    char* argv[] = {exe.data(), host.data(), page_flag.data(), page.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (root_ / "output.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~ZivoProcess() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  bool started() const { return pid_ > 0; }
  fs::path data_folder() const { return root_ / "Zivo"; }
  std::string diag_log() const { return read_text(data_folder() / "diag.log"); }
  std::string output() const { return read_text(root_ / "output.log"); }

  // The exit code once the process has ended within `limit`.
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    wait_until(
        [&] {
          if (exit_code_) return true;
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) == pid_) exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return exit_code_.has_value();
        },
        limit);
    return exit_code_;
  }

  void terminate() { kill(pid_, SIGTERM); }

  // The X id of the mapped window titled "Zivo" (the notch), once there is one.
  std::string notch_window(std::chrono::milliseconds limit) {
    std::string id;
    wait_until(
        [&] {
          std::istringstream ids(shell_output("xdotool search --onlyvisible --name '^Zivo$' 2>/dev/null"));
          ids >> id;
          return !id.empty();
        },
        limit);
    return id;
  }

 private:
  static inline int count_ = 0;
  fs::path root_;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

constexpr unsigned long kDesktopRgb = 0x3a4a6a;
constexpr const char* kDesktopPixel = "srgb(58,74,106)";

// Pixels of a root-window screenshot saved at `shot`, in the order asked.
std::vector<std::string> screen_pixels(const fs::path& shot, const std::vector<std::pair<int, int>>& points) {
  fs::remove(shot);
  shell_output("import -window root '" + shot.string() + "' 2>&1");
  std::string format;
  for (const auto& [x, y] : points) format += "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]\\n";
  std::istringstream lines(shell_output("convert '" + shot.string() + "' -format '" + format + "' info: 2>/dev/null"));
  std::vector<std::string> out;
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  out.resize(points.size());
  return out;
}

// The page the product ships; ZIVO_PAGE_DIR points at another build of it.
fs::path shipped_page() {
  const char* dir = std::getenv("ZIVO_PAGE_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(ZIVO_PAGE_DIR);
}

// Pixels of the screen once its animations have ended: two screenshots in a row that agree on
// the notch window's row through the first point (and on the points).
std::vector<std::string> settled_pixels(const fs::path& shot, const std::vector<std::pair<int, int>>& points) {
  const std::string row = "-crop 780x1+570+" + std::to_string(points.front().second) + " +repage";
  std::string last_signature;
  std::vector<std::string> last;
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::vector<std::string> seen = screen_pixels(shot, points);
    const std::string signature = shell_output("convert '" + shot.string() + "' " + row + " -format '%#' info: 2>/dev/null");
    if (!signature.empty() && signature == last_signature && seen == last) return seen;
    last_signature = signature;
    last = std::move(seen);
  }
  return last;
}

// Whether a screenshot pixel ("srgb(r,g,b)") is the desktop, perhaps under a window's soft shadow.
bool shows_desktop(const std::string& pixel) {
  int r = 0, g = 0, b = 0;
  if (std::sscanf(pixel.c_str(), "srgb(%d,%d,%d)", &r, &g, &b) != 3) return false;
  return std::abs(r - 0x3a) <= 16 && std::abs(g - 0x4a) <= 16 && std::abs(b - 0x6a) <= 16;
}

fs::path test_log_folder() {
  const char* logs = std::getenv("ZIVO_TEST_LOG_DIR");
  const fs::path folder = logs != nullptr && *logs != '\0' ? fs::path(logs) : fs::path(ZIVO_DEFAULT_LOG_DIR);
  fs::create_directories(folder);
  return folder;
}

bool window_visible(const std::string& name) {
  return !shell_output("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").empty();
}

// The state document of a user who has accepted the terms and seen the guide: the ordinary page.
void write_settled_state(const fs::path& data) {
  std::ofstream(data / "state.json") << R"({"has_accepted_eula": true, "has_seen_guide": true})";
}

void require_display() {
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display != nullptr && *display != '\0') << "run under scripts/desktop-session.sh";
}

// --- what the page scheme serves ------------------------------------------------------------------

TEST(DesktopPages, PageSchemeServesOnlyFilesOfTheBundleUnderItsOwnOrigin) {
  const fs::path root = fs::canonical(ZIVO_PROBE_PAGE_DIR);
  struct Case {
    std::string uri;
    int status;
    std::string content_type;
  };
  const Case cases[] = {
      {"zivo://app/index.html?window=taskbar", 200, "text/html; charset=utf-8"},
      {"zivo://app/", 200, "text/html; charset=utf-8"},
      {"zivo://app/probe.js#top", 200, "application/javascript; charset=utf-8"},
      {"zivo://app/missing.js", 404, ""},
      {"zivo://app/..%2Fdesktop_host_test.cpp", 400, ""},
      {"zivo://app/../desktop_host_test.cpp", 400, ""},
      {"zivo://app/a%00b", 400, ""},
      {"zivo://other/index.html", 404, ""},
      {"zivo://application/index.html", 404, ""},
      {"zivo-media://localhost/index.html", 404, ""},
  };
  for (const auto& c : cases) {
    const PageAnswer answer = answer_page_request(root, c.uri);
    EXPECT_EQ(answer.status, c.status) << c.uri;
    EXPECT_EQ(answer.content_type, c.content_type) << c.uri;
    if (c.status != 200) {
      EXPECT_TRUE(answer.body.empty()) << c.uri;
    }
  }
  EXPECT_EQ(answer_page_request(root, "zivo://app/index.html").body, read_text(root / "index.html"));
}

TEST(DesktopPages, MediaAddressesGiveTheHandlerOnlyTheirPath) {
  EXPECT_EQ(media_request_path("zivo-media://localhost/a%20b.png?v=2#x"), "/a%20b.png");
  EXPECT_EQ(media_request_path("zivo-media://localhost//"), "//");
  EXPECT_EQ(media_request_path("zivo-media://localhost"), std::nullopt);
  EXPECT_EQ(media_request_path("zivo-media://elsewhere/a.png"), std::nullopt);
  EXPECT_EQ(media_request_path("zivo://app/a.png"), std::nullopt);
}

TEST(DesktopPages, PagePolicyAdmitsTheMediaOriginForImagesMediaAndFetches) {
  const std::string policy = desktop_page_policy();
  for (const char* directive : {"img-src 'self' data: blob: zivo-media://localhost;",
                                "media-src 'self' blob: zivo-media://localhost;",
                                "connect-src 'self' zivo-media://localhost;", "script-src 'self';"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive << " in " << policy;
  }
}

// --- the host inside this process --------------------------------------------------------------------

// The app side of the host, reduced to a log of what the host asked of it.
struct LoggingBridge : PageBridge {
  std::vector<std::string> log;
  std::function<void()> setup;
  Status setup_result = ok_status();
  void on_call(std::string_view, std::string_view, const Json&, const std::optional<CallOrder>&, Reply reply) override { reply(fail("not here")); }
  void on_emit(std::string_view, std::string_view, const Json&) override {}
  MediaResponse on_media_request(std::string_view, std::optional<std::string_view>) override { return {404, {}, {}}; }
  Status on_setup() override {
    log.push_back("setup");
    if (setup) setup();
    return setup_result;
  }
  void on_exit() override { log.push_back("exit"); }
};

TEST(DesktopHostLoop, PostsFromAnyThreadRunInOrderAndQuitEndsTheLoopAfterTheExitHook) {
  require_display();
  const fs::path page = fs::temp_directory_path() / ("zivo-blank-page-" + std::to_string(getpid()));
  fs::create_directories(page);
  std::ofstream(page / "index.html") << "<!doctype html><title>blank</title>";
  DesktopHost host({.page_dir = page, .own_windows = nullptr});
  ASSERT_TRUE(host.start().ok());

  LoggingBridge bridge;
  std::thread poster;
  WindowSpec lyrics = lyrics_window_spec();
  bridge.setup = [&] {
    ASSERT_TRUE(host.create_window(notch_window_spec()).ok());
    const Status again = host.create_window(notch_window_spec());
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(host.is_window_visible(kNotchLabel), true) << "a visible window counts as shown before it maps";
    ASSERT_TRUE(host.create_window(lyrics).ok());
    host.close_window(kLyricsLabel);
    EXPECT_FALSE(host.has_window(kLyricsLabel));
    EXPECT_EQ(host.is_window_visible(kLyricsLabel), std::nullopt);
    // Unknown labels are ignored, also for delivery.
    host.show_window("nobody");
    host.set_window_rect("nobody", WindowRect{1, 2, 3, 4});
    host.deliver_to("nobody", R"({"event":"zivo://hover","payload":true})");
    poster = std::thread([&] {
      for (int i = 1; i <= 3; ++i) host.post([&, i] { bridge.log.push_back("task " + std::to_string(i)); });
      host.post([&] {
        host.hide_window(kNotchLabel);
        bridge.log.push_back(host.is_window_visible(kNotchLabel) == false ? "hidden" : "still shown");
        host.quit(7);
      });
    });
  };
  EXPECT_EQ(host.run(bridge), 7);
  poster.join();
  EXPECT_EQ(bridge.log, (std::vector<std::string>{"setup", "task 1", "task 2", "task 3", "hidden", "exit"}));
  // After the loop has ended, posts are dropped rather than run or kept.
  host.post([&] { bridge.log.push_back("late"); });
  EXPECT_EQ(bridge.log.back(), "exit");

  // A set-up that failed runs no loop: what was posted meanwhile never runs, and the code says so.
  DesktopHost failing({.page_dir = page, .own_windows = nullptr});
  ASSERT_TRUE(failing.start().ok());
  LoggingBridge broken;
  broken.setup_result = fail("no notch window");
  broken.setup = [&] { failing.post([&] { broken.log.push_back("task"); }); };
  EXPECT_EQ(failing.run(broken), kSetupFailedExitCode);
  EXPECT_EQ(broken.log, (std::vector<std::string>{"setup", "exit"}));

  // No tray host runs on a bare X server: the icon is still made, it just never shows.
  DesktopTray tray;
  EXPECT_TRUE(tray.show("Zivo", {{"toggle", "Toggle Zivo"}, {"quit", "Quit Zivo"}}, [](std::string_view) {}).ok());
  EXPECT_FALSE(tray.show("Zivo", {}, [](std::string_view) {}).ok()) << "a second show is refused";
  std::error_code ignored;
  fs::remove_all(page, ignored);
}

// --- the real notch page on a real desktop ---------------------------------------------------------

class DesktopNotch : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    paint_desktop(kDesktopRgb);
    zivo_ = new ZivoProcess(shipped_page(), write_settled_state);
    if (zivo_->started()) window_ = zivo_->notch_window(20s);
  }
  static void TearDownTestSuite() {
    delete zivo_;
    zivo_ = nullptr;
  }
  void SetUp() override {
    require_display();
    ASSERT_NE(zivo_, nullptr);
    ASSERT_FALSE(window_.empty()) << "no notch window appeared; zivo said:\n" << zivo_->output();
  }

  static inline ZivoProcess* zivo_ = nullptr;
  static inline std::string window_;
};

TEST_F(DesktopNotch, NotchWindowSitsAtTopCentreUndecoratedAboveAndOutOfTaskbars) {
  const std::string info = shell_output("xwininfo -id " + window_);
  EXPECT_NE(info.find("Absolute upper-left X:  570\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left Y:  0\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 780\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 300\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Depth: 32\n"), std::string::npos) << "transparency needs an ARGB window\n" << info;

  const std::string props = shell_output("xprop -id " + window_ + " _NET_WM_STATE _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS WM_HINTS");
  for (const char* expected : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                               "_NET_WM_WINDOW_TYPE_DOCK", "Client accepts input or input focus: False"}) {
    EXPECT_NE(props.find(expected), std::string::npos) << expected << " missing in\n" << props;
  }
  // Motif hints: flags 0x2 (decorations given), decorations 0.
  EXPECT_NE(props.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0"), std::string::npos) << props;
}

TEST_F(DesktopNotch, PageLoadsAndAsksTheAppForTheStateDocument) {
  EXPECT_TRUE(wait_until([] { return zivo_->diag_log().find("] get_persisted_state eye=") != std::string::npos; }, 20s))
      << "diag.log:\n" << zivo_->diag_log() << "zivo said:\n" << zivo_->output();
}

TEST_F(DesktopNotch, RestingNotchIsDrawnOverTheDesktopWithClearCorners) {
  const fs::path shot = test_log_folder() / "desktop-resting.png";
  const auto pixel = [&](int x, int y) {
    return shell_output("convert '" + shot.string() + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                        std::to_string(y) + "}]' info: 2>/dev/null");
  };
  const auto notch_visible = [] {
    return !shell_output("xdotool search --onlyvisible --name '^Zivo$' 2>/dev/null").empty();
  };
  // The page paints some time after it has loaded, and an idle notch goes to sleep after a few
  // seconds: a pointer at the top edge wakes it, then leaves so that the notch is at rest, not
  // hovered. Screens are taken until one shows the painted, awake notch.
  std::string desktop;
  const bool painted = wait_until(
      [&] {
        if (!notch_visible()) {
          shell_output("xdotool mousemove 960 0");
          if (!wait_until(notch_visible, 5s)) return false;
          shell_output("xdotool mousemove 100 700");
          std::this_thread::sleep_for(800ms);
        }
        fs::remove(shot);
        shell_output("import -window root '" + shot.string() + "' 2>&1");
        if (!notch_visible()) return false;
        desktop = pixel(100, 700);
        return !desktop.empty() && pixel(960, 4) != desktop;
      },
      40s);
  ASSERT_TRUE(painted) << "no screen showed the notch drawn over the desktop; see " << shot;
  EXPECT_EQ(desktop, kDesktopPixel) << "the desktop background should show around the notch";
  // The window's bottom corners show the desktop through it.
  EXPECT_EQ(pixel(572, 297), desktop) << "the window's corner should be transparent";
  EXPECT_EQ(pixel(1347, 297), desktop) << "the window's corner should be transparent";
}

TEST_F(DesktopNotch, IdleNotchSleepsBehindThePeekPillAndAPointerAtTheTopWakesIt) {
  const auto visible = [](const std::string& name) {
    return !shell_output("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").empty();
  };
  shell_output("xdotool mousemove 100 700");
  EXPECT_TRUE(wait_until([&] { return !visible("Zivo") && visible("zivo-notch-pill"); }, 20s))
      << "the idle notch should hide and leave its peek pill";
  const std::string pill = shell_output("xwininfo -name zivo-notch-pill");
  for (const char* expected : {"Absolute upper-left X:  912\n", "Absolute upper-left Y:  0\n", "Width: 96\n", "Height: 8\n"}) {
    EXPECT_NE(pill.find(expected), std::string::npos) << expected << " missing in\n" << pill;
  }
  shell_output("xdotool mousemove 960 0");
  EXPECT_TRUE(wait_until([&] { return visible("Zivo") && !visible("zivo-notch-pill"); }, 10s))
      << "a pointer at the top edge should bring the notch back";
  shell_output("xdotool mousemove 100 700");
}

TEST_F(DesktopNotch, PointerReachesTheNotchOnlyOverItsPill) {
  // What the server finds under the pointer (input shapes included), as xdotool names it: the root
  // window over the bare desktop, 0 over a window no window manager has adopted (ours, here).
  const auto under_pointer = [](int x, int y) {
    const std::string out = shell_output("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                         " getmouselocation 2>/dev/null");
    const auto at = out.find("window:");
    return at == std::string::npos ? std::string("?") : out.substr(at + 7, out.find_first_of(" \n", at) - at - 7);
  };
  const std::string desktop = under_pointer(100, 700);
  EXPECT_TRUE(wait_until([&] { return under_pointer(960, 4) != desktop; }, 10s)) << "the pill should take the pointer";
  // Away first, so that a panel the hover opened has closed again before the pointer comes back.
  shell_output("xdotool mousemove 100 700");
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(wait_until([&] { return under_pointer(960, 280) == desktop; }, 10s))
      << "below the pill the notch window should let the pointer through to the desktop";
  shell_output("xdotool mousemove 100 700");
}

// Brings a sleeping notch back with the pointer at the wake band, then parks the pointer away.
void wake_notch() {
  if (!window_visible("Zivo")) {
    shell_output("xdotool mousemove 960 0");
    wait_until([] { return window_visible("Zivo"); }, 10s);
  }
  shell_output("xdotool mousemove 100 700");
}

TEST_F(DesktopNotch, PointerOverThePillOpensThePanelAndLeavingClosesIt) {
  wake_notch();
  const fs::path shot = test_log_folder() / "desktop-expanded.png";
  // (680, 250) lies inside the panel (at least 612 wide, 274 high) and far outside the 136 x 24
  // resting pill; (960, 200) is the panel's middle; (100, 700) is bare desktop.
  const std::vector<std::pair<int, int>> points = {{680, 250}, {960, 200}, {100, 700}};
  shell_output("xdotool mousemove 960 10");
  std::vector<std::string> seen;
  EXPECT_TRUE(wait_until(
      [&] {
        seen = settled_pixels(shot, points);
        return seen[0] != kDesktopPixel && seen[1] != kDesktopPixel && seen[2] == kDesktopPixel;
      },
      10s))
      << "the hovered notch should open its panel; see " << shot << " (pixels " << seen[0] << ", " << seen[1] << ")";
  // The first hover of the run leaves its line, wherever it happened.
  EXPECT_NE(zivo_->diag_log().find("] first_hover pt=("), std::string::npos) << zivo_->diag_log();

  shell_output("xdotool mousemove 100 700");
  const fs::path after = test_log_folder() / "desktop-closed.png";
  EXPECT_TRUE(wait_until([&] { return screen_pixels(after, points)[0] == kDesktopPixel; }, 10s))
      << "the panel should close once the pointer has left; see " << after;
}

TEST_F(DesktopNotch, AltGLocksTheNotchAwayUntilPressedAgain) {
  wake_notch();
  ASSERT_TRUE(wait_until([] { return window_visible("Zivo"); }, 10s));
  // G is held for a moment: the watcher reads the keyboard's state on its ticks, not key events.
  const std::string alt_g = "xdotool keydown alt keydown g sleep 0.3 keyup g keyup alt";
  shell_output(alt_g);
  // Gaming mode puts the notch to sleep after its settle time, with no peek pill (which is what
  // tells it from the idle sleep), and the wake band no longer wakes it.
  EXPECT_TRUE(wait_until([] { return !window_visible("Zivo"); }, 4s)) << "gaming mode should put the notch away";
  shell_output("xdotool mousemove 960 0");
  std::this_thread::sleep_for(1500ms);  // long enough for a wake that should not come
  EXPECT_FALSE(window_visible("Zivo")) << "the wake band should not wake a notch locked by gaming mode";
  EXPECT_FALSE(window_visible("zivo-notch-pill")) << "gaming mode shows no peek pill";

  shell_output("xdotool mousemove 100 700");
  shell_output(alt_g);
  EXPECT_TRUE(wait_until([] { return window_visible("Zivo"); }, 5s)) << "a second Alt+G should bring the notch back";
  // The page heard it too: its "Gaming Mode OFF" peek (328 wide) reaches (810, 30), which the
  // resting pill does not.
  const fs::path shot = test_log_folder() / "desktop-gaming-off.png";
  EXPECT_TRUE(wait_until([&] { return screen_pixels(shot, {{810, 30}})[0] != kDesktopPixel; }, 3s))
      << "the page should show the gaming mode peek; see " << shot;
  const std::string props = shell_output("xprop -id " + window_ + " WM_HINTS");
  EXPECT_NE(props.find("Client accepts input or input focus: False"), std::string::npos) << props;
}

TEST_F(DesktopNotch, SigtermRunsTheExitHookAndEndsWithCodeZero) {
  zivo_->terminate();
  EXPECT_EQ(zivo_->wait_exit(15s), 0) << zivo_->output();
}

// --- the first start ------------------------------------------------------------------------------

TEST(DesktopTaskbar, TheTaskbarWindowSitsAtTheBottomCentreAboveAndOutOfTaskbars) {
  require_display();
  ZivoProcess zivo(ZIVO_PROBE_PAGE_DIR, [](const fs::path& data) {
    std::ofstream(data / "state.json") << R"({"has_accepted_eula": true, "has_seen_guide": true,
        "taskbar": {"start_with_zivo_taskbar": true, "hide_native_taskbar": false}})";
  });
  ASSERT_TRUE(zivo.started());
  std::string id;
  ASSERT_TRUE(wait_until(
      [&] {
        std::istringstream ids(shell_output("xdotool search --onlyvisible --name '^Zivo Taskbar$' 2>/dev/null"));
        ids >> id;
        return !id.empty();
      },
      20s))
      << "no taskbar window; zivo said:\n" << zivo.output();
  std::string info;
  ASSERT_TRUE(wait_until(
      [&] {
        info = shell_output("xwininfo -id " + id);
        return info.find("Absolute upper-left Y:  1008\n") != std::string::npos;
      },
      10s))
      << info;
  EXPECT_NE(info.find("Absolute upper-left X:  320\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 1280\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 72\n"), std::string::npos) << info;
  const std::string props = shell_output("xprop -id " + id + " _NET_WM_STATE _NET_WM_WINDOW_TYPE");
  for (const char* expected : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                               "_NET_WM_WINDOW_TYPE_DOCK"}) {
    EXPECT_NE(props.find(expected), std::string::npos) << expected << " missing in\n" << props;
  }
  // Linux panels cannot be hidden: asked for nothing here, and nothing is reported.
  EXPECT_EQ(zivo.diag_log().find("nothing was hidden"), std::string::npos) << zivo.diag_log();
}

TEST(DesktopFirstStart, WithoutAStateFileTheHoveredPillOpensTheConsentCardNotThePanel) {
  require_display();
  paint_desktop(kDesktopRgb);
  ZivoProcess zivo(shipped_page());
  ASSERT_TRUE(zivo.started());
  ASSERT_FALSE(zivo.notch_window(20s).empty()) << zivo.output();
  ASSERT_TRUE(wait_until([&] { return zivo.diag_log().find("] get_persisted_state") != std::string::npos; }, 20s));
  const fs::path shot = test_log_folder() / "desktop-consent.png";
  // The consent card is 492 wide (screen x 714 to 1206): (730, 150) is inside it, (680, 150)
  // would be inside the tabbed panel but is outside the card (under its soft shadow only).
  const std::vector<std::pair<int, int>> points = {{730, 150}, {680, 150}};
  shell_output("xdotool mousemove 960 10");
  std::vector<std::string> seen;
  EXPECT_TRUE(wait_until(
      [&] {
        seen = settled_pixels(shot, points);
        return seen[0] != kDesktopPixel;
      },
      15s))
      << "the hovered pill should open the consent card; see " << shot;
  EXPECT_TRUE(shows_desktop(seen[1])) << seen[1] << ": the consent card is narrower than the panel; see " << shot;
  shell_output("xdotool mousemove 100 700");
  const Json saved = Json::parse(read_text(zivo.data_folder() / "state.json"), nullptr, false);
  EXPECT_FALSE(saved.is_object() && saved.value("has_accepted_eula", false)) << "hovering must not accept the terms";
}

// --- choosing the host -----------------------------------------------------------------------------

TEST(DesktopHostChoice, HostFollowsTheFlagAndTheDisplay) {
  const fs::path data = fs::temp_directory_path() / ("zivo-choice-" + std::to_string(getpid()));
  struct Case {
    std::string environment;  // changes for `env`
    std::string arguments;
    std::string expected;  // in the output, with the exit code last
  };
  const Case cases[] = {
      // Asked for by name without a display: a clear error, no fallback.
      {"-u DISPLAY -u WAYLAND_DISPLAY", "--host=desktop", "cannot open the display\nexit 1"},
      // No display and no choice: the browser host, which runs until stopped.
      {"-u DISPLAY -u WAYLAND_DISPLAY", "", "Zivo browser host: http://127.0.0.1:"},
      {"", "--host=browser", "Zivo browser host: http://127.0.0.1:"},
      // Flags only the browser host knows choose it even where there is a display.
      {"", "--port 0", "Zivo browser host: http://127.0.0.1:"},
      {"", "--host=windows", "--host=desktop|--host=browser"},
      {"", "--help", "exit 2"},
  };
  for (const auto& c : cases) {
    const std::string output = shell_output("env " + c.environment + " LOCALAPPDATA='" + data.string() +
                                            "' timeout -s INT 4 '" ZIVO_EXE_PATH "' " + c.arguments +
                                            " 2>&1; echo exit $?");
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.arguments << " gave:\n" << output;
  }
  std::error_code ignored;
  fs::remove_all(data, ignored);
}

// --- the bridge, the schemes and the quit path, seen from inside a page ---------------------------

// The notch page stops its timers while its window is hidden; that relies on the host's hide
// reaching the page as document visibility.
TEST(DesktopHostLoop, HidingAWindowHidesItsPageAndShowingItShowsItAgain) {
  require_display();
  const fs::path page = fs::temp_directory_path() / ("zivo-visibility-page-" + std::to_string(getpid()));
  fs::create_directories(page);
  std::ofstream(page / "index.html") << "<!doctype html><title>visibility</title><script src=\"probe.js\"></script>";
  std::ofstream(page / "probe.js")
      << "const say = () => window.webkit.messageHandlers.zivo.postMessage("
         "JSON.stringify({emit: 'zivo://probe', payload: document.visibilityState}));\n"
         "document.addEventListener('visibilitychange', say);\n"
         "if (document.visibilityState === 'visible') say();\n";
  DesktopHost host({.page_dir = page, .own_windows = nullptr});
  ASSERT_TRUE(host.start().ok());

  struct VisibilityBridge : LoggingBridge {
    DesktopHost* host = nullptr;
    void on_emit(std::string_view, std::string_view, const Json& payload) override {
      const std::string seen = payload.is_string() ? payload.get<std::string>() : payload.dump();
      log.push_back(seen);
      const auto shown = std::count(log.begin(), log.end(), std::string("visible"));
      if (seen == "visible" && shown == 1) host->hide_window(kNotchLabel);
      if (seen == "hidden" && std::count(log.begin(), log.end(), seen) == 1) host->show_window(kNotchLabel);
      // Hidden again before the end: no window titled Zivo may stay mapped for the next tests.
      if (seen == "visible" && shown == 2) host->hide_window(kNotchLabel);
      if (seen == "hidden" && std::count(log.begin(), log.end(), seen) == 2) host->quit(0);
    }
  } bridge;
  bridge.host = &host;
  bridge.setup = [&] { ASSERT_TRUE(host.create_window(notch_window_spec()).ok()); };
  std::atomic<bool> ended{false};
  std::thread watchdog([&] {
    if (!wait_until([&] { return ended.load(); }, 30s)) host.quit(1);
  });
  const int code = host.run(bridge);
  ended = true;
  watchdog.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bridge.log, (std::vector<std::string>{"setup", "visible", "hidden", "visible", "hidden", "exit"}));
  std::error_code ignored;
  fs::remove_all(page, ignored);
}

TEST(DesktopBridge, PageCallsEmitsFetchesMediaAndQuitsThroughTheHost) {
  require_display();
  std::string clip(1 << 20, '\0');
  for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<char>(i % 251);
  ZivoProcess zivo(ZIVO_PROBE_PAGE_DIR, [&](const fs::path& data) {
    fs::create_directories(data / "media");
    std::ofstream(data / "media" / "clip.bin", std::ios::binary) << clip;
  });
  ASSERT_TRUE(zivo.started());
  // The probe page quits Zivo itself once it has saved what it saw.
  const auto exit_code = zivo.wait_exit(30s);
  ASSERT_TRUE(exit_code.has_value()) << "the probe page never quit; zivo said:\n" << zivo.output();
  EXPECT_EQ(*exit_code, 0);

  const Json state = Json::parse(read_text(zivo.data_folder() / "state.json"), nullptr, false);
  ASSERT_TRUE(state.is_object() && state["todos"].is_array() && !state["todos"].empty())
      << read_text(zivo.data_folder() / "state.json");
  const Json seen = Json::parse(state["todos"][0]["text"].get<std::string>());
  EXPECT_EQ(seen["transport"], "webkit");
  EXPECT_EQ(seen["mediaBase"], "zivo-media://localhost/");
  EXPECT_EQ(seen["inlineRan"], false) << "the page policy must block inline scripts";
  EXPECT_EQ(seen["label"], nullptr) << "the notch loads index.html without a window parameter";
  EXPECT_EQ(seen["stateOk"], true);
  EXPECT_EQ(seen["unknown"], "refused");
  EXPECT_NE(seen["malformed"].get<std::string>().find("threw"), std::string::npos);
  EXPECT_EQ(seen["range"], Json::parse("[206, 100, 100, 199]"));
  EXPECT_EQ(seen["whole"], Json::parse(R"([200, "image/png", 1048576])"));
  EXPECT_EQ(seen["missing"], "threw: TypeError: Load failed");
  EXPECT_EQ(seen["escape"], 400);
  EXPECT_EQ(seen["asset"], 200);
  EXPECT_EQ(seen["firstSave"], true);
  const Json events = seen["events"];
  EXPECT_NE(std::find(events.begin(), events.end(), "zivo://lyrics-sync"), events.end()) << events;
  EXPECT_NE(std::find(events.begin(), events.end(), "zivo://state-sync"), events.end()) << events;
}

}  // namespace
}  // namespace zivo

// --- the floating lyrics window ---------------------------------------------------------------------

namespace zivo {
namespace {

// The X id and the upper-left corner of the mapped window with this exact title.
std::optional<std::pair<int, int>> window_corner(const std::string& title, std::string* id_out = nullptr) {
  std::istringstream ids(shell_output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
  std::string id;
  if (!(ids >> id)) return std::nullopt;
  const std::string info = shell_output("xwininfo -id " + id);
  int x = 0, y = 0;
  const auto at_x = info.find("Absolute upper-left X:");
  const auto at_y = info.find("Absolute upper-left Y:");
  if (at_x == std::string::npos || at_y == std::string::npos) return std::nullopt;
  std::sscanf(info.c_str() + at_x, "Absolute upper-left X: %d", &x);
  std::sscanf(info.c_str() + at_y, "Absolute upper-left Y: %d", &y);
  if (id_out) *id_out = id;
  return std::make_pair(x, y);
}

// Presses on the card at `from`, moves in steps to `to` and lets go; the pauses only pace the
// pointer for the page and the window manager.
void drag_pointer(std::pair<int, int> from, std::pair<int, int> to) {
  shell_output("xdotool mousemove " + std::to_string(from.first) + " " + std::to_string(from.second));
  std::this_thread::sleep_for(300ms);
  shell_output("xdotool mousedown 1");
  std::this_thread::sleep_for(500ms);
  for (int step = 1; step <= 8; ++step) {
    const int x = from.first + (to.first - from.first) * step / 8, y = from.second + (to.second - from.second) * step / 8;
    shell_output("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(60ms);
  }
  std::this_thread::sleep_for(200ms);
  shell_output("xdotool mouseup 1");
}

TEST(DesktopLyrics, TheCardAppearsAtItsPlaceMovesWithADragAndDocksInTheZone) {
  require_display();
  ZivoProcess zivo(ZIVO_LYRICS_PROBE_DIR, write_settled_state);
  ASSERT_TRUE(zivo.started());
  const std::string title = "Zivo Floating Lyrics";
  std::optional<std::pair<int, int>> corner;
  ASSERT_TRUE(wait_until([&] { return (corner = window_corner(title)) && *corner == std::make_pair(805, 272); }, 20s))
      << (corner ? std::to_string(corner->first) + "," + std::to_string(corner->second) : "no lyrics window")
      << "\nzivo said:\n" << zivo.output();

  // Dropped away from the top centre, it stays where it was moved.
  drag_pointer({900, 350}, {400, 650});
  ASSERT_TRUE(wait_until([&] { return (corner = window_corner(title)) && corner->first < 400 && corner->second > 500; }, 5s))
      << (corner ? std::to_string(corner->first) + "," + std::to_string(corner->second) : "the window went away");

  // Dropped with its top edge at the top centre, it docks back: the window closes.
  const auto start = *corner;
  drag_pointer({start.first + 95, start.second + 78}, {860, 88});
  EXPECT_TRUE(wait_until([&] { return !window_corner(title); }, 5s)) << "still at " << window_corner(title)->first << ","
                                                                       << window_corner(title)->second;
}

}  // namespace
}  // namespace zivo
