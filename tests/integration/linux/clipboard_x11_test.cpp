// The X11 clipboard adapter on a private Xvfb against xclip, the usual command-line clipboard
// tool: its copies reach the history once and in order, Zivo's writes are what it pastes, and
// owners that send too much or nothing at all are skipped.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/clipboard/clipboard_watcher.h"
#include "core/shelf/shelf.h"
#include "ports/clipboard.h"
#include "../../support/child_process.h"
#include "../../support/recording_shell.h"
#include "../../support/test_peers.h"
#include "../../support/xvfb_server.h"

// Xlib's macros (Status, None ...) clash with ours: its header comes last.
#include <X11/Xlib.h>

namespace zivo {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::wait_until;

class X11ClipboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new test::XvfbServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!server_->running() || !test::program_on_path("xclip")) {
      if (test::running_in_ci()) FAIL() << "Xvfb and xclip are needed (scripts/bootstrap.sh)";
      GTEST_SKIP() << "Xvfb or xclip missing";
    }
    setenv("DISPLAY", server_->display().c_str(), 1);
    clipboard_ = make_system_clipboard();
    ASSERT_NE(clipboard_, nullptr);
    dir_ = fs::temp_directory_path() / ("zivo-clip-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }

  void TearDown() override {
    copies_.clear();
    clipboard_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // xclip in the foreground owns the clipboard with `bytes` until another owner takes it.
  void xclip_copy(const std::string& bytes, const std::string& target = "UTF8_STRING") {
    const fs::path file = dir_ / ("copy" + std::to_string(copies_.size()));
    std::ofstream(file, std::ios::binary) << bytes;
    // The previous owner goes first, so that nothing of its going is taken for the new copy.
    if (!copies_.empty()) {
      copies_.back()->stop();
      ASSERT_TRUE(wait_until([] { return clipboard_owner() == 0; })) << "the previous xclip kept the clipboard";
    }
    const std::uint32_t before = clipboard_->sequence_number();
    copies_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        "sh", "-c", "exec xclip -selection clipboard -quiet -t " + target + " -i " + file.string()}));
    ASSERT_TRUE(wait_until([] { return clipboard_owner() != 0; })) << "xclip never took the clipboard";
    ASSERT_TRUE(wait_until([&] { return clipboard_->sequence_number() != before; })) << "no owner change seen";
  }

  // The window that owns CLIPBOARD now; 0 for none.
  static unsigned long clipboard_owner() {
    Display* display = XOpenDisplay(server_->display().c_str());
    if (display == nullptr) return 0;
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner;
  }

  static std::string xclip_paste(const std::string& target) {
    std::string out;
    FILE* pipe = popen(("xclip -selection clipboard -o -t " + target).c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
  }

  static test::XvfbServer* server_;
  std::unique_ptr<Clipboard> clipboard_;
  fs::path dir_;
  std::vector<std::unique_ptr<ChildProcess>> copies_;
};

test::XvfbServer* X11ClipboardTest::server_ = nullptr;

TEST_F(X11ClipboardTest, XclipCopiesReachTheHistoryOnceAndNewestFirst) {
  test::RecordingShell shell;
  EventBus bus(shell);
  ClipboardStore store;
  ClipboardWatcher watcher(*clipboard_, store, bus, [] { return std::uint64_t{1}; });

  xclip_copy("first copy");
  watcher.tick();
  xclip_copy("second \xe2\x9c\x93");
  watcher.tick();
  watcher.tick();  // nothing new: no second entry
  xclip_copy("second \xe2\x9c\x93");  // the same text from a new owner
  watcher.tick();

  const auto entries = store.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].content, "second \xe2\x9c\x93");
  EXPECT_EQ(entries[1].content, "first copy");
  int toasts = 0;
  for (const auto& d : shell.deliveries()) toasts += d.message.find("clipboard-toast") != std::string::npos;
  EXPECT_EQ(toasts, 2);
}

TEST_F(X11ClipboardTest, WrittenTextIsWhatXclipPastesAndTheWriteCountsAsAChange) {
  const std::uint32_t before = clipboard_->sequence_number();
  ASSERT_TRUE(clipboard_->write_text("h\xc3\xa9llo \xf0\x9f\x98\x80\nline two").ok());
  EXPECT_EQ(xclip_paste("UTF8_STRING"), "h\xc3\xa9llo \xf0\x9f\x98\x80\nline two");
  EXPECT_TRUE(wait_until([&] { return clipboard_->sequence_number() != before; }));
  EXPECT_EQ(clipboard_->read_text(), "h\xc3\xa9llo \xf0\x9f\x98\x80\nline two");
  // Another program taking the clipboard ends Zivo's ownership.
  xclip_copy("theirs");
  EXPECT_EQ(clipboard_->read_text(), "theirs");
}

TEST_F(X11ClipboardTest, FilesAreOfferedAsUriListAndGnomeCopiedFiles) {
  ASSERT_TRUE(clipboard_->write_files({"/tmp/a b.txt", "/tmp/c.png"}).ok());
  EXPECT_EQ(xclip_paste("text/uri-list"), "file:///tmp/a%20b.txt\r\nfile:///tmp/c.png\r\n");
  EXPECT_EQ(xclip_paste("x-special/gnome-copied-files"), "copy\nfile:///tmp/a%20b.txt\nfile:///tmp/c.png");
  // Files are not text: the history would not take them.
  EXPECT_FALSE(clipboard_->read_text());
}

TEST_F(X11ClipboardTest, OversizedNonTextAndMalformedCopiesAreSkippedOrRepaired) {
  xclip_copy(std::string(10 * 1024 * 1024, 'x'));
  EXPECT_FALSE(clipboard_->read_text());
  xclip_copy("\x89PNG not text", "image/png");
  EXPECT_FALSE(clipboard_->read_text());
  xclip_copy("ok\xff\xfe end");
  EXPECT_EQ(clipboard_->read_text(), "ok\xef\xbf\xbd\xef\xbf\xbd end");
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersTimesOut) {
  Display* display = XOpenDisplay(server_->display().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
  XSync(display, False);  // owns the selection and never reads its requests
  // Without the read's time-out this would never return.
  EXPECT_FALSE(clipboard_->read_text());
  XCloseDisplay(display);
}

}  // namespace
}  // namespace zivo
